// The single-copy guard and the end of the session on the real system: locks, sockets and signals.
#include "base/Exception.h"
#include "platform/posix/LocalSocketInstance.h"
#include "platform/posix/SignalSessionEnd.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class TestPlatformQt : public QObject {
    Q_OBJECT

  private slots:
    // The guard is keyed by the store file, not by how its path is written: through a link, or with
    // "." and ".." in it, a second copy finds the first.
    void sameFileBySeveralPaths() {
        QTemporaryDir Dir, Locks;
        QVERIFY(QDir(Dir.path()).mkdir(QStringLiteral("sub")));
        const QString Store = Dir.filePath(QStringLiteral("zivevide.ini"));
        QFile(Store).open(QIODevice::WriteOnly);
        const QString Link = Dir.filePath(QStringLiteral("link.ini"));
        QVERIFY(QFile::link(Store, Link));
        Platform::TLocalSocketInstance First(Store.toStdString(), Locks.path());
        QVERIFY(First.TryLock());
        for (const QString& Other : {Link, Dir.filePath(QStringLiteral("sub/../zivevide.ini")),
                                     Dir.filePath(QStringLiteral("./zivevide.ini"))}) {
            Platform::TLocalSocketInstance Second(Other.toStdString(), Locks.path());
            QVERIFY2(!Second.TryLock(), qPrintable(Other));
        }
        Platform::TLocalSocketInstance Elsewhere(Dir.filePath(QStringLiteral("other.ini")).toStdString(),
                                                 Locks.path());
        QVERIFY(Elsewhere.TryLock());
    }

    void laterStartReachesTheFirst() {
        QTemporaryDir Dir, Locks;
        const std::string Store = Dir.filePath(QStringLiteral("zivevide.ini")).toStdString();
        Platform::TLocalSocketInstance First(Store, Locks.path());
        QVERIFY(First.TryLock());
        int Shown = 0;
        First.OnShowRequested = [&Shown] { ++Shown; };
        First.Listen();
        Platform::TLocalSocketInstance Second(Store, Locks.path());
        QVERIFY(!Second.TryLock());
        // The later copy is another process in real use; here a thread, while this one runs the loop.
        auto Answered = std::async(std::launch::async, [&Second] { return Second.ActivateRunning(3000); });
        QTRY_COMPARE(Shown, 1);
        QVERIFY(Answered.get());
    }

    // The lock belongs to a running process: while another process holds it, it is refused; once that
    // process is killed (no chance to clean up), the next copy takes it over.
    void lockOfAKilledCopyIsTakenOver() {
        QTemporaryDir Dir, Locks;
        const std::string Store = Dir.filePath(QStringLiteral("zivevide.ini")).toStdString();
        std::string LockFile;
        {
            Platform::TLocalSocketInstance Probe(Store, Locks.path());
            QVERIFY(Probe.TryLock());
            LockFile = Probe.LockPath().toStdString();
        }
        int Ready[2];
        QCOMPARE(::pipe(Ready), 0);
        const pid_t Holder = ::fork();
        if (Holder == 0) {
            const int Fd = ::open(LockFile.c_str(), O_RDWR);
            const char Taken = Fd >= 0 && ::flock(Fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            (void)!::write(Ready[1], &Taken, 1);
            for (;;)
                ::pause();
        }
        char Taken = 0;
        QCOMPARE(::read(Ready[0], &Taken, 1), 1);
        QCOMPARE(Taken, 'y');
        Platform::TLocalSocketInstance Second(Store, Locks.path());
        QVERIFY(!Second.TryLock());
        ::kill(Holder, SIGKILL);
        ::waitpid(Holder, nullptr, 0);
        Platform::TLocalSocketInstance Third(Store, Locks.path());
        QVERIFY(Third.TryLock());
        ::close(Ready[0]);
        ::close(Ready[1]);
    }

    // A lock folder that is gone fails the lock; a socket that cannot be made (its path is longer than
    // a local socket's name may be) fails the listening, each with an exception that says so.
    void lockAndListenFailuresAreReported() {
        QTemporaryDir Locks;
        Platform::TLocalSocketInstance Gone("/tmp/zivevide-test.ini", Locks.path() + QStringLiteral("/gone"));
        QVERIFY_THROWS_EXCEPTION(Exception, Gone.TryLock());
        const QString Deep = Locks.filePath(QStringLiteral("d").repeated(120));
        QVERIFY(QDir().mkpath(Deep));
        Platform::TLocalSocketInstance TooLong("/tmp/zivevide-test.ini", Deep);
        QVERIFY(TooLong.TryLock());
        QVERIFY_THROWS_EXCEPTION(Exception, TooLong.Listen());
    }

    // The lock's folder is one only the user may write to: a runtime folder that others may write to,
    // or that belongs to someone else, is passed over for a private one in the user's cache folder.
    void privateFolderIsChecked() {
        QTemporaryDir Home;
        const QByteArray OldRuntime = qgetenv("XDG_RUNTIME_DIR"), OldCache = qgetenv("XDG_CACHE_HOME");
        const QString Runtime = Home.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkdir(Runtime));
        qputenv("XDG_CACHE_HOME", Home.filePath(QStringLiteral("cache")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", Runtime.toLocal8Bit());
        ::chmod(Runtime.toLocal8Bit().constData(), 0700);
        QCOMPARE(Platform::PrivateRuntimeFolder(), Runtime);
        ::chmod(Runtime.toLocal8Bit().constData(), 0777);
        const QString Private = Home.filePath(QStringLiteral("cache/zivevide"));
        QCOMPARE(Platform::PrivateRuntimeFolder(), Private);
        struct stat St {};
        QCOMPARE(::stat(Private.toLocal8Bit().constData(), &St), 0);
        QCOMPARE(St.st_mode & 0777, 0700u);
        qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(Platform::PrivateRuntimeFolder(), Private);
        // A private folder that others may write to is refused, never used.
        ::chmod(Private.toLocal8Bit().constData(), 0777);
        QVERIFY_THROWS_EXCEPTION(Exception, Platform::PrivateRuntimeFolder());
        qputenv("XDG_RUNTIME_DIR", OldRuntime);
        qputenv("XDG_CACHE_HOME", OldCache);
        if (OldRuntime.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
        if (OldCache.isEmpty()) qunsetenv("XDG_CACHE_HOME");
    }

    void sessionEndOnSignal() {
        Platform::TSignalSessionEnd End;
        int Ended = 0;
        End.OnEnding = [&Ended] { ++Ended; };
        End.Install();
        Platform::TSignalSessionEnd Another;
        QVERIFY_THROWS_EXCEPTION(Exception, Another.Install());
        ::raise(SIGTERM);
        QTRY_COMPARE(Ended, 1);
        ::raise(SIGHUP);
        QTRY_COMPARE(Ended, 2);
    }
};

QTEST_MAIN(TestPlatformQt)
#include "tst_platform_qt.moc"
