// Renders the program's pictures for the build: the icon as PNG files for the desktop's icon theme, one
// "<size>x<size>/apps/zivevide.png" below the theme folder for each size a theme looks for; and into the
// pixels folder the logo (logo.argb32, and logo@2x.argb32 for screens of two device pixels to the pixel)
// and the icon at the sizes the program carries (icon-<size>.argb32),
// as raw premultiplied ARGB pixels of 32 bits, row after row, which the program shows without drawing
// or decoding them.
#include "tools/Drawing.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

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
    if (argc < 4) {
        std::fprintf(stderr, "usage: zivevide-icons <theme folder> <pixels folder> <carried size>...\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    for (int Size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString Folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(Size);
        if (!QDir().mkpath(Folder) || !DrawnIconPixmap(Size).save(Folder + QStringLiteral("/zivevide.png"))) {
            std::fprintf(stderr, "zivevide-icons: cannot write the %d pixel icon\n", Size);
            return 1;
        }
    }
    const QDir Pixels(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(Pixels.path()) ||
        !WriteRawPixels(DrawLogo(), Pixels.filePath(QStringLiteral("logo.argb32"))) ||
        !WriteRawPixels(DrawLogo(2), Pixels.filePath(QStringLiteral("logo@2x.argb32")))) {
        std::fprintf(stderr, "zivevide-icons: cannot write the logo\n");
        return 1;
    }
    for (int I = 3; I < argc; ++I) {
        const int Size = std::atoi(argv[I]);
        if (Size <= 0 || !WriteRawPixels(DrawnIconPixmap(Size),
                                         Pixels.filePath(QStringLiteral("icon-%1.argb32").arg(Size)))) {
            std::fprintf(stderr, "zivevide-icons: cannot write the icon pixels of size %s\n", argv[I]);
            return 1;
        }
    }
    return 0;
}
