#include "app/Artwork.h"

#include <QResource>

namespace {

// The pixmap in the resource Name, raw premultiplied pixels of the given size, used in place; null when
// the build carried no such pixels.
QPixmap CarriedPixmap(const QString& Name, QSize Size) {
    const QByteArray Pixels = QResource(Name).uncompressedData();
    if (Pixels.size() != Size.width() * Size.height() * 4) return {};
    return QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(Pixels.constData()), Size.width(),
                                     Size.height(), QImage::Format_ARGB32_Premultiplied));
}

} // namespace

QPixmap LogoPixmap(qreal DevicePixelRatio) {
    if (DevicePixelRatio <= 1) return CarriedPixmap(QStringLiteral(":/zivevide/logo.argb32"), LogoSize);
    QPixmap Sharp = CarriedPixmap(QStringLiteral(":/zivevide/logo@2x.argb32"), LogoSize * 2);
    Sharp.setDevicePixelRatio(2);
    return Sharp;
}

QIcon ProgramIcon() {
    // Made once: the application, the window and the tray show the same icon. Never destroyed, since its
    // pixmaps may not outlive the application object.
    static const QIcon* const Icon = [] {
        auto* Made = new QIcon;
        for (int Size : CarriedIconSizes)
            Made->addPixmap(
                CarriedPixmap(QStringLiteral(":/zivevide/icon-%1.argb32").arg(Size), QSize(Size, Size)));
        return Made;
    }();
    return *Icon;
}
