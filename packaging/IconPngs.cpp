// Writes the program's icon, as the window and the tray draw it, to PNG files for the desktop's icon
// theme: one "<size>x<size>/apps/zivevide.png" below the given folder for each size; and, given a second
// path, the logo of the bottom bar and the icon at the sizes the program carries, as raw pixels
// (premultiplied ARGB, 32 bits each, row after row), which the program then shows without drawing or
// decoding them.
#include "app/Artwork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {

// Writes the pixmap's pixels, premultiplied ARGB of 32 bits each, row after row.
bool WriteRawPixels(const QPixmap& Pixmap, const QString& Path) {
    const QImage Image = Pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QFile Out(Path);
    const auto Bytes = static_cast<qint64>(Image.sizeInBytes());
    return Out.open(QIODevice::WriteOnly) &&
           Out.write(reinterpret_cast<const char*>(Image.constBits()), Bytes) == Bytes && Out.flush();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: zivevide-icons <folder> [logo.argb32]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    const QIcon Icon = ProgramIcon();
    for (int Size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString Folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(Size);
        if (!QDir().mkpath(Folder) ||
            !Icon.pixmap(Size, Size).save(Folder + QStringLiteral("/zivevide.png"))) {
            std::fprintf(stderr, "zivevide-icons: cannot write the %d pixel icon\n", Size);
            return 1;
        }
    }
    if (argc == 3) {
        // The logo, and beside it the icon at the sizes the program carries (icon-<size>.argb32).
        const QString Logo = QString::fromLocal8Bit(argv[2]);
        if (!WriteRawPixels(DrawLogo(), Logo)) {
            std::fprintf(stderr, "zivevide-icons: cannot write the logo\n");
            return 1;
        }
        for (int Size : CarriedIconSizes) {
            const QString Path = QFileInfo(Logo).dir().filePath(QStringLiteral("icon-%1.argb32").arg(Size));
            if (!WriteRawPixels(DrawnIconPixmap(Size), Path)) {
                std::fprintf(stderr, "zivevide-icons: cannot write the %d pixel icon pixels\n", Size);
                return 1;
            }
        }
    }
    return 0;
}
