/*
 * Serves clipboard text in the Windows manner: the outermost Open takes a snapshot, and the blocks
 * handed out until the matching Close are made from it on demand. Below that, Text() decides
 * whether to ask QClipboard again or reuse what was read for the same owner change. Writing goes
 * straight to QClipboard and leaves an open snapshot as it was.
 */
#include "platform/qt/QtClipboard.h"

#include "platform/qt/X11ClipboardChanges.h"
#include "text/LocaleText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <cstring>

namespace Platform {
namespace {

const char* const CannotOpen = "Cannot open clipboard";

std::optional<QString> ClipboardText() {
    const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
    if (!Data || !Data->hasText()) return std::nullopt;
    return Data->text();
}

// The block starts zeroed, which supplies the terminator: "ab" in UTF-16 takes 4 + 2 = 6 bytes,
// and empty text gives the terminator alone.
TGlobalBlock BlockOf(const void* Data, std::size_t Size, std::size_t NulSize) {
    TGlobalBlock Block(Size + NulSize, std::byte{0});
    if (Size != 0) std::memcpy(Block.data(), Data, Size);
    return Block;
}

} // namespace

TQtClipboard::TQtClipboard(const TLocale& Locale) : m_locale(Locale) {}

TQtClipboard::~TQtClipboard() = default;

void TQtClipboard::RequireClipboard() {
    const QCoreApplication* App = QCoreApplication::instance();
    // The cast gives null for a missing application too, so App->thread() is reached only with a
    // real one.
    if (!qobject_cast<const QGuiApplication*>(App) || QThread::currentThread() != App->thread() ||
        !QGuiApplication::clipboard())
        throw EClipboardException(CannotOpen);
}

std::optional<QString> TQtClipboard::Text() {
    // Made at the first reading, not at start: a program that never reads the clipboard opens no second
    // connection to the display. The change being read then is the first it knows of.
    if (!m_changesWatched) {
        m_changesWatched = true;
        m_changes = TX11ClipboardChanges::Create();
    }
    // The program's own contents are no transfer between programs.
    if (!m_changes || QGuiApplication::clipboard()->ownsClipboard()) return ClipboardText();
    const std::uint64_t Change = m_changes->Reported();
    // An empty m_heldFor differs from every number, so the first call reads. A failed read is held
    // as no text and not tried again until the change number moves.
    if (m_heldFor != Change) {
        std::optional<QString> Read;
        if (!m_changes->ReadForReported([&Read] { Read = ClipboardText(); })) Read.reset();
        m_held = std::move(Read);
        m_heldFor = Change;
    }
    return m_held;
}

void TQtClipboard::Open() {
    if (m_openCount == 0) {
        RequireClipboard();
        // Read before the count rises: if either call throws, the clipboard still counts as
        // closed.
        m_text = Text();
    }
    ++m_openCount;
}

void TQtClipboard::Close() {
    // A surplus Close is ignored, so the count cannot go negative.
    if (m_openCount == 0) return;
    if (--m_openCount == 0) {
        // Ends the life of the pointers GetClipboardData returned.
        m_blocks.clear();
        m_text.reset();
    }
}

bool TQtClipboard::HasFormat(UINT Format) {
    if (Format != CF_TEXT && Format != CF_UNICODETEXT) return false;
    // While open, the answer comes from the snapshot and so agrees with GetClipboardData.
    if (m_openCount > 0) return m_text.has_value();
    RequireClipboard();
    return Text().has_value();
}

const TGlobalBlock* TQtClipboard::GetClipboardData(UINT Format) {
    if (m_openCount == 0) throw EClipboardException(CannotOpen);
    if (!m_text || (Format != CF_TEXT && Format != CF_UNICODETEXT)) return nullptr;
    auto It = m_blocks.find(Format);
    if (It != m_blocks.end()) return &It->second;
    const QStringView View(*m_text);
    const std::u16string_view Text(View.utf16(), static_cast<std::size_t>(View.size()));
    TGlobalBlock Block;
    if (Format == CF_UNICODETEXT) {
        Block = BlockOf(Text.data(), Text.size() * sizeof(char16_t), sizeof(char16_t));
    } else {
        const std::string Ansi = m_locale.Utf16ToAnsi(Text);
        Block = BlockOf(Ansi.data(), Ansi.size(), 1);
    }
    // Adding to a std::map moves no existing element, so a pointer to one format's block stays
    // valid when the other is made.
    return &m_blocks.emplace(Format, std::move(Block)).first->second;
}

void TQtClipboard::SetUnicodeText(std::u16string_view Text) {
    RequireClipboard();
    QGuiApplication::clipboard()->setText(
        QString::fromUtf16(Text.data(), static_cast<qsizetype>(Text.size())));
}

} // namespace Platform
