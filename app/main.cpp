// The program entry of Zivevide 2: one window on the store file beside the executable. Here the real
// services are made and handed to the window.
#include "app/Artwork.h"
#include "app/Dialogs.h"
#include "app/Services.h"
#include "app/StoreOpening.h"
#include "app/unit2.h"
#include "platform/CurlUrlDownload.h"
#include "platform/FileHiveStore.h"
#include "platform/FileIo.h"
#include "platform/FileVersionResources.h"
#include "platform/FontConfiguration.h"
#include "platform/LocalSocketInstance.h"
#include "platform/LocaleText.h"
#include "platform/Log.h"
#include "platform/ModulePrinter.h"
#include "platform/QtClipboard.h"
#include "platform/QtSaveDialog.h"
#include "platform/QtTrayIcon.h"
#include "platform/QtWindowMessages.h"
#include "platform/QtWindowPlacement.h"
#include "platform/SignalSessionEnd.h"
#include "platform/StartupMemory.h"
#include "platform/XdgEmailMapi.h"

#include <QApplication>
#include <QDBusConnection>

#include <clocale>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

// The running executable's path with every link resolved, as the application object would report it;
// empty when the system does not tell (then the application object is asked, once it exists).
std::string OwnPath() {
    char* Real = ::realpath("/proc/self/exe", nullptr);
    if (!Real) return {};
    std::string Path = Real;
    std::free(Real);
    return Path;
}

} // namespace

int main(int argc, char** argv) {
    // Two malloc arenas. The reading of the font configuration allocates heavily on its own thread while
    // the main thread makes the application object; in one arena each waits for the other's allocations.
    // More arenas would keep more memory resident: what a thread takes into its own arena stays there
    // after the thread has finished.
    mallopt(M_ARENA_MAX, 2);
    // Until its window shows, the main thread writes to about a megabyte of fresh heap, a page fault
    // on every page's first write (some 230 of them; in a virtual machine each costs more than ten
    // microseconds). The font configuration's thread makes that megabyte resident first, in one call.
    const Platform::TAddressRange Heap = Platform::ReserveHeapTop(std::size_t{1} << 20);
    std::setlocale(LC_ALL, "");
    // Reading the font configuration is the longest single step of a start (the window draws text, so
    // it is needed before the form is built): it runs beside the connection to the display.
    std::jthread FontConfiguration([Heap] {
        Platform::MakeResident(Heap);
        Platform::LoadFontConfiguration();
    });

    // The locale, the single-copy lock and the opening of the store begin before the connection to the
    // display, so that a large store is read while the window is built; what fails is shown once the
    // application object exists.
    Platform::TStderrLog Log;
    Platform::TPosixFiles Files;
    std::string Failure;
    std::unique_ptr<Platform::TLocale> Locale;
    try {
        Locale = std::make_unique<Platform::TLocale>();
    } catch (const std::exception& E) {
        Failure = E.what();
    }
    std::string ExeName = OwnPath();
    std::optional<Platform::TLocalSocketInstance> Instance;
    std::optional<TStoreOpening> Opening;
    // Takes the lock and starts the opening. Returns the exit code when another copy runs on the store;
    // a lock that cannot be made leaves its reason in Failure.
    auto Begin = [&]() -> std::optional<int> {
        Instance.emplace(StorePathOf(ExeName));
        try {
            if (!Instance->TryLock()) {
                if (Instance->ActivateRunning(5000)) return 0;
                Log.Warning("another copy runs on this store file and does not answer");
                return 1;
            }
        } catch (const std::exception& E) {
            Failure = E.what();
            return std::nullopt;
        }
        Opening.emplace(StorePathOf(ExeName), Files);
        return std::nullopt;
    };
    if (Failure.empty() && !ExeName.empty()) {
        if (const std::optional<int> ExitCode = Begin()) return *ExitCode;
    }

    QApplication App(argc, argv);
    // The accessibility bridge, started while the form is built, waits for the session bus to connect.
    // Connecting here, beside the building of the form, takes that wait off the way to the window.
    std::jthread SessionBus([] { QDBusConnection::sessionBus(); });
    QApplication::setApplicationName(QStringLiteral("zivevide"));
    QApplication::setWindowIcon(ProgramIcon());
    // The program ends when its window closes, not when the last visible window goes: the window may
    // be hidden in the tray while a message box comes and goes.
    QApplication::setQuitOnLastWindowClosed(false);

    TQtDialogs Dialogs;
    if (Failure.empty() && ExeName.empty()) {
        ExeName = QCoreApplication::applicationFilePath().toStdString();
        if (const std::optional<int> ExitCode = Begin()) return *ExitCode;
    }
    if (!Failure.empty()) {
        Dialogs.ShowError(QString::fromUtf8(Failure));
        return 1;
    }

    Platform::TQtTrayIcon TrayIcon;
    Platform::TSignalSessionEnd SessionEnd;
    Platform::TModulePrinter Printer(Platform::PrintModuleBeside(ExeName));
    Platform::TXdgEmailMapi Mapi;
    Platform::TQtSaveDialog SaveDialog;
    Platform::TFileVersionResources VersionResources(*Locale);
    Platform::TCurlUrlDownload UrlDownload;
    Platform::TQtClipboard Clipboard(*Locale);
    Platform::TQtWindowMessages Windows(Log);
    Platform::TFileHiveStore Hives(Files, Platform::TFileHiveStore::DefaultFolder());
    Platform::TQtWindowPlacements Placements;
    // Fontconfig reads its configuration once per process: the form waits for that reading rather than
    // start a second one.
    FontConfiguration.join();
    TForm1 Form1(ExeName,
                 TServices{.Dialogs = Dialogs,
                           .Locale = *Locale,
                           .Files = Files,
                           .TrayIcon = TrayIcon,
                           .Instance = *Instance,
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
                           .UpdateUrl = std::string("http://") + ZIVEVIDE_UPDATE_HOST + "/updates.ini"},
                 nullptr, [&Opening] { return Opening->Take(); });
    Dialogs.SetMainWindow(&Form1);
    SaveDialog.SetParent(&Form1);
    QObject::connect(&Form1, &TForm1::Closed, &App, &QCoreApplication::quit, Qt::QueuedConnection);

    Form1.show();
    return App.exec();
}
