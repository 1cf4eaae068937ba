/*
 * Reads clipboard text as 8-bit bytes or as UTF-16. A read opens the clipboard, copies the block
 * up to its first NUL and closes it through a scope guard; the Unicode read falls back to the
 * 8-bit text, converted by the locale.
 */
#include "app/tMyClipboard.h"

#include "text/LocaleText.h"

#include <cstring>

using namespace Platform;

namespace {

// Closes the clipboard when the scope ends, however it ends.
class TClosing {
  public:
    explicit TClosing(tMyClipboard& Clipboard) : m_clipboard(Clipboard) {}
    ~TClosing() { m_clipboard.Close(); }
    TClosing(const TClosing&) = delete;
    TClosing& operator=(const TClosing&) = delete;

  private:
    tMyClipboard& m_clipboard;
};

// The text of a block as a NUL-terminated string of units. A block that lacks its NUL ends with the
// block: nothing past it is read.
std::u16string Utf16UpToNul(const TGlobalBlock& Block) {
    std::u16string Text;
    // Rounds down: a block of 7 bytes gives 3 units, and its odd last byte is dropped.
    const std::size_t Units = Block.size() / sizeof(char16_t);
    Text.resize(Units);
    if (Units != 0) std::memcpy(Text.data(), Block.data(), Units * sizeof(char16_t));
    if (const std::size_t Nul = Text.find(u'\0'); Nul != std::u16string::npos) Text.resize(Nul);
    return Text;
}

std::string AnsiUpToNul(const TGlobalBlock& Block) {
    std::string Text(Block.size(), '\0');
    if (!Block.empty()) std::memcpy(Text.data(), Block.data(), Block.size());
    if (const std::size_t Nul = Text.find('\0'); Nul != std::string::npos) Text.resize(Nul);
    return Text;
}

} // namespace

tMyClipboard::tMyClipboard(TClipboard& Clipboard, const TLocale& Locale)
    : m_clipboard(Clipboard), m_locale(Locale) {}

void tMyClipboard::Open() {
    m_clipboard.Open();
}

void tMyClipboard::Close() {
    m_clipboard.Close();
}

bool tMyClipboard::HasFormat(UINT Format) {
    return m_clipboard.HasFormat(Format);
}

std::string tMyClipboard::AsText() {
    Open();
    // Made only after Open has returned, so an Open that throws is not followed by a Close. The
    // text is copied out before the guard closes.
    TClosing Closing(*this);
    const TGlobalBlock* Block = m_clipboard.GetClipboardData(CF_TEXT);
    return Block ? AnsiUpToNul(*Block) : std::string();
}

std::u16string tMyClipboard::GetUnicodeText() {
    std::u16string Text;
    bool HadBlock = false;
    Open();
    {
        TClosing Closing(*this);
        if (const TGlobalBlock* Block = m_clipboard.GetClipboardData(CF_UNICODETEXT)) {
            HadBlock = true;
            Text = Utf16UpToNul(*Block);
        }
    }
    // Stands outside the scope above because AsText opens and closes the clipboard itself. A
    // Unicode block that is empty or starts with a NUL falls back as well.
    if (!HadBlock || Text.empty()) Text = m_locale.AnsiToUtf16(AsText());
    return Text;
}
