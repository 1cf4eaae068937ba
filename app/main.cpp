// The program entry of Zivevide 2: one window on the store file beside the executable. Here the real
// services are made and handed to the window.
#include "app/Artwork.h"
#include "app/Dialogs.h"
#include "app/Services.h"
#include "app/unit2.h"
#include "platform/CurlUrlDownload.h"
#include "platform/FileHiveStore.h"
#include "platform/FileIo.h"
#include "platform/FileVersionResources.h"
#include "platform/LocalSocketInstance.h"
#include "platform/LocaleText.h"
#include "platform/Log.h"
#include "platform/QtClipboard.h"
#include "platform/QtPrinter.h"
#include "platform/QtSaveDialog.h"
#include "platform/QtTrayIcon.h"
#include "platform/QtWindowMessages.h"
#include "platform/QtWindowPlacement.h"
#include "platform/SignalSessionEnd.h"
#include "platform/XdgEmailMapi.h"

#include <QApplication>

#include <clocale>
#include <memory>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    QApplication App(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zivevide"));
    QApplication::setWindowIcon(ProgramIcon());
    // The program ends when its window closes, not when the last visible window goes: the window may
    // be hidden in the tray while a message box comes and goes.
    QApplication::setQuitOnLastWindowClosed(false);

    Platform::TStderrLog Log;
    TQtDialogs Dialogs;
    std::unique_ptr<Platform::TLocale> Locale;
    try {
        Locale = std::make_unique<Platform::TLocale>();
    } catch (const std::exception& E) {
        Dialogs.ShowError(QString::fromUtf8(E.what()));
        return 1;
    }

    const std::string ExeName = QCoreApplication::applicationFilePath().toStdString();
    Platform::TLocalSocketInstance Instance(StorePathOf(ExeName));
    try {
        if (!Instance.TryLock()) {
            if (Instance.ActivateRunning(5000)) return 0;
            Log.Warning("another copy runs on this store file and does not answer");
            return 1;
        }
    } catch (const std::exception& E) {
        Dialogs.ShowError(QString::fromUtf8(E.what()));
        return 1;
    }

    Platform::TPosixFiles Files;
    Platform::TQtTrayIcon TrayIcon;
    Platform::TSignalSessionEnd SessionEnd;
    Platform::TQtPrinter Printer;
    Platform::TXdgEmailMapi Mapi;
    Platform::TQtSaveDialog SaveDialog;
    Platform::TFileVersionResources VersionResources(*Locale);
    Platform::TCurlUrlDownload UrlDownload;
    Platform::TQtClipboard Clipboard(*Locale);
    Platform::TQtWindowMessages Windows(Log);
    Platform::TFileHiveStore Hives(Files, Platform::TFileHiveStore::DefaultFolder());
    Platform::TQtWindowPlacements Placements;
    TForm1 Form1(ExeName,
                 TServices{.Dialogs = Dialogs,
                           .Locale = *Locale,
                           .Files = Files,
                           .TrayIcon = TrayIcon,
                           .Instance = Instance,
                           .SessionEnd = SessionEnd,
                           .Log = Log,
                           .Printer = Printer,
                           .Mapi = Mapi,
                           .SaveDialog = SaveDialog,
                           .VersionResources = VersionResources,
                           .UrlDownload = UrlDownload,
                           .Clipboard = Clipboard,
                           .Windows = Windows,
                           .Hives = Hives,
                           .Placements = Placements,
                           .UpdateUrl = std::string("http://") + ZIVEVIDE_UPDATE_HOST + "/updates.ini"});
    Dialogs.SetMainWindow(&Form1);
    SaveDialog.SetParent(&Form1);
    QObject::connect(&Form1, &TForm1::Closed, &App, &QCoreApplication::quit, Qt::QueuedConnection);

    Form1.show();
    return App.exec();
}
