// The program in a Wayland session. The test runs a Wayland compositor of its own (Weston, headless, in a
// runtime folder of its own) beside an X display (Xvfb), as a desktop session with XWayland does, and is
// itself a Wayland client. The real executable picks the X display unless the user chose a platform;
// a window of the test's own, with the real placement service, keeps the stored placement at close,
// since a Wayland client cannot tell where its window is.
#include "components/Place.h"
#include "registry/Registry.h"
#include "tests/support/HiveText.h"
#include "tests/support/PlacementFixture.h"
#include "tests/support/Programs.h"
#include "tests/support/UnderXvfb.h"
#include "tests/support/WindowTest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* const Socket = "zivevide-test-wayland";

// Weston on the headless back end for the life of the process, started before the application object
// connects to it. Its runtime folder is the process's XDG_RUNTIME_DIR from then on.
class TCompositor {
  public:
    bool Start() {
        char Template[] = "/tmp/zv-wayland-XXXXXX";
        if (!::mkdtemp(Template)) return false; // made 0700, as a runtime folder must be
        m_folder = Template;
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
        const std::string Log = "--log=" + m_folder + "/weston.log";
        std::string SocketArg = std::string("--socket=") + Socket;
        const char* Args[] = {"weston",          "--backend=headless-backend.so",
                              SocketArg.c_str(), "--idle-time=0",
                              Log.c_str(),       nullptr};
        if (::posix_spawnp(&m_pid, "weston", nullptr, nullptr, const_cast<char**>(Args), environ) != 0)
            return false;
        const std::string Path = m_folder + "/" + Socket;
        for (int Try = 0; Try < 200; ++Try) { // ready when its socket is there
            struct stat St;
            if (::stat(Path.c_str(), &St) == 0 && S_ISSOCK(St.st_mode)) {
                ::setenv("WAYLAND_DISPLAY", Socket, 1);
                return true;
            }
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = 0;
                return false;
            }
            ::usleep(50000);
        }
        return false;
    }
    ~TCompositor() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (!m_folder.empty()) QDir(QString::fromStdString(m_folder)).removeRecursively();
    }
    QString Log() const {
        QFile F(QString::fromStdString(m_folder + "/weston.log"));
        return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QString();
    }

  private:
    pid_t m_pid = 0;
    std::string m_folder;
};

TCompositor* Compositor = nullptr;

} // namespace

class TestWayland : public TWindowTestOf<TPlacementFixture> {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_program;

    QString Exe() const { return m_dir->filePath(QStringLiteral("zivevide")); }

    // The executable (a copy with a store of its own beside it) with the session's environment:
    // WAYLAND_DISPLAY and DISPLAY, a session that calls itself a Wayland one (Qt then prefers its
    // Wayland platform), no platform chosen unless Platform names one, and the Wayland client's protocol
    // log on its standard error.
    void Launch(const QString& Platform) {
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        Env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!Platform.isEmpty()) Env.insert(QStringLiteral("QT_QPA_PLATFORM"), Platform);
        Env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("1"));
        m_program = std::make_unique<QProcess>();
        m_program->setProcessEnvironment(Env);
        m_program->start(Exe(), {});
        QVERIFY(m_program->waitForStarted());
    }
    // What the program wrote to its standard error so far.
    QByteArray Errors() const {
        m_errors += m_program->readAllStandardError();
        return m_errors;
    }
    mutable QByteArray m_errors;

  private slots:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "no virtual display");
        QVERIFY2(Compositor, "no Wayland compositor");
        QVERIFY(QGuiApplication::platformName().startsWith(QLatin1String("wayland")));
        QVERIFY2(QFile::exists(QStringLiteral(ZV_EXECUTABLE)), ZV_EXECUTABLE);
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_errors.clear();
        QVERIFY(QFile::copy(QStringLiteral(ZV_EXECUTABLE), Exe()));
    }

    void cleanup() {
        if (m_program && m_program->state() != QProcess::NotRunning) {
            m_program->terminate();
            if (!m_program->waitForFinished(10000)) m_program->kill();
        }
        m_program.reset();
    }

    // With both displays and no platform chosen the program is an X11 client: its window is on the X
    // display, and it never speaks to the compositor.
    void bothDisplaysGiveTheXDisplay() {
        Launch({});
        const QString Window = AwaitWindows(QStringLiteral("^Zivevide 2$")).join(u' ');
        QVERIFY2(!Window.isEmpty(), Errors().constData());
        QVERIFY2(!Errors().contains("xdg_wm_base"), Errors().constData());
        QVERIFY2(!Errors().contains("wl_display"), Errors().constData());
    }

    // A platform the user chose is kept: with QT_QPA_PLATFORM=wayland the window is a Wayland top-level
    // (its requests in the client's protocol log) and none appears on the X display.
    void chosenPlatformIsKept() {
        Launch(QStringLiteral("wayland"));
        QTRY_VERIFY_WITH_TIMEOUT(
            Errors().contains("xdg_toplevel@") && Errors().contains(".set_title(\"Zivevide 2\")"), 20000);
        QVERIFY(Errors().contains("xdg_wm_base@"));
        QVERIFY(Errors().contains(".get_toplevel("));
        QCOMPARE(m_program->state(), QProcess::Running);
        QCOMPARE(Xdotool({"search", "--onlyvisible", "--name", "^Zivevide 2$"}), QString());
    }

    // The window closes with "Save place" on (it is until the box is clicked twice): a Wayland window
    // reports no position, so the placement stored from an earlier session stays as it was.
    void savePlaceKeepsTheStoredPlacement() {
        TPlacementFixture& F = Fresh();
        const QByteArray Earlier = QByteArray::fromHex("2c0000000000000001000000ffffffffffffffffffffffff"
                                                       "ffffffff64000000320000002c0300007a020000");
        QVERIFY(
            F.Hives
                .Save(Platform::HKEY_LOCAL_MACHINE, PlaceHive(HexValue("Placement", Earlier)).toStdString())
                .Ok);
        QFile Hive(F.Dir.filePath(QStringLiteral("config/zivevide/system.reg")));
        QVERIFY(Hive.open(QIODevice::ReadOnly));
        const QByteArray Before = Hive.readAll();
        Hive.close();
        TPlace::SharedPlacement() = {};
        F.Start();
        F.Click("CheckBox3"); // ticked: saving stays on
        QVERIFY(F.Get<QAbstractButton>("CheckBox3")->isChecked());
        F.Form->move(300, 200);
        F.Click("Button2");
        QVERIFY(!F.Form->isVisible());
        QVERIFY(Hive.open(QIODevice::ReadOnly));
        QCOMPARE(Hive.readAll(), Before);
    }
};

int main(int argc, char** argv) {
    RunUnderXvfb(argc, argv);
    TCompositor Weston;
    if (!Weston.Start()) {
        std::fprintf(stderr, "weston did not start: %s\n", qPrintable(Weston.Log()));
        return 1;
    }
    Compositor = &Weston;
    qputenv("QT_QPA_PLATFORM", "wayland");
    QApplication App(argc, argv);
    TestWayland Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_e2e_wayland.moc"
