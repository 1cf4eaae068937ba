// Other programs run from a test to their end, and xdotool, which works the windows of the display as a
// user would.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/// How the test waits for a program it runs: blocked, or handling its own events meanwhile, which it
/// must when the program asks it for something (the clipboard it holds). Handling events also lets the
/// test's other processes be reaped, after which their waitForFinished() answers false.
enum class TWaiting { Blocked, HandlingEvents };

/// Runs Program with Args to its end, Input on its standard input, and gives its standard output. A
/// program that does not start, or does not end within TimeoutMs (it is then killed), gives nothing and
/// a warning that says which.
QByteArray Run(const QString& Program, const QStringList& Args, const QByteArray& Input = {},
               int TimeoutMs = 10000, TWaiting Waiting = TWaiting::Blocked);

/// xdotool with Args; its output without the final line break.
QString Xdotool(const QStringList& Args, int TimeoutMs = 10000);

/// The ids of the visible windows whose name matches Pattern, waiting up to TimeoutMs for the first.
/// Each look is a new xdotool search: one can fail on its own while other clients come and go (no
/// connection to the display, a window gone while it is read), and a later one then still finds the
/// window. Empty when none came.
QStringList AwaitWindows(const QString& Pattern, int TimeoutMs = 10000);

/// Openbox managing the windows of the display for the life of the object: made, it is ready (it has run
/// its start-up command); Ready() says whether it came up.
class TWindowManager {
  public:
    TWindowManager();
    ~TWindowManager();
    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;
    bool Ready() const { return m_ready; }

  private:
    QTemporaryDir m_folder;
    QProcess m_process;
    bool m_ready = false;
};
