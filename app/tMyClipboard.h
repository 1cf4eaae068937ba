// The clipboard object of the window: the clipboard service with one operation added, GetUnicodeText,
// which reads the clipboard's text as UTF-16 and falls back to its 8-bit text.
#pragma once

#include "platform/Clipboard.h"

#include <string>

namespace Platform {
class TLocale;
}

class tMyClipboard final {
  public:
    /// The clipboard object on Clipboard; Locale converts its 8-bit text. Both must outlive it.
    tMyClipboard(Platform::TClipboard& Clipboard, const Platform::TLocale& Locale);

    /// Opens the clipboard; nested pairs open and close it once. Throws Platform::EClipboardException
    /// "Cannot open clipboard" when the system refuses.
    void Open();
    /// Ends one Open. Never throws.
    void Close();
    /// Whether the clipboard offers Format. Throws Platform::EClipboardException when it cannot be
    /// reached.
    bool HasFormat(Platform::UINT Format);
    /// The clipboard's 8-bit text (CF_TEXT) up to its first NUL; empty when it holds none. Throws
    /// Platform::EClipboardException "Cannot open clipboard".
    std::string AsText();
    /// The clipboard's UTF-16 text up to its first NUL; when there is none or it is empty, the 8-bit
    /// text converted from the locale's code page; empty when the clipboard holds no text. Throws
    /// Platform::EClipboardException "Cannot open clipboard" (the clipboard is then closed), and
    /// Exception when the conversion fails.
    std::u16string GetUnicodeText();

  private:
    Platform::TClipboard& m_clipboard;
    const Platform::TLocale& m_locale;
};
