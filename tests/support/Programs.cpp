/*
 * Runs helper programs for the tests and hands back what they print. Xdotool goes through Run, and
 * AwaitWindows repeats an Xdotool search until a window matches. TWindowManager instead keeps its
 * openbox process running for as long as the object lives.
 */
#include "tests/support/Programs.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

// Returns nothing when the program does not start or runs past TimeoutMs, but a program that exits
// with an error still has its output returned.
QByteArray Run(const QString& Program, const QStringList& Args, const QByteArray& Input, int TimeoutMs,
               TWaiting Waiting) {
    QProcess P;
    P.start(Program, Args);
    if (!P.waitForStarted(5000)) {
        qWarning("%s did not start: %s", qPrintable(Program), qPrintable(P.errorString()));
        return {};
    }
    P.write(Input);
    // Gives the program end of input once Input is written; one that reads to the end would
    // otherwise run into the timeout.
    P.closeWriteChannel();
    bool Ended = false;
    if (Waiting == TWaiting::Blocked) {
        Ended = P.waitForFinished(TimeoutMs);
    } else {
        // Waiting in 5 ms steps keeps this process's event loop turning, so its own windows can
        // answer the program meanwhile.
        const QDeadlineTimer Deadline(TimeoutMs);
        while (P.state() != QProcess::NotRunning && !Deadline.hasExpired())
            QTest::qWait(5);
        Ended = P.state() == QProcess::NotRunning;
    }
    if (!Ended) {
        qWarning("%s %s did not end within %d ms", qPrintable(Program), qPrintable(Args.join(u' ')),
                 TimeoutMs);
        P.kill();
        P.waitForFinished();
        return {};
    }
    // A failing helper says why, so that a test that then finds nothing can be explained.
    if (P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0) {
        const QByteArray Errors = P.readAllStandardError().trimmed();
        if (!Errors.isEmpty())
            qWarning("%s %s: %s", qPrintable(Program), qPrintable(Args.join(u' ')), Errors.constData());
    }
    return P.readAllStandardOutput();
}

QString Xdotool(const QStringList& Args, int TimeoutMs) {
    return QString::fromUtf8(Run(QStringLiteral("xdotool"), Args, {}, TimeoutMs)).trimmed();
}

QStringList AwaitWindows(const QString& Pattern, int TimeoutMs) {
    QStringList Found;
    (void)QTest::qWaitFor(
        [&] {
            Found = Xdotool({"search", "--onlyvisible", "--name", Pattern}).split(u'\n', Qt::SkipEmptyParts);
            return !Found.isEmpty();
        },
        TimeoutMs);
    // Holds the last search's result, so it is empty when the time ran out.
    return Found;
}

TWindowManager::TWindowManager() {
    // Openbox runs its start-up command once it manages windows: that command marks it ready.
    const QString Ready = m_folder.filePath(QStringLiteral("ready"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("openbox"),
                    {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), "touch " + Ready});
    // A started process is not enough: the wait lasts until the ready file exists.
    m_ready = m_process.waitForStarted() && QTest::qWaitFor([&Ready] { return QFile::exists(Ready); }, 10000);
    if (!m_ready) qWarning("openbox did not come up");
}

TWindowManager::~TWindowManager() {
    m_process.terminate();
    m_process.waitForFinished(5000);
}
