// The operating-system services the window works with, handed to it in one bundle with where its store
// lies: main makes the real ones, tests make fakes. The window reaches the system through these and
// nothing else.
#pragma once

#include <string>

class TDialogs;

namespace Platform {
class TLocale;
class TFiles;
class TFileWatch;
class TTrayIcon;
class TSingleInstance;
class TSessionEnd;
class TLog;
class TPrinter;
class TMapi;
class TSaveDialog;
class TVersionResources;
class TUrlDownload;
class TClipboard;
class TWindowMessages;
class THiveStore;
class TWindowPlacements;
} // namespace Platform

struct TServices {
    TDialogs& Dialogs;
    const Platform::TLocale& Locale;
    Platform::TFiles& Files;
    /// Tells when the store's folder changes; the window also looks by itself every few seconds.
    Platform::TFileWatch& FileWatch;
    Platform::TTrayIcon& TrayIcon;
    Platform::TSingleInstance& Instance;
    Platform::TSessionEnd& SessionEnd;
    Platform::TLog& Log;
    Platform::TPrinter& Printer;
    Platform::TMapi& Mapi;
    Platform::TSaveDialog& SaveDialog;
    Platform::TVersionResources& VersionResources;
    Platform::TUrlDownload& UrlDownload;
    Platform::TClipboard& Clipboard;
    Platform::TWindowMessages& Windows;
    Platform::THiveStore& Hives;
    Platform::TWindowPlacements& Placements;
    /// Where "Check" fetches the update description: "http://" + the update host + "/updates.ini".
    std::string UpdateUrl;
    /// The store file the window works on; empty: the one beside the executable (StorePathOf).
    std::string StorePath;
    /// The store of an earlier install, when this start made a new store elsewhere and that one exists:
    /// the window says where it is. Empty: nothing to tell.
    std::string EarlierStore;
};
