#include "tests/support/Programs.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

QByteArray Run(const QString& Program, const QStringList& Args, const QByteArray& Input, int TimeoutMs,
               TWaiting Waiting) {
    QProcess P;
    P.start(Program, Args);
    if (!P.waitForStarted(5000)) {
        qWarning("%s did not start: %s", qPrintable(Program), qPrintable(P.errorString()));
        return {};
    }
    P.write(Input);
    P.closeWriteChannel();
    bool Ended = false;
    if (Waiting == TWaiting::Blocked) {
        Ended = P.waitForFinished(TimeoutMs);
    } else {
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
    return P.readAllStandardOutput();
}

QString Xdotool(const QStringList& Args, int TimeoutMs) {
    return QString::fromUtf8(Run(QStringLiteral("xdotool"), Args, {}, TimeoutMs)).trimmed();
}
