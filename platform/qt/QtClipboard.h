// The system clipboard on QClipboard. Text is what the clipboard offers as plain text; a clipboard that
// holds only a picture (or anything else) offers no text format. On X11 another program's text is read
// once for each change of the clipboard's owner, the latest the application has been told of, and only
// counts when it surely is that change's: when the owner changed again meanwhile, the clipboard offers
// no text for the change (the later change brings its own).
#pragma once

#include "platform/Clipboard.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace Platform {

class TLocale;
class TX11ClipboardChanges;

class TQtClipboard final : public TClipboard {
  public:
    /// Locale gives CF_TEXT its code page; it must outlive the clipboard.
    explicit TQtClipboard(const TLocale& Locale);
    ~TQtClipboard() override;
    TQtClipboard(const TQtClipboard&) = delete;
    TQtClipboard& operator=(const TQtClipboard&) = delete;

    /// Fails when there is no application object, or on a thread other than the application's.
    void Open() override;
    void Close() override;
    bool HasFormat(UINT Format) override;
    const TGlobalBlock* GetClipboardData(UINT Format) override;
    void SetUnicodeText(std::u16string_view Text) override;

  private:
    static void RequireClipboard();
    // The clipboard's text now (none: it holds no text), read once per change on X11.
    std::optional<QString> Text();
    const TLocale& m_locale;
    // The owner changes on X11; null on other platforms. The text read for the change numbered
    // m_heldFor.
    std::unique_ptr<TX11ClipboardChanges> m_changes;
    bool m_changesWatched = false;
    std::optional<std::uint64_t> m_heldFor;
    std::optional<QString> m_held;
    int m_openCount = 0;
    // The clipboard's text as it was at the outermost Open (none: it held no text), and the blocks made
    // of it so far.
    std::optional<QString> m_text;
    std::map<UINT, TGlobalBlock> m_blocks;
};

} // namespace Platform
