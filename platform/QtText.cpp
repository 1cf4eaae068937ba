// UTF-8 is the code page of every current system, and QString converts it without a detour; any other
// code page goes through the locale layer.
#include "platform/QtText.h"

#include "platform/LocaleText.h"

namespace Platform {
namespace {

bool CodePageIsUtf8() {
    static const bool IsUtf8 = AnsiCodePageName() == "UTF-8";
    return IsUtf8;
}

} // namespace

QString AnsiToQString(std::string_view Text) {
    if (CodePageIsUtf8()) return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
    const std::u16string Wide = AnsiToUtf16(Text);
    return QString::fromUtf16(Wide.data(), static_cast<qsizetype>(Wide.size()));
}

std::string QStringToAnsi(const QString& Text) {
    if (CodePageIsUtf8()) {
        const QByteArray Bytes = Text.toUtf8();
        return std::string(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
    }
    return Utf16ToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(Text.utf16()),
                                           static_cast<std::size_t>(Text.size())));
}

} // namespace Platform
