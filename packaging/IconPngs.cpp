// Writes the program's icon, as the window and the tray draw it, to PNG files for the desktop's icon
// theme: one "<size>x<size>/apps/zivevide.png" below the given folder for each size; and, given a second
// path, the logo of the bottom bar, which the program then shows without drawing it.
#include "app/Artwork.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: zivevide-icons <folder> [logo.png]\n");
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
    if (argc == 3 && !DrawLogo().save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "zivevide-icons: cannot write the logo\n");
        return 1;
    }
    return 0;
}
