// Writes the program's icon, as the window and the tray draw it, to PNG files for the desktop's icon
// theme: one "<size>x<size>/apps/zivevide.png" below the given folder for each size; and, given a second
// path, the logo of the bottom bar as raw pixels (premultiplied ARGB, 32 bits each, row after row), which
// the program then shows without drawing or decoding it.
#include "app/Artwork.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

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
        const QImage Logo = DrawLogo().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QFile Out(QString::fromLocal8Bit(argv[2]));
        const auto Bytes = static_cast<qint64>(Logo.sizeInBytes());
        if (!Out.open(QIODevice::WriteOnly) ||
            Out.write(reinterpret_cast<const char*>(Logo.constBits()), Bytes) != Bytes || !Out.flush()) {
            std::fprintf(stderr, "zivevide-icons: cannot write the logo\n");
            return 1;
        }
    }
    return 0;
}
