// Two machines that keep the store in step with Syncthing, on loopback: two Syncthing instances, each
// with a home of its own and one shared folder, and two copies of the program, each with its store a link
// into its instance's folder, as users set it up. Both programs stay open on one virtual display with a
// window manager and are worked with real mouse and keyboard events through xdotool. Whatever either
// side saves, deletes or replaces must arrive on the other and survive the other's next write; changes
// made on both sides while the instances are paused must both be kept somewhere. The steps build on each
// other and run in order; after a failed step the rest are skipped.
#include "tests/support/Programs.h"
#include "tests/support/UnderXvfb.h"
#include "tests/support/WindowPoints.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <csignal>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace WindowPoint;

constexpr int WindowTimeoutMs = 10000;
constexpr int SyncTimeoutMs = 30000;
const QString FolderId = QStringLiteral("zivevide");

// Leaves the test function when a helper it called has failed.
#define ZV_RETURN_IF_FAILED()                                                                                \
    do {                                                                                                     \
        if (QTest::currentTestFailed()) return;                                                              \
    } while (false)

// Polls Done until it holds or the time is up.
bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs) {
    QDeadlineTimer Deadline(TimeoutMs);
    while (!Done()) {
        if (Deadline.hasExpired()) return false;
        QTest::qWait(50);
    }
    return true;
}

QByteArray ReadAll(const QString& Path) {
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
}

QString Printable(const QByteArray& Bytes) {
    return QString::fromUtf8(Bytes)
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\n', QStringLiteral("\\n"));
}

// The jotlings of a store text, each as "title [group] data", sorted: what a user would find in it,
// whatever the order and the blank lines between them.
QStringList JotlingsOf(const QByteArray& Text) {
    QStringList Found;
    QString Title, Data, Group;
    bool InSection = false;
    const auto Close = [&] {
        if (InSection) Found << QStringLiteral("%1 [%2] %3").arg(Title, Group, Data);
    };
    for (QByteArray Line : Text.split('\n')) {
        if (Line.endsWith('\r')) Line.chop(1);
        const QString L = QString::fromUtf8(Line);
        if (L.startsWith(u'[') && L.endsWith(u']')) {
            Close();
            InSection = true;
            Title = L.mid(1, L.size() - 2);
            Data.clear();
            Group.clear();
        } else if (L.startsWith(QStringLiteral("Data="))) {
            Data = L.mid(5);
        } else if (L.startsWith(QStringLiteral("Group="))) {
            Group = L.mid(6);
        }
    }
    Close();
    Found.sort();
    return Found;
}

// Free TCP ports on 127.0.0.1, all different: each socket stays bound until all are chosen.
std::vector<quint16> FreeLoopbackPorts(int Count) {
    std::vector<int> Sockets;
    std::vector<quint16> Ports;
    for (int I = 0; I < Count; ++I) {
        const int S = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Size = sizeof Address;
        if (S < 0 || ::bind(S, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 ||
            ::getsockname(S, reinterpret_cast<sockaddr*>(&Address), &Size) != 0)
            break;
        Sockets.push_back(S);
        Ports.push_back(ntohs(Address.sin_port));
    }
    for (const int S : Sockets)
        ::close(S);
    return Ports;
}

// The body of one call of a REST API on loopback, or nothing when it failed or was refused.
std::optional<QByteArray> HttpCall(const QByteArray& Url, const QByteArray& ApiKey, bool Post) {
    CURL* Curl = curl_easy_init();
    if (!Curl) return std::nullopt;
    QByteArray Body;
    const QByteArray KeyHeader = "X-API-Key: " + ApiKey;
    curl_slist* Headers = curl_slist_append(nullptr, KeyHeader.constData());
    curl_easy_setopt(Curl, CURLOPT_URL, Url.constData());
    curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, Headers);
    curl_easy_setopt(Curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(Curl, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(Curl, CURLOPT_FAILONERROR, 1L);
    if (Post) curl_easy_setopt(Curl, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &Body);
    curl_easy_setopt(
        Curl, CURLOPT_WRITEFUNCTION, +[](char* Data, size_t Size, size_t Count, void* To) {
            static_cast<QByteArray*>(To)->append(Data, static_cast<qsizetype>(Size * Count));
            return Size * Count;
        });
    const CURLcode Result = curl_easy_perform(Curl);
    curl_slist_free_all(Headers);
    curl_easy_cleanup(Curl);
    if (Result != CURLE_OK) return std::nullopt;
    return Body;
}

// Replaces the text of the first element Name (its attributes kept); false when there is none.
bool SetElement(QString& Xml, const QString& Name, const QString& Value) {
    const QRegularExpression Element(QStringLiteral("<%1( [^>]*)?>[^<]*</%1>").arg(Name));
    const QRegularExpressionMatch M = Element.match(Xml);
    if (!M.hasMatch()) return false;
    Xml.replace(M.capturedStart(), M.capturedLength(),
                QStringLiteral("<%1%2>%3</%1>").arg(Name, M.captured(1), Value));
    return true;
}

// One Syncthing instance: its home (keys, configuration, database), its shared folder, its loopback
// ports. Stopped when the object goes, whatever the test did.
class TSyncthing {
  public:
    QString Name, Home, Folder, DeviceId;
    QByteArray ApiKey;
    quint16 ListenPort = 0, GuiPort = 0;

    TSyncthing(const QString& MachineName, const QString& Root, quint16 Listen, quint16 Gui)
        : Name(MachineName), Home(Root + QStringLiteral("/syncthing")),
          Folder(Root + QStringLiteral("/Sync")), ApiKey("zivevide-test-" + MachineName.toLatin1()),
          ListenPort(Listen), GuiPort(Gui) {}
    ~TSyncthing() { Stop(); }

    QString Log() const { return Home + QStringLiteral("/log.txt"); }

    // Keys and a first configuration; an error text, or empty.
    QString Generate() {
        const QByteArray Out =
            Run(QStringLiteral("syncthing"),
                {"generate", "--home=" + Home, "--no-default-folder", "--skip-port-probing"});
        const QRegularExpressionMatch Id =
            QRegularExpression(QStringLiteral("<device id=\"([A-Z0-9-]+)\""))
                .match(QString::fromUtf8(ReadAll(Home + QStringLiteral("/config.xml"))));
        if (!Id.hasMatch()) return "syncthing generate made no device: " + QString::fromUtf8(Out);
        DeviceId = Id.captured(1);
        return QDir().mkpath(Folder + QStringLiteral("/.stfolder")) ? QString() : "cannot make " + Folder;
    }

    // The configuration the instance starts with: it listens on loopback only and talks to nobody but
    // Peer, at Peer's loopback address: no discovery, relays, NAT traversal, usage or crash reports, no
    // upgrades (its GUI and REST address and key are given on its command line). The shared folder is a
    // copy of the instance's own folder defaults, which carry every setting, with the peer added, watched
    // with a delay of one second and rescanned every ten. An error text, or empty.
    QString Configure(const TSyncthing& Peer) {
        QString Xml = QString::fromUtf8(ReadAll(Home + QStringLiteral("/config.xml")));
        const std::pair<const char*, QString> Options[] = {
            {"listenAddress", QStringLiteral("tcp://127.0.0.1:%1").arg(ListenPort)},
            {"globalAnnounceEnabled", "false"},
            {"localAnnounceEnabled", "false"},
            {"relaysEnabled", "false"},
            {"natEnabled", "false"},
            {"stunKeepaliveStartS", "0"},
            {"announceLANAddresses", "false"},
            {"urAccepted", "-1"},
            {"crashReportingEnabled", "false"},
            {"autoUpgradeIntervalH", "0"},
            {"startBrowser", "false"},
            {"reconnectionIntervalS", "2"},
            {"minHomeDiskFree", "0"},
            {"setLowPriority", "false"},
        };
        for (const auto& [Option, Value] : Options)
            if (!SetElement(Xml, QString::fromLatin1(Option), Value))
                return QStringLiteral("config.xml has no option %1").arg(QString::fromLatin1(Option));

        const QRegularExpressionMatch Defaults =
            QRegularExpression(QStringLiteral("<defaults>\\s*(<folder id=\"\".*?</folder>)\\s*"
                                              "(<device id=\"\".*?</device>)"),
                               QRegularExpression::DotMatchesEverythingOption)
                .match(Xml);
        if (!Defaults.hasMatch()) return QStringLiteral("config.xml has no folder and device defaults");
        QString Shared = Defaults.captured(1);
        Shared.replace(QStringLiteral("id=\"\""), QStringLiteral("id=\"%1\"").arg(FolderId))
            .replace(QStringLiteral("label=\"\""), QStringLiteral("label=\"Zivevide\""))
            .replace(QStringLiteral("path=\"~\""), QStringLiteral("path=\"%1\"").arg(Folder))
            .replace(QRegularExpression(QStringLiteral("rescanIntervalS=\"\\d+\"")),
                     QStringLiteral("rescanIntervalS=\"10\""))
            .replace(QRegularExpression(QStringLiteral("fsWatcherDelayS=\"\\d+\"")),
                     QStringLiteral("fsWatcherDelayS=\"1\""));
        const qsizetype AfterOwnDevice = Shared.indexOf(QStringLiteral("</device>")) + 9;
        if (AfterOwnDevice < 9 || !SetElement(Shared, QStringLiteral("minDiskFree"), QStringLiteral("0")) ||
            !Shared.contains(QStringLiteral("fsWatcherDelayS=\"1\"")))
            return QStringLiteral("unexpected folder defaults: ") + Shared;
        Shared.insert(AfterOwnDevice,
                      QStringLiteral("<device id=\"%1\" introducedBy=\"\"></device>").arg(Peer.DeviceId));
        QString Other = Defaults.captured(2);
        Other
            .replace(QStringLiteral("id=\"\""),
                     QStringLiteral("id=\"%1\" name=\"%2\"").arg(Peer.DeviceId, Peer.Name))
            .replace(QStringLiteral("<address>dynamic</address>"),
                     QStringLiteral("<address>tcp://127.0.0.1:%1</address>").arg(Peer.ListenPort));
        const qsizetype Gui = Xml.indexOf(QStringLiteral("<gui "));
        Xml.insert(Gui, Shared + u'\n' + Other + u'\n');

        QFile Config(Home + QStringLiteral("/config.xml"));
        if (!Config.open(QIODevice::WriteOnly | QIODevice::Truncate) || Config.write(Xml.toUtf8()) < 0)
            return QStringLiteral("cannot write config.xml");
        return {};
    }

    bool Start() {
        m_process = std::make_unique<QProcess>();
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("HOME"), Home);
        Env.insert(QStringLiteral("STNOUPGRADE"), QStringLiteral("1"));
        Env.insert(QStringLiteral("STNODEFAULTFOLDER"), QStringLiteral("1"));
        m_process->setProcessEnvironment(Env);
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setStandardOutputFile(Log());
        // Ended with the test, should the test itself die before it can stop the instance.
        m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process->start(QStringLiteral("syncthing"),
                         {"serve", "--home=" + Home, "--no-browser", "--no-restart", "--no-upgrade",
                          QStringLiteral("--gui-address=http://127.0.0.1:%1").arg(GuiPort),
                          "--gui-apikey=" + QString::fromLatin1(ApiKey)});
        return m_process->waitForStarted() &&
               WaitUntil([this] { return Get("/rest/system/ping").has_value(); }, SyncTimeoutMs);
    }

    // Asks the instance to shut down, and kills it when it does not within ten seconds.
    void Stop() {
        if (!m_process || m_process->state() == QProcess::NotRunning) return;
        Post("/rest/system/shutdown");
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished();
        }
    }

    std::optional<QJsonObject> Get(const QByteArray& Path) const {
        const auto Body = HttpCall(Url(Path), ApiKey, false);
        if (!Body) return std::nullopt;
        return QJsonDocument::fromJson(*Body).object();
    }
    bool Post(const QByteArray& Path) const { return HttpCall(Url(Path), ApiKey, true).has_value(); }

    // Whether the instance is connected to Peer (a paused peer is not).
    bool ConnectedTo(const TSyncthing& Peer) const {
        const auto Answer = Get("/rest/system/connections");
        return Answer &&
               (*Answer)[QStringLiteral("connections")][Peer.DeviceId][QStringLiteral("connected")].toBool();
    }
    // Whether the folder has nothing left to scan or fetch.
    bool Idle() const {
        const auto Status = Get("/rest/db/status?folder=" + FolderId.toLatin1());
        return Status && (*Status)[QStringLiteral("state")].toString() == QStringLiteral("idle") &&
               (*Status)[QStringLiteral("needTotalItems")].toInt(-1) == 0;
    }

  private:
    std::unique_ptr<QProcess> m_process;
    QByteArray Url(const QByteArray& Path) const {
        return "http://127.0.0.1:" + QByteArray::number(GuiPort) + Path;
    }
};

// One machine: a Syncthing instance, and a copy of the program in a folder of its own whose store
// (zivevide.ini beside the executable) is a link to the store in the instance's folder.
struct TMachine {
    QString Name, Root;
    TSyncthing Sync;
    std::unique_ptr<QProcess> Program;
    QString Window;

    TMachine(const QString& MachineName, const QString& Folder, quint16 Listen, quint16 Gui)
        : Name(MachineName), Root(Folder), Sync(MachineName, Folder, Listen, Gui) {}
    ~TMachine() {
        if (Program && Program->state() != QProcess::NotRunning) {
            Program->kill();
            Program->waitForFinished();
        }
    }

    QString Exe() const { return Root + QStringLiteral("/bin/zivevide"); }
    QString Store() const { return Sync.Folder + QStringLiteral("/zivevide.ini"); }
    QByteArray StoreBytes() const { return ReadAll(Store()); }
    // The copies Syncthing made of the store when both sides changed it at once.
    QStringList ConflictCopies() const {
        return QDir(Sync.Folder)
            .entryList({QStringLiteral("zivevide.sync-conflict-*")}, QDir::Files, QDir::Name);
    }

    QProcessEnvironment Environment() const {
        const QString Home = Root + QStringLiteral("/home");
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("HOME"), Home);
        Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Home + QStringLiteral("/.config"));
        Env.insert(QStringLiteral("XDG_DATA_HOME"), Home + QStringLiteral("/.local/share"));
        Env.insert(QStringLiteral("XDG_CACHE_HOME"), Home + QStringLiteral("/.cache"));
        Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Root + QStringLiteral("/runtime"));
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        Env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        Env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return Env;
    }
};

// The modification time of a file to the nanosecond; Syncthing gives a file it fetches the time the
// file had on the other side.
std::optional<timespec> ModifiedAt(const QString& Path) {
    struct stat St {};
    if (::stat(QFile::encodeName(Path).constData(), &St) != 0) return std::nullopt;
    return St.st_mtim;
}

} // namespace

class TestE2eSync : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_root;
    std::unique_ptr<TWindowManager> m_windowManager;
    std::unique_ptr<TMachine> m_a, m_b;
    bool m_broken = false;

    // Both stores hold the same bytes and the same modification time: the last write on either side has
    // arrived on the other.
    bool InStep() const {
        const auto TimeA = ModifiedAt(m_a->Store());
        const auto TimeB = ModifiedAt(m_b->Store());
        return TimeA && TimeB && TimeA->tv_sec == TimeB->tv_sec && TimeA->tv_nsec == TimeB->tv_nsec &&
               m_a->StoreBytes() == m_b->StoreBytes();
    }
    // Waits until both stores are in step and hold Expected (sorted, as JotlingsOf gives them).
    void AwaitBothHold(const QStringList& Expected) {
        const bool Arrived =
            WaitUntil([&] { return InStep() && JotlingsOf(m_a->StoreBytes()) == Expected; }, SyncTimeoutMs);
        QVERIFY2(Arrived, qPrintable(QStringLiteral("expected %1\nA's store: %2\nB's store: %3")
                                         .arg(Expected.join(QStringLiteral(" | ")),
                                              Printable(m_a->StoreBytes()), Printable(m_b->StoreBytes()))));
    }
    void AwaitOwnStoreHolds(const TMachine& M, const QString& Jotling) {
        QVERIFY2(WaitUntil([&] { return JotlingsOf(M.StoreBytes()).contains(Jotling); }, WindowTimeoutMs),
                 qPrintable(M.Name + "'s store: " + Printable(M.StoreBytes())));
    }

    // The visible windows with exactly this caption, of one process or of any.
    static QStringList WindowsTitled(const QString& Caption, qint64 Pid = 0) {
        QStringList Args = {"search", "--all", "--onlyvisible", "--name"};
        if (Pid) Args << "--pid" << QString::number(Pid);
        Args << "^" + QRegularExpression::escape(Caption) + "$"; // the pattern comes last
        return Xdotool(Args).split(u'\n', Qt::SkipEmptyParts);
    }
    // Gives the window the keyboard, as a click on it would: the two programs' windows may overlap.
    static bool Activate(const QString& Window) {
        Xdotool({"windowactivate", "--sync", Window});
        return WaitUntil([&] { return Xdotool({"getactivewindow"}) == Window; }, 3000);
    }
    // Answers the modal window titled Caption with Keys; false when it did not come or did not go.
    static bool Answer(const QString& Caption, const QStringList& Keys) {
        QString Id;
        if (!WaitUntil([&] { return !(Id = WindowsTitled(Caption).value(0)).isEmpty(); }, WindowTimeoutMs))
            return false;
        if (!Activate(Id)) return false;
        Xdotool(QStringList{"key", "--delay", "30"} + Keys);
        return WaitUntil([&] { return !WindowsTitled(Caption).contains(Id); }, WindowTimeoutMs);
    }

    // No --sync on the move: the two windows lie on top of each other, so the pointer may already be where
    // it is sent, and xdotool would wait for a motion that never comes.
    static void Click(const TMachine& M, QPoint At) {
        Xdotool({"mousemove", "--window", M.Window, QString::number(At.x()), QString::number(At.y()), "click",
                 "1"});
    }
    static void Type(const QString& Text) { Xdotool({"type", "--delay", "12", Text}); }
    // Clicks into a field and replaces its text by typing.
    static void Retype(const TMachine& M, QPoint Field, const QString& Text) {
        Click(M, Field);
        Xdotool({"key", "ctrl+a"});
        Type(Text);
    }
    // Group, title and one line of text typed over what the fields held, then "Save". When the title is
    // one the window knows, Save asks before it replaces, and is answered Yes.
    void Save(const TMachine& M, const QString& Group, const QString& Title, const QString& Line,
              bool Replaces = false) {
        QVERIFY2(Activate(M.Window), qPrintable(M.Name + "'s window does not take the keyboard"));
        Retype(M, GroupField, Group);
        Retype(M, TitleField, Title);
        Retype(M, Editor, Line);
        Click(M, SaveButton);
        if (Replaces)
            QVERIFY2(Answer(QStringLiteral("Save a Jotling"), {"Return"}), "no replace prompt answered Yes");
    }
    // The title typed, then "Delete", answered Yes.
    void Delete(const TMachine& M, const QString& Title) {
        QVERIFY2(Activate(M.Window), qPrintable(M.Name + "'s window does not take the keyboard"));
        Retype(M, TitleField, Title);
        Click(M, DeleteButton);
        QVERIFY2(Answer(QStringLiteral("Delete a Jotling"), {"Return"}),
                 "no delete confirmation answered Yes");
    }

    void Launch(TMachine& M) {
        M.Program = std::make_unique<QProcess>();
        M.Program->setProcessEnvironment(M.Environment());
        M.Program->setProcessChannelMode(QProcess::ForwardedChannels);
        M.Program->start(M.Exe(), {});
        QVERIFY2(M.Program->waitForStarted(), qPrintable(M.Program->errorString()));
        const qint64 Pid = M.Program->processId();
        QVERIFY2(
            WaitUntil(
                [&] {
                    return !(M.Window = WindowsTitled(QStringLiteral("Zivevide 2"), Pid).value(0)).isEmpty();
                },
                WindowTimeoutMs),
            qPrintable("no window of " + M.Name));
    }
    void Exit(TMachine& M) {
        QVERIFY2(Activate(M.Window), qPrintable(M.Name + "'s window does not take the keyboard"));
        Click(M, ExitButton);
        QVERIFY2(M.Program->waitForFinished(WindowTimeoutMs), qPrintable(M.Name + " did not end after EXIT"));
        QCOMPARE(M.Program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(M.Program->exitCode(), 0);
    }

    static QString J(const char* Title, const char* Group, const char* Data) {
        return QStringLiteral("%1 [%2] %3")
            .arg(QLatin1String(Title), QLatin1String(Group), QLatin1String(Data));
    }
    static QStringList Sorted(QStringList L) {
        L.sort();
        return L;
    }

  private slots:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "no virtual display");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("syncthing")).isEmpty(),
                 "syncthing is missing (Debian package syncthing)");
        QVERIFY(m_root.isValid());
        m_windowManager = std::make_unique<TWindowManager>();
        QVERIFY2(m_windowManager->Ready(), "openbox did not come up");

        const std::vector<quint16> Ports = FreeLoopbackPorts(4);
        QCOMPARE(Ports.size(), std::size_t(4));
        m_a = std::make_unique<TMachine>(QStringLiteral("A"), m_root.filePath(QStringLiteral("a")), Ports[0],
                                         Ports[1]);
        m_b = std::make_unique<TMachine>(QStringLiteral("B"), m_root.filePath(QStringLiteral("b")), Ports[2],
                                         Ports[3]);
        for (TMachine* M : {m_a.get(), m_b.get()}) {
            const QString Error = M->Sync.Generate();
            QVERIFY2(Error.isEmpty(), qPrintable(Error));
            QVERIFY(QDir().mkpath(M->Root + QStringLiteral("/bin")));
            QVERIFY(QDir().mkpath(M->Root + QStringLiteral("/home")));
            QVERIFY(QDir().mkpath(M->Root + QStringLiteral("/runtime")));
            QVERIFY(QFile::setPermissions(M->Root + QStringLiteral("/runtime"),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QVERIFY(QFile::copy(QStringLiteral(ZV_EXECUTABLE), M->Exe()));
            QVERIFY(QFile::link(M->Store(), M->Root + QStringLiteral("/bin/zivevide.ini")));
        }
        for (auto [M, Peer] : {std::pair{m_a.get(), m_b.get()}, std::pair{m_b.get(), m_a.get()}}) {
            const QString Error = M->Sync.Configure(Peer->Sync);
            QVERIFY2(Error.isEmpty(), qPrintable(Error));
        }
    }

    void init() {
        if (m_broken) QSKIP("an earlier step failed");
    }

    void cleanup() {
        if (!QTest::currentTestFailed()) return;
        m_broken = true;
        const QString Artifacts = QStringLiteral(ZV_ARTIFACTS);
        QDir().mkpath(Artifacts);
        const QString Step = QString::fromLatin1(QTest::currentTestFunction());
        QGuiApplication::primaryScreen()->grabWindow(0).save(Artifacts + "/" + Step + "-FAILED.png");
        for (const TMachine* M : {m_a.get(), m_b.get()}) {
            QFile::remove(Artifacts + "/syncthing-" + M->Name + ".log");
            QFile::copy(M->Sync.Log(), Artifacts + "/syncthing-" + M->Name + ".log");
        }
        qInfo("A screenshot and the Syncthing logs are in %s", qPrintable(Artifacts));
    }

    void cleanupTestCase() {
        // The programs first: a program ended after its instance could still write a store nobody carries.
        for (TMachine* M : {m_a.get(), m_b.get()})
            if (M && M->Program && M->Program->state() != QProcess::NotRunning) {
                M->Program->terminate();
                if (!M->Program->waitForFinished(WindowTimeoutMs)) M->Program->kill();
            }
        m_a.reset();
        m_b.reset();
    }

    // The store file, made empty on A, arrives on B before either program starts; the instances are
    // connected to each other and nothing else.
    void instancesConnectAndShareTheEmptyStore() {
        QFile Empty(m_a->Store());
        QVERIFY(Empty.open(QIODevice::WriteOnly));
        Empty.close();
        QVERIFY(QFile::setPermissions(m_a->Store(), QFile::ReadOwner | QFile::WriteOwner));
        // A listens before B starts, so that B's first dial finds it.
        QVERIFY2(m_a->Sync.Start(), "Syncthing A did not answer");
        QVERIFY2(m_b->Sync.Start(), "Syncthing B did not answer");
        QVERIFY2(
            WaitUntil([&] { return m_a->Sync.ConnectedTo(m_b->Sync) && m_b->Sync.ConnectedTo(m_a->Sync); },
                      SyncTimeoutMs),
            "the instances did not connect");
        QVERIFY2(WaitUntil([&] { return InStep() && m_a->Sync.Idle() && m_b->Sync.Idle(); }, SyncTimeoutMs),
                 "the empty store did not arrive on B");
        QCOMPARE(m_b->StoreBytes(), QByteArray());
    }

    void bothProgramsStart() {
        Launch(*m_a);
        ZV_RETURN_IF_FAILED();
        Launch(*m_b);
        ZV_RETURN_IF_FAILED();
        QVERIFY(m_a->Window != m_b->Window);
    }

    void savedOnAArrivesOnB() {
        Save(*m_a, QStringLiteral("Camping"), QStringLiteral("Tent"), QStringLiteral("pack the tent"));
        ZV_RETURN_IF_FAILED();
        AwaitBothHold({J("Tent", "Camping", "\"pack the tent\"")});
    }

    // B, open all the while, saves another jotling; A's stays.
    void savedOnBArrivesOnA() {
        Save(*m_b, QStringLiteral("Travel"), QStringLiteral("Ferry"), QStringLiteral("book the ferry"));
        ZV_RETURN_IF_FAILED();
        AwaitBothHold(
            Sorted({J("Tent", "Camping", "\"pack the tent\""), J("Ferry", "Travel", "\"book the ferry\"")}));
    }

    void deleteAndReplaceOnBArriveOnA() {
        Delete(*m_b, QStringLiteral("Tent"));
        ZV_RETURN_IF_FAILED();
        AwaitBothHold({J("Ferry", "Travel", "\"book the ferry\"")});
        Save(*m_b, QStringLiteral("Travel"), QStringLiteral("Ferry"), QStringLiteral("ferry leaves at nine"),
             true);
        ZV_RETURN_IF_FAILED();
        AwaitBothHold({J("Ferry", "Travel", "\"ferry leaves at nine\"")});
    }

    // A's own last write held only its jotling: its next save must neither bring back what B deleted nor
    // undo what B replaced, whether its window has taken B's changes already or its write merges them.
    void nextSaveOnAKeepsBsChanges() {
        Save(*m_a, QStringLiteral("Camping"), QStringLiteral("Stove"), QStringLiteral("buy gas"));
        ZV_RETURN_IF_FAILED();
        AwaitBothHold(
            Sorted({J("Ferry", "Travel", "\"ferry leaves at nine\""), J("Stove", "Camping", "\"buy gas\"")}));
    }

    // Both instances paused, each side replaces the same jotling differently; resumed, Syncthing keeps the
    // store with one change and puts the other into a conflict copy beside it. The program merges that
    // copy in (the other change becomes a conflict jotling), moves it out of the synced folder, and both
    // machines end with the same store holding both changes.
    void changesOnBothSidesWhilePausedAreBothKept() {
        QVERIFY(m_a->Sync.Post("/rest/system/pause"));
        QVERIFY(m_b->Sync.Post("/rest/system/pause"));
        QVERIFY2(
            WaitUntil([&] { return !m_a->Sync.ConnectedTo(m_b->Sync) && !m_b->Sync.ConnectedTo(m_a->Sync); },
                      SyncTimeoutMs),
            "the instances stayed connected");
        const QString FromA = J("Ferry", "Travel", "\"ferry from pier A\"");
        const QString FromB = J("Ferry", "Travel", "\"ferry from pier B\"");
        const QString Stove = J("Stove", "Camping", "\"buy gas\"");
        Save(*m_a, QStringLiteral("Travel"), QStringLiteral("Ferry"), QStringLiteral("ferry from pier A"),
             true);
        ZV_RETURN_IF_FAILED();
        AwaitOwnStoreHolds(*m_a, FromA);
        ZV_RETURN_IF_FAILED();
        Save(*m_b, QStringLiteral("Travel"), QStringLiteral("Ferry"), QStringLiteral("ferry from pier B"),
             true);
        ZV_RETURN_IF_FAILED();
        AwaitOwnStoreHolds(*m_b, FromB);
        ZV_RETURN_IF_FAILED();
        QCOMPARE(JotlingsOf(m_a->StoreBytes()), Sorted({FromA, Stove}));
        QCOMPARE(JotlingsOf(m_b->StoreBytes()), Sorted({FromB, Stove}));

        QVERIFY(m_a->Sync.Post("/rest/system/resume"));
        QVERIFY(m_b->Sync.Post("/rest/system/resume"));
        // A resumed instance dials its peer again in its own time: up to about 20 s here.
        QVERIFY2(
            WaitUntil([&] { return m_a->Sync.ConnectedTo(m_b->Sync) && m_b->Sync.ConnectedTo(m_a->Sync); },
                      2 * SyncTimeoutMs),
            "the instances did not connect again");
        const bool Settled = WaitUntil(
            [&] {
                const QByteArray Store = m_a->StoreBytes();
                return InStep() && m_a->ConflictCopies().isEmpty() && m_b->ConflictCopies().isEmpty() &&
                       Store.contains("ferry from pier A") && Store.contains("ferry from pier B");
            },
            SyncTimeoutMs);
        QVERIFY2(Settled,
                 qPrintable(QStringLiteral("A: %1 %2\nB: %3 %4")
                                .arg(Printable(m_a->StoreBytes()), m_a->ConflictCopies().join(u' '),
                                     Printable(m_b->StoreBytes()), m_b->ConflictCopies().join(u' '))));
        QVERIFY2(m_a->StoreBytes().contains("\r\n[Ferry (conflict "), m_a->StoreBytes().constData());
        QVERIFY(JotlingsOf(m_a->StoreBytes()).contains(Stove));
        // The copy went to the data folder of the machine that took it in, not away.
        QStringList Kept;
        for (const TMachine* M : {m_a.get(), m_b.get()})
            Kept += QDir(M->Root + QStringLiteral("/home/.local/share/zivevide/merged"))
                        .entryList({QStringLiteral("zivevide.sync-conflict-*")}, QDir::Files);
        QVERIFY2(!Kept.isEmpty(), "no conflict copy was kept");
    }

    // EXIT on each side in turn writes the store once more; afterwards both stores still hold both
    // versions of the conflict.
    void exitOnBothSidesLosesNothing() {
        Exit(*m_a);
        ZV_RETURN_IF_FAILED();
        QVERIFY2(WaitUntil([&] { return InStep(); }, SyncTimeoutMs), "A's last write did not arrive on B");
        Exit(*m_b);
        ZV_RETURN_IF_FAILED();
        QVERIFY2(WaitUntil([&] { return InStep(); }, SyncTimeoutMs), "B's last write did not arrive on A");
        for (const TMachine* M : {m_a.get(), m_b.get()}) {
            const QByteArray Store = M->StoreBytes();
            QVERIFY2(Store.contains("ferry from pier A") && Store.contains("ferry from pier B") &&
                         Store.contains("buy gas"),
                     qPrintable(M->Name + ": " + Printable(Store)));
        }
    }
};

int main(int argc, char** argv) {
    RunUnderXvfb(argc, argv);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QGuiApplication App(argc, argv);
    TestE2eSync Test;
    const int Result = QTest::qExec(&Test, argc, argv);
    curl_global_cleanup();
    return Result;
}

#include "tst_e2e_sync.moc"
