// Other programs run from a test to their end, and xdotool, which works the windows of the display as a
// user would.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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
