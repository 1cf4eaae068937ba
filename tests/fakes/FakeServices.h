// Fakes of the single-copy guard, the end of the session and the log, and one bundle of fakes for a
// window under test. Each fake can be made to fail on demand.
#pragma once

#include "app/Services.h"
#include "base/Exception.h"
#include "platform/Log.h"
#include "platform/SessionEnd.h"
#include "platform/SingleInstance.h"
#include "platform/posix/FileIo.h"
#include "tests/fakes/FakeClipboard.h"
#include "tests/fakes/FakeFileWatch.h"
#include "tests/fakes/FakeFiles.h"
#include "tests/fakes/FakeHiveStore.h"
#include "tests/fakes/FakeMapi.h"
#include "tests/fakes/FakePrinter.h"
#include "tests/fakes/FakeSaveDialog.h"
#include "tests/fakes/FakeTrayIcon.h"
#include "tests/fakes/FakeUrlDownload.h"
#include "tests/fakes/FakeVersionResources.h"
#include "tests/fakes/FakeWindowMessages.h"
#include "tests/fakes/FakeWindowPlacement.h"
#include "tests/fakes/ScriptedDialogs.h"
#include "text/LocaleText.h"

#include <string>
#include <vector>

class TFakeSingleInstance final : public Platform::TSingleInstance {
  public:
    bool Locked = false, Listening = false;
    /// When set, Listen fails with this reason.
    std::string ListenFails;
    bool TryLock() override { return Locked = true; }
    void Listen() override {
        if (!ListenFails.empty()) throw Exception(ListenFails);
        Listening = true;
    }
    bool ActivateRunning(int) override { return false; }
    /// Plays a later start asking for the window.
    void RequestShow() {
        if (OnShowRequested) OnShowRequested();
    }
};

class TFakeSessionEnd final : public Platform::TSessionEnd {
  public:
    bool Installed = false;
    /// When set, Install fails with this reason.
    std::string InstallFails;
    void Install() override {
        if (!InstallFails.empty()) throw Exception(InstallFails);
        Installed = true;
    }
    /// Plays the end of the session.
    void End() {
        if (OnEnding) OnEnding();
    }
};

class TFakeLog final : public Platform::TLog {
  public:
    std::vector<std::string> Lines;
    void Warning(const std::string& Text) override { Lines.push_back(Text); }
};

/// Every service a window needs: real files on disk (whose replaces fail on demand) and the process's
/// locale, fakes for the rest.
struct TFakeServices {
    TScriptedDialogs Dialogs;
    Platform::TLocale Locale;
    Platform::TPosixFiles DiskFiles;
    TFlakyFiles Files{DiskFiles};
    TFakeFileWatch FileWatch;
    TFakeTrayIcon TrayIcon;
    TFakeSingleInstance Instance;
    TFakeSessionEnd SessionEnd;
    TFakeLog Log;
    TFakePrinter Printer;
    TFakeMapi Mapi;
    TFakeSaveDialog SaveDialog;
    TFakeVersionResources VersionResources;
    TFakeUrlDownload UrlDownload;
    TFakeWindowMessages Windows;
    // Its writes reach the windows' clipboard-viewer chain inside the write, as on X11.
    TFakeClipboard Clipboard{[this] { Windows.DrawClipboard(); }};
    std::string UpdateUrl = "http://updates.invalid/updates.ini";
    std::string StorePath, EarlierStore;
    /// Real services a test puts in place of the fakes (the system clipboard, a real download).
    Platform::TClipboard* RealClipboard = nullptr;
    Platform::TWindowMessages* RealWindows = nullptr;
    Platform::TUrlDownload* RealUrlDownload = nullptr;
    TFakeHiveStore FakeHives;
    TFakeWindowPlacements FakePlacements;
    /// The hives and the placement service the bundle hands out: the fakes above unless a test puts
    /// real ones here.
    Platform::THiveStore* Hives = &FakeHives;
    Platform::TWindowPlacements* Placements = &FakePlacements;

    TServices Bundle() {
        return TServices{.Dialogs = Dialogs,
                         .Locale = Locale,
                         .Files = Files,
                         .FileWatch = FileWatch,
                         .TrayIcon = TrayIcon,
                         .Instance = Instance,
                         .SessionEnd = SessionEnd,
                         .Log = Log,
                         .Printer = Printer,
                         .Mapi = Mapi,
                         .SaveDialog = SaveDialog,
                         .VersionResources = VersionResources,
                         .UrlDownload = RealUrlDownload ? *RealUrlDownload : UrlDownload,
                         .Clipboard = RealClipboard ? *RealClipboard : Clipboard,
                         .Windows = RealWindows ? *RealWindows : Windows,
                         .Hives = *Hives,
                         .Placements = *Placements,
                         .UpdateUrl = UpdateUrl,
                         .StorePath = StorePath,
                         .EarlierStore = EarlierStore};
    }
};
