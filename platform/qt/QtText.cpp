/*
 * Converts between 8-bit text and QString by way of UTF-16; lengths are passed along explicitly,
 * so neither function looks for a terminating zero.
 */
#include "platform/qt/QtText.h"

#include "text/LocaleText.h"

namespace Platform {

QString AnsiToQString(const TLocale& Locale, std::string_view Text) {
    const std::u16string Wide = Locale.AnsiToUtf16(Text);
    return QString::fromUtf16(Wide.data(), static_cast<qsizetype>(Wide.size()));
}

std::string QStringToAnsi(const TLocale& Locale, const QString& Text) {
    return Locale.Utf16ToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(Text.utf16()),
                                                  static_cast<std::size_t>(Text.size())));
}

} // namespace Platform
