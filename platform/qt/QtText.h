// The one converter between the program's 8-bit text (the locale's code page) and the QString of the
// widgets. Only the window code converts; the store and the ciphers keep bytes as they are. Both
// directions go through the locale's converter, so every byte of a title, group or line survives a
// trip through the window, valid in the code page or not.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace Platform {

class TLocale;

/// 8-bit text in the locale's code page as a QString. Throws Exception when the converter fails.
QString AnsiToQString(const TLocale& Locale, std::string_view Text);

/// A QString as 8-bit text in the locale's code page; a character the code page lacks becomes its
/// default character. Throws Exception when the converter fails.
std::string QStringToAnsi(const TLocale& Locale, const QString& Text);

} // namespace Platform
