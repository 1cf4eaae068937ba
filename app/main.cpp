// The program entry of Zivevide 2 and its composition root: it makes the real services, makes the window
// on the store file (beside the executable, or in the user's data folder, platform/posix/StoreLocation.h),
// and runs the event loop.
#include "app/Artwork.h"
#include "app/Services.h"
#include "app/StoreClaim.h"
#include "app/unit2.h"
#include "platform/posix/CurlUrlDownload.h"
#include "platform/posix/FileHiveStore.h"
#include "platform/posix/FileIo.h"
#include "platform/posix/InotifyWatch.h"
#include "platform/posix/SignalSessionEnd.h"
#include "platform/posix/StderrLog.h"
#include "platform/posix/StoreLocation.h"
#include "platform/posix/XdgEmailMapi.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtPrinter.h"
#include "platform/qt/QtSaveDialog.h"
#include "platform/qt/QtTrayIcon.h"
#include "platform/qt/QtWindowMessages.h"
#include "platform/qt/QtWindowPlacement.h"
#include "text/LocaleText.h"
#include "version/FileVersionResources.h"

#include <QApplication>
#include <QSocketNotifier>
#include <fontconfig/fontconfig.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

// The running executable's path with every link resolved; empty when the system does not tell.
std::string OwnPath() {
    char* Real = ::realpath("/proc/self/exe", nullptr);
    if (!Real) return {};
    std::string Path = Real;
    std::free(Real);
    return Path;
}

// Qt looks for plugins beside the executable as well, a folder that may be writable by others, and
// reads a qt.conf there that may name any other. Only the system's plugin folder, and those the user
// names in QT_PLUGIN_PATH, are searched. Qt adds the executable's folder when the application object
// is made, and then replays the removals made before it; so the folder is listed once (through
// QT_PLUGIN_PATH, for that one reading) and removed, before the application object exists.
void KeepPluginsToTheSystem(const std::string& ExeName) {
    const QString Own = QString::fromStdString(ExeName.substr(0, ExeName.rfind('/')));
    if (Own.isEmpty()) return;
    const QByteArray User = qgetenv("QT_PLUGIN_PATH");
    qputenv("QT_PLUGIN_PATH", Own.toLocal8Bit() + (User.isEmpty() ? QByteArray() : ":" + User));
    QStringList Folders = QCoreApplication::libraryPaths();
    if (User.isNull())
        qunsetenv("QT_PLUGIN_PATH");
    else
        qputenv("QT_PLUGIN_PATH", User);
    Folders.removeAll(Own);
    QCoreApplication::setLibraryPaths(Folders);
}

// Staying on top, restoring the window's place and seeing other programs' clipboard texts are all denied
// to a Wayland client and allowed to an X11 one. In a Wayland session that also runs XWayland the
// program is an X11 client, unless the user chose a platform. The choice is made for this process only:
// the programs it starts (the mail client) find the environment as it was.
class TPreferX11 {
  public:
    TPreferX11()
        : m_set(qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
                !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        if (m_set) qputenv("QT_QPA_PLATFORM", "xcb");
    }
    /// Once the application object has read it.
    void Restore() {
        if (m_set) qunsetenv("QT_QPA_PLATFORM");
        m_set = false;
    }

  private:
    bool m_set;
};

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    Platform::TStderrLog Log;
    Platform::TPosixFiles Files;
    const std::string ExeName = OwnPath();
    const Platform::TStoreLocation Store =
        ExeName.empty() ? Platform::TStoreLocation() : Platform::StoreLocationOf(StorePathOf(ExeName));
    // Claimed before the connection to the display, so that a large store is read while the window is
    // built.
    TStoreClaim Claim(Store.Path, Files, Store.EarlierStore);
    if (Claim.State() == TStoreClaim::TState::OtherCopyAnswered) return 0;
    if (Claim.State() == TStoreClaim::TState::OtherCopySilent) {
        Log.Warning("another copy runs on this store file and does not answer");
        return 1;
    }

    // The font configuration is read while the display is connected and the window built: the window's
    // first text waits for it otherwise.
    std::jthread FontConfiguration([] { FcInit(); });
    KeepPluginsToTheSystem(ExeName);
    TPreferX11 PreferX11;
    QApplication App(argc, argv);
    PreferX11.Restore();
    QApplication::setApplicationName(QStringLiteral("zivevide"));
    // The desktop entry's name: Wayland compositors match the window to its entry and icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("invalid.qxv.zivevide"));
    QApplication::setWindowIcon(ProgramIcon());
    // The program ends when its window closes, not when the last visible window goes: the window may
    // be hidden in the tray while a message box comes and goes.
    QApplication::setQuitOnLastWindowClosed(false);

    TQtDialogs Dialogs;
    std::unique_ptr<Platform::TLocale> Locale;
    try {
        Claim.ThrowIfFailed();
        Locale = std::make_unique<Platform::TLocale>();
    } catch (const std::exception& E) {
        Dialogs.ShowError(QString::fromUtf8(E.what()));
        return 1;
    }

    Platform::TQtTrayIcon TrayIcon;
    Platform::TSignalSessionEnd SessionEnd;
    Platform::TQtPrinter Printer;
    Platform::TXdgEmailMapi Mapi;
    Platform::TQtSaveDialog SaveDialog;
    Platform::TFileVersionResources VersionResources(*Locale);
    Platform::TCurlUrlDownload UrlDownload;
    Platform::TQtClipboard Clipboard(*Locale);
    Platform::TQtWindowMessages Windows(Log);
    Platform::TFileHiveStore Hives(Files, Platform::TFileHiveStore::DefaultFolder(), &Log);
    Platform::TQtWindowPlacements Placements;
    // The watch's events are read on the event loop, when its descriptor has some.
    Platform::TInotifyWatch FileWatch;
    std::unique_ptr<QSocketNotifier> WatchEvents;
    if (FileWatch.Fd() >= 0) {
        WatchEvents = std::make_unique<QSocketNotifier>(FileWatch.Fd(), QSocketNotifier::Read);
        QObject::connect(WatchEvents.get(), &QSocketNotifier::activated, [&FileWatch] { FileWatch.ReadEvents(); });
    }
    TForm1 Form1(ExeName,
                 TServices{.Dialogs = Dialogs,
                           .Locale = *Locale,
                           .Files = Files,
                           .FileWatch = FileWatch,
                           .TrayIcon = TrayIcon,
                           .Instance = Claim.Instance(),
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
                           .UpdateUrl = std::string("http://") + ZIVEVIDE_UPDATE_HOST + "/updates.ini",
                           .StorePath = Store.Path,
                           .EarlierStore = Claim.EarlierStoreToTell()},
                 nullptr, [&Claim] { return Claim.Take(); });
    Dialogs.SetMainWindow(&Form1);
    SaveDialog.SetParent(&Form1);
    QObject::connect(&Form1, &TForm1::Closed, &App, &QCoreApplication::quit, Qt::QueuedConnection);

    Form1.show();
    return App.exec();
}
