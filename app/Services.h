// The operating-system services the window works with, handed to it in one bundle: main makes the real
// ones, tests make fakes. The window reaches the system through these and nothing else.
#pragma once

class TDialogs;

namespace Platform {
class TLocale;
class TFiles;
class TTrayIcon;
class TSingleInstance;
class TSessionEnd;
class TLog;
class THiveStore;
class TWindowPlacements;
} // namespace Platform

struct TServices {
    TDialogs& Dialogs;
    const Platform::TLocale& Locale;
    Platform::TFiles& Files;
    Platform::TTrayIcon& TrayIcon;
    Platform::TSingleInstance& Instance;
    Platform::TSessionEnd& SessionEnd;
    Platform::TLog& Log;
    Platform::THiveStore& Hives;
    Platform::TWindowPlacements& Placements;
};
