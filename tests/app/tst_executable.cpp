// The real program on a virtual X display: a copy of the executable with its store file beside it,
// found by its window title and worked with the mouse and keyboard through xdotool, as a user would.
#include "tests/support/Programs.h"
#include "tests/support/StoreText.h"
#include "tests/support/UnderXvfb.h"
#include "tests/support/WindowPoints.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

using namespace WindowPoint;

const QByteArray LfStore =
    "\n[Shopping list]\nData=eggs,milk\nGroup=Home\n\n[Work plan]\nData=Report\nGroup=Work\n";
// The same store as the program writes it back.
const QByteArray CrLfStore =
    Jotling("Shopping list", "eggs,milk", "Home") + Jotling("Work plan", "Report", "Work");

} // namespace

class TestExecutable : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<std::unique_ptr<QProcess>> m_running;

    QString Exe() const { return m_dir->filePath(QStringLiteral("zivevide")); }
    QString Store() const { return m_dir->filePath(QStringLiteral("zivevide.ini")); }
    QByteArray StoreBytes() const {
        QFile F(Store());
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
    }

    QProcess* Launch(const QStringList& ExtraEnv = {}) {
        auto P = std::make_unique<QProcess>();
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const QString& Pair : ExtraEnv)
            Env.insert(Pair.section(QLatin1Char('='), 0, 0), Pair.section(QLatin1Char('='), 1));
        P->setProcessEnvironment(Env);
        P->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        P->start(Exe(), {});
        P->waitForStarted();
        m_running.push_back(std::move(P));
        return m_running.back().get();
    }
    // The ids of the windows titled "Zivevide 2", waiting for the first one to appear.
    QStringList Windows() { return AwaitWindows(QStringLiteral("^Zivevide 2$")); }
    void ClickAt(const QString& Window, QPoint At) {
        Xdotool({"mousemove", "--window", Window, QString::number(At.x()), QString::number(At.y())});
        Xdotool({"click", "1"});
    }

  private slots:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "no virtual display");
        QVERIFY2(QFile::exists(QStringLiteral(ZV_EXECUTABLE)), ZV_EXECUTABLE);
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QFile::copy(QStringLiteral(ZV_EXECUTABLE), Exe()));
        QFile F(Store());
        QVERIFY(F.open(QIODevice::WriteOnly));
        F.write(LfStore);
    }

    void cleanup() {
        for (auto& P : m_running) {
            if (P->state() != QProcess::NotRunning) {
                P->kill();
                P->waitForFinished();
            }
        }
        m_running.clear();
    }

    void saveAndExitLikeAUser() {
        QProcess* Program = Launch();
        const QStringList Found = Windows();
        QCOMPARE(Found.size(), 1);
        ClickAt(Found.front(), TitleField);
        Xdotool({"type", "--delay", "20", "Typed title"});
        ClickAt(Found.front(), GroupField);
        Xdotool({"type", "--delay", "20", "Typed"});
        ClickAt(Found.front(), SaveButton);
        const QByteArray Saved = CrLfStore + Jotling("Typed title", "", "Typed");
        QTRY_COMPARE(StoreBytes(), Saved); // on disk when Save returns
        ClickAt(Found.front(), ExitButton);
        QVERIFY(Program->waitForFinished(10000));
        QCOMPARE(Program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(Program->exitCode(), 0);
        QCOMPARE(StoreBytes(), Saved);
    }

    // A killed program (a crash, a power cut) loses nothing that was saved: a new jotling, then a
    // replaced one, each on disk once Save has run. The prompts carry exactly their own captions.
    void savedJotlingsSurviveAKill() {
        QProcess* Program = Launch();
        QString Window = Windows().value(0);
        QVERIFY(!Window.isEmpty());
        ClickAt(Window, TitleField);
        Xdotool({"type", "--delay", "20", "Kept"});
        ClickAt(Window, GroupField);
        Xdotool({"type", "--delay", "20", "G"});
        ClickAt(Window, Editor);
        Xdotool({"type", "--delay", "20", "first text"});
        ClickAt(Window, SaveButton);
        const QByteArray First = CrLfStore + Jotling("Kept", "\"first text\"", "G");
        QTRY_COMPARE(StoreBytes(), First);
        Program->kill();
        QVERIFY(Program->waitForFinished(10000));
        QCOMPARE(StoreBytes(), First);

        Program = Launch();
        Window = Windows().value(0);
        QVERIFY(!Window.isEmpty());
        ClickAt(Window, DeleteButton);
        QCOMPARE(AwaitWindows(QStringLiteral("^Delete a Jotling$")).isEmpty(), false);
        Xdotool({"key", "Escape"});
        ClickAt(Window, TitleField);
        Xdotool({"type", "--delay", "20", "Kept"});
        ClickAt(Window, GroupField);
        Xdotool({"type", "--delay", "20", "G"});
        ClickAt(Window, Editor);
        Xdotool({"type", "--delay", "20", "second text"});
        ClickAt(Window, SaveButton);
        QVERIFY(!AwaitWindows(QStringLiteral("^Save a Jotling$")).isEmpty());
        Xdotool({"key", "Return"}); // Yes is the default
        const QByteArray Second = CrLfStore + "\r\n" + Jotling("Kept", "\"second text\"", "G");
        QTRY_COMPARE(StoreBytes(), Second);
        Program->kill();
        QVERIFY(Program->waitForFinished(10000));
        QCOMPARE(StoreBytes(), Second);
    }

    void secondStartShowsTheRunningCopy() {
        QProcess* First = Launch();
        const QStringList Found = Windows();
        QCOMPARE(Found.size(), 1);
        QProcess* Second = Launch();
        QVERIFY(Second->waitForFinished(10000));
        QCOMPARE(Second->exitCode(), 0);
        QCOMPARE(First->state(), QProcess::Running);
        QCOMPARE(Windows(), Found);
        ClickAt(Found.front(), ExitButton);
        QVERIFY(First->waitForFinished(10000));
        QCOMPARE(StoreBytes(), CrLfStore);
    }

    // A store large enough to be indexed on several threads is opened while the window is built and
    // handed to it whole: what the end of the session writes back is every jotling.
    void largeStoreIsOpenedWhole() {
        QByteArray Lf, CrLf;
        for (int I = 0; I < 6000; ++I) {
            const QByteArray Section = "[Note " + QByteArray::number(I) + "]\nData=line " +
                                       QByteArray::number(I) + "\nGroup=G" + QByteArray::number(I % 7) + "\n";
            Lf += "\n" + Section;
            CrLf += "\r\n" + QByteArray(Section).replace("\n", "\r\n");
        }
        QFile F(Store());
        QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(Lf);
        F.close();
        QProcess* Program = Launch();
        QCOMPARE(Windows().size(), 1);
        Program->terminate();
        QVERIFY(Program->waitForFinished(10000));
        QCOMPARE(StoreBytes(), CrLf);
    }

    // Code is loaded only from the program's own binary and the system's folders: a plugin planted
    // beside the executable, or in a folder a planted qt.conf names, is never loaded, even when the
    // user's environment asks for a plugin of its name; and the binary carries no run path.
    void plantedPluginIsNeverLoaded_data() {
        QTest::addColumn<QString>("PluginFolder");
        QTest::addColumn<QByteArray>("QtConf");
        QTest::newRow("beside the executable") << QString() << QByteArray();
        QTest::newRow("named by a qt.conf beside it")
            << QStringLiteral("elsewhere") << QByteArray("[Paths]\nPrefix=.\nPlugins=elsewhere\n");
    }
    void plantedPluginIsNeverLoaded() {
        QFETCH(QString, PluginFolder);
        QFETCH(QByteArray, QtConf);
        const QDir Plugins(m_dir->path() + QLatin1Char('/') + PluginFolder);
        QVERIFY(Plugins.mkpath(QStringLiteral("platforminputcontexts")));
        QVERIFY(QFile::copy(QStringLiteral(ZV_PLANTED_PLUGIN),
                            Plugins.filePath(QStringLiteral("platforminputcontexts/libzvplanted.so"))));
        if (!QtConf.isEmpty()) {
            // The planter brings the display's plugin along, so that the program still starts.
            const QString Xcb = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqxcb.so");
            QVERIFY(Plugins.mkpath(QStringLiteral("platforms")));
            QVERIFY(QFile::copy(Xcb, Plugins.filePath(QStringLiteral("platforms/libqxcb.so"))));
            QFile Conf(m_dir->filePath(QStringLiteral("qt.conf")));
            QVERIFY(Conf.open(QIODevice::WriteOnly));
            Conf.write(QtConf);
        }
        const QString Mark = m_dir->filePath(QStringLiteral("planted-plugin-ran"));
        QProcess* Program = Launch({QStringLiteral("QT_IM_MODULE=zvplanted"), QStringLiteral("ZV_PLANTED_MARK=") + Mark});
        QCOMPARE(Windows().size(), 1);
        Program->terminate();
        QVERIFY(Program->waitForFinished(10000));
        QVERIFY2(!QFile::exists(Mark), "the planted plugin was loaded");

        QProcess Readelf;
        Readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), Exe()});
        QVERIFY(Readelf.waitForFinished(10000));
        const QByteArray Dynamic = Readelf.readAllStandardOutput();
        QVERIFY(Dynamic.contains("NEEDED"));
        QVERIFY2(!Dynamic.contains("RPATH") && !Dynamic.contains("RUNPATH"), Dynamic.constData());
    }

    // The session ends while the store is read-only: the notes go to a rescue file in the user's data
    // folder and the program ends, with no box left waiting for an answer.
    void sessionEndOnAReadOnlyStoreEnds() {
        QVERIFY(QFile::setPermissions(Store(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        const QString Data = m_dir->filePath(QStringLiteral("data"));
        QProcess* Program = Launch({QStringLiteral("XDG_DATA_HOME=") + Data});
        QCOMPARE(Windows().size(), 1);
        Program->terminate();
        QVERIFY(Program->waitForFinished(10000));
        QCOMPARE(Program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(StoreBytes(), LfStore);
        const QDir Rescues(Data + QStringLiteral("/zivevide"));
        const QStringList Made = Rescues.entryList({QStringLiteral("zivevide-rescue-*.ini")});
        QCOMPARE(Made.size(), 1);
        QFile Rescue(Rescues.filePath(Made.front()));
        QVERIFY(Rescue.open(QIODevice::ReadOnly));
        QCOMPARE(Rescue.readAll(), CrLfStore);
    }

    void sessionEndWritesTheStore() {
        QProcess* Program = Launch();
        QCOMPARE(Windows().size(), 1);
        Program->terminate();
        QVERIFY(Program->waitForFinished(10000));
        QCOMPARE(Program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(StoreBytes(), CrLfStore);
    }
};

int main(int argc, char** argv) {
    RunUnderXvfb(argc, argv);
    QCoreApplication App(argc, argv);
    TestExecutable Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_executable.moc"
