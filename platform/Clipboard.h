// The system clipboard as the program reads and writes it: opened and closed in nested pairs, asked
// for a format, read as a memory block per format, written as text.
#pragma once

#include "base/Exception.h"
#include "platform/WindowMessages.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace Platform {

/// 8-bit text in the code page of the user's locale, ending with a NUL byte.
inline constexpr UINT CF_TEXT = 1;
/// UTF-16 text in the machine's byte order, ending with a NUL character (two zero bytes).
inline constexpr UINT CF_UNICODETEXT = 13;

/// A clipboard operation failed: "Cannot open clipboard".
class EClipboardException : public Exception {
    using Exception::Exception;
};

/// A block of memory the clipboard hands out for one format.
using TGlobalBlock = std::vector<std::byte>;

class TClipboard {
  public:
    virtual ~TClipboard() = default;

    /// Opens the clipboard. Calls nest: only the outermost pair opens and closes it. While it is open,
    /// what it offers stays as it was at the outermost Open. Throws EClipboardException "Cannot open
    /// clipboard" when the system refuses; the clipboard then stays closed.
    virtual void Open() = 0;
    /// Ends one Open; the outermost Close closes the clipboard and frees the blocks it handed out. Does
    /// nothing when it is not open. Never throws.
    virtual void Close() = 0;
    /// Whether the clipboard offers Format; it offers CF_UNICODETEXT and CF_TEXT whenever it holds any
    /// text. Needs no Open. Throws EClipboardException when the clipboard cannot be reached.
    virtual bool HasFormat(UINT Format) = 0;
    /// The block of Format (see CF_TEXT and CF_UNICODETEXT), or null when the clipboard does not offer
    /// it. The clipboard owns the block; it stays valid until the outermost Close. Throws
    /// EClipboardException when the clipboard is not open.
    virtual const TGlobalBlock* GetClipboardData(UINT Format) = 0;
    /// Makes Text, as UTF-16, the clipboard's only content; the change is reported to the clipboard's
    /// viewers before it returns. Throws EClipboardException "Cannot open clipboard" when the system
    /// refuses.
    virtual void SetUnicodeText(std::u16string_view Text) = 0;
};

} // namespace Platform
