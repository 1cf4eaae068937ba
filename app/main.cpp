// The program entry of Zivevide 2: one window on the store file beside the executable.
#include "app/Artwork.h"
#include "app/Dialogs.h"
#include "app/SessionSignals.h"
#include "app/SingleInstance.h"
#include "app/TrayIcon.h"
#include "app/unit2.h"

#include <QApplication>

#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    QApplication App(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zivevide"));
    QApplication::setApplicationDisplayName(ApplicationTitle);
    QApplication::setWindowIcon(ProgramIcon());
    // The program ends when its window closes, not when the last visible window goes: the window may
    // be hidden in the tray while a message box comes and goes.
    QApplication::setQuitOnLastWindowClosed(false);

    const std::string ExeName = QCoreApplication::applicationFilePath().toStdString();
    TSingleInstance Instance(StorePathOf(ExeName));
    if (!Instance.TryLock()) {
        if (Instance.ActivateRunning(5000)) return 0;
        std::fprintf(stderr, "zivevide: another copy runs on this store file and does not answer\n");
        return 1;
    }

    TQtDialogs Dialogs;
    TQtTrayIcon TrayIcon;
    TForm1 Form1(ExeName, Dialogs, TrayIcon);
    Dialogs.SetMainWindow(&Form1);
    Instance.Listen();
    QObject::connect(&Instance, &TSingleInstance::ShowRequested, &Form1, &TForm1::BringToFront);
    QObject::connect(&Form1, &TForm1::Closed, &App, &QCoreApplication::quit, Qt::QueuedConnection);
    // The end of the session may come as a signal instead of a close: the store is written, then the
    // program ends.
    TSessionSignals Signals;
    QObject::connect(&Signals, &TSessionSignals::Ending, &Form1, [&Form1] {
        Form1.SessionEnd();
        QCoreApplication::quit();
    });

    Form1.show();
    return App.exec();
}
