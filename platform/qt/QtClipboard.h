// The system clipboard on QClipboard. Text is what the clipboard offers as plain text; a clipboard that
// holds only a picture (or anything else) offers no text format.
#pragma once

#include "platform/Clipboard.h"

#include <QString>

#include <map>
#include <optional>

namespace Platform {

class TLocale;

class TQtClipboard final : public TClipboard {
  public:
    /// Locale gives CF_TEXT its code page; it must outlive the clipboard.
    explicit TQtClipboard(const TLocale& Locale);

    /// Fails when there is no application object, or on a thread other than the application's.
    void Open() override;
    void Close() override;
    bool HasFormat(UINT Format) override;
    const TGlobalBlock* GetClipboardData(UINT Format) override;
    void SetUnicodeText(std::u16string_view Text) override;

  private:
    static void RequireClipboard();
    const TLocale& m_locale;
    int m_openCount = 0;
    // The clipboard's text as it was at the outermost Open (none: it held no text), and the blocks made
    // of it so far.
    std::optional<QString> m_text;
    std::map<UINT, TGlobalBlock> m_blocks;
};

} // namespace Platform
