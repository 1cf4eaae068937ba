// The one converter between the program's 8-bit text (the locale's code page) and the QString of the
// widgets. Only the window code converts; the store and the ciphers keep bytes as they are.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace Platform {

/// 8-bit text in the locale's code page as a QString; invalid bytes become replacement characters.
QString AnsiToQString(std::string_view Text);

/// A QString as 8-bit text in the locale's code page; a character the code page lacks becomes "?".
std::string QStringToAnsi(const QString& Text);

} // namespace Platform
