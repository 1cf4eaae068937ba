// Zivevide 2 as a user lives with it, on a virtual X display with a window manager (both started here):
// installed into a temporary prefix, started three times on a home folder of its own, and worked only
// with real mouse and keyboard events through xdotool, its controls found at their designed places.
// What it did is read from the files it writes (the store beside the executable, the user's registry
// hive), from the captions of the windows it opens and from the clipboard; a screenshot of each step is
// kept for a person to look at. The steps build on each other and run in order; after a failed step the
// rest are skipped.
#include "tests/support/Programs.h"
#include "tests/support/ReferenceCipher.h"
#include "tests/support/StoreText.h"
#include "tests/support/UnderXvfb.h"
#include "tests/support/WindowPoints.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

using namespace WindowPoint;

constexpr int WindowTimeoutMs = 10000;
constexpr int FileTimeoutMs = 5000;

const QByteArray Passphrase = "tulip7";
const QStringList FirstLines = {"sift the flour", "add milk and eggs", "bake"};
const QByteArray CapturedText = "Call Anna at noon\nbring the key";
const QString BoldFamily = QStringLiteral("Liberation Sans"); // Debian's Arial, fonts-liberation2

const QByteArray FirstData = "\"sift the flour\",\"add milk and eggs\",bake";
const QByteArray SecondJotling = Jotling("Post office", "\"send the parcel\"", "Errands");
const QByteArray CaptureData = "\"Call Anna at noon\",\"bring the key\"";

// A jotling opened from the list fills the editor line by line, each line followed by a break, the last
// one too: Encrypt takes that whole text, with CR LF breaks.
const QByteArray FirstEncrypted =
    EncryptedNote(Passphrase, FirstLines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");

QString Printable(const QByteArray& Bytes) {
    return QString::fromUtf8(Bytes)
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\n', QStringLiteral("\\n"));
}

QByteArray ReadAll(const QString& Path) {
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
}

// Leaves the test function when a helper it called has failed.
#define ZV_RETURN_IF_FAILED()                                                                                \
    do {                                                                                                     \
        if (QTest::currentTestFailed()) return;                                                              \
    } while (false)

// Polls Done until it holds or the time is up.
bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs = FileTimeoutMs) {
    QDeadlineTimer Deadline(TimeoutMs);
    while (!Done()) {
        if (Deadline.hasExpired()) return false;
        QTest::qWait(25);
    }
    return true;
}

// The dark pixels of an image: a caption drawn in a bold face has clearly more of them.
int Ink(const QImage& Image) {
    int Count = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if (qGray(Image.pixel(X, Y)) < 180) ++Count;
    return Count;
}

// The bytes of a binary value in a REGEDIT4 hive text, its continuation lines joined.
std::optional<QByteArray> HiveBinary(const QByteArray& Hive, const QByteArray& Name) {
    const QByteArray Start = "\"" + Name + "\"=hex:";
    qsizetype At = Hive.indexOf(Start);
    if (At < 0) return std::nullopt;
    At += Start.size();
    QByteArray Digits;
    for (const QByteArray& Line : Hive.mid(At).split('\n')) {
        const QByteArray Part = Line.trimmed();
        Digits += Part.endsWith('\\') ? Part.chopped(1) : Part;
        if (!Part.endsWith('\\')) break;
    }
    QByteArray Bytes;
    for (const QByteArray& Hex : Digits.split(',')) {
        bool Ok = false;
        const int Byte = Hex.toInt(&Ok, 16);
        if (!Ok || Byte < 0 || Byte > 255) return std::nullopt;
        Bytes += static_cast<char>(Byte);
    }
    return Bytes;
}

qint32 Int32At(const QByteArray& Bytes, int At) {
    quint32 V = 0;
    for (int I = 3; I >= 0; --I)
        V = V << 8 | static_cast<quint8>(Bytes[At + I]);
    return static_cast<qint32>(V);
}

} // namespace

class TestDesktopE2e : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_root;
    QString m_prefix, m_home, m_artifacts;
    QProcess m_windowManager;
    std::unique_ptr<QProcess> m_program;
    std::unique_ptr<QProcess> m_clipboardOwner;
    QString m_window;                // the main window of the running program
    QString m_captureTitle;          // the title the clipboard capture got
    QImage m_designedNew, m_boldNew; // the face of "New" at the first and at the last start
    int m_shots = 0;
    bool m_broken = false;

    QString Exe() const { return m_prefix + QStringLiteral("/bin/zivevide"); }
    QString Store() const { return m_prefix + QStringLiteral("/bin/zivevide.ini"); }
    QString UserHive() const { return m_home + QStringLiteral("/.config/zivevide/user.reg"); }
    QByteArray StoreBytes() const { return ReadAll(Store()); }

    // The home folder of the test's own: the program, the window manager and xclip see only it.
    QProcessEnvironment Environment() const {
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("HOME"), m_home);
        Env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/.config"));
        Env.insert(QStringLiteral("XDG_DATA_HOME"), m_home + QStringLiteral("/.local/share"));
        Env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home + QStringLiteral("/.cache"));
        Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.filePath(QStringLiteral("runtime")));
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        Env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        Env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return Env;
    }

    // A screenshot of the whole display, kept under the build tree.
    void Shot(const QString& Name) {
        const QString File =
            QStringLiteral("%1/%2-%3.png").arg(m_artifacts).arg(++m_shots, 2, 10, QLatin1Char('0')).arg(Name);
        QGuiApplication::primaryScreen()->grabWindow(0).save(File);
    }
    // The face of the "New" button once it is drawn: a light face with a caption on it (a window not yet
    // drawn is black there). Null when it was not drawn in time.
    QImage GrabFaceOfNew() const {
        QImage Face;
        const bool Drawn = WaitUntil([&] {
            Face = QGuiApplication::primaryScreen()
                       ->grabWindow(m_window.toULongLong())
                       .toImage()
                       .copy(NewButtonFace);
            const int Dark = Ink(Face);
            return Dark >= 20 && Dark * 3 < Face.width() * Face.height();
        });
        return Drawn ? Face : QImage();
    }

    // The visible windows with exactly this caption.
    static QStringList WindowsTitled(const QString& Caption) {
        return Xdotool({"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(Caption) + "$"})
            .split(u'\n', Qt::SkipEmptyParts);
    }
    // Waits for a window with this caption other than Old, and for the window manager to give it the
    // keyboard. Empty when none came.
    static QString AwaitWindow(const QString& Caption, const QString& Old = QString()) {
        QString Found;
        WaitUntil(
            [&] {
                for (const QString& Id : WindowsTitled(Caption))
                    if (Id != Old) Found = Id;
                return !Found.isEmpty();
            },
            WindowTimeoutMs);
        if (Found.isEmpty()) return Found;
        if (!WaitUntil([&] { return Xdotool({"getactivewindow"}) == Found; }, 2000)) {
            Xdotool({"windowactivate", "--sync", Found});
            if (!WaitUntil([&] { return Xdotool({"getactivewindow"}) == Found; }, 3000)) return QString();
        }
        return Found;
    }
    static bool AwaitGone(const QString& Id, const QString& Caption) {
        return WaitUntil([&] { return !WindowsTitled(Caption).contains(Id); }, WindowTimeoutMs);
    }
    // Answers the modal window titled Caption with Keys; false when it did not come or did not go.
    static bool Answer(const QString& Caption, const QStringList& Keys) {
        const QString Id = AwaitWindow(Caption);
        if (Id.isEmpty()) return false;
        Xdotool(QStringList{"key", "--delay", "30"} + Keys);
        return AwaitGone(Id, Caption);
    }

    void Click(QPoint At) {
        Xdotool({"mousemove", "--sync", "--window", m_window, QString::number(At.x()),
                 QString::number(At.y()), "click", "1"});
    }
    static void Type(const QString& Text) { Xdotool({"type", "--delay", "12", Text}); }
    static void Keys(const QStringList& Names) { Xdotool(QStringList{"key", "--delay", "30"} + Names); }
    // Clicks into a field and replaces its text by typing.
    void Retype(QPoint Field, const QString& Text) {
        Click(Field);
        Keys({"ctrl+a"});
        Type(Text);
    }

    bool StoreBecomes(const QByteArray& Expected) {
        return WaitUntil([&] { return StoreBytes() == Expected; });
    }
    QByteArray Clipboard() const {
        return Run(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"}, {}, 3000);
    }
    // "Copy" and what the clipboard then holds, as another program reads it.
    bool CopyGives(const QByteArray& Expected, QByteArray& Seen) {
        Click(CopyButton);
        return WaitUntil([&] { return (Seen = Clipboard()) == Expected; });
    }

    // Starts the installed program and waits for its window.
    void Start() {
        m_program = std::make_unique<QProcess>();
        m_program->setProcessEnvironment(Environment());
        m_program->setProcessChannelMode(QProcess::ForwardedChannels);
        m_program->start(Exe(), {});
        QVERIFY2(m_program->waitForStarted(), qPrintable(m_program->errorString()));
        m_window = AwaitWindow(QStringLiteral("Zivevide 2"));
        QVERIFY2(!m_window.isEmpty(), "no window titled \"Zivevide 2\"");
        Xdotool(
            {"mousemove", "--window", m_window, QString::number(Editor.x()), QString::number(Editor.y())});
    }
    // "EXIT", and the program ends well.
    void Exit() {
        Click(ExitButton);
        QVERIFY2(m_program->waitForFinished(WindowTimeoutMs), "the program did not end after EXIT");
        QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program->exitCode(), 0);
        m_window.clear();
    }

  private slots:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "no virtual display");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(m_root.isValid());
        // The published RC4 test vector: the checker itself is right.
        QCOMPARE(Rc4("Key", "Plaintext").toHex(), QByteArray("bbf316e8d940af0ad3"));

        m_prefix = m_root.filePath(QStringLiteral("prefix"));
        m_home = m_root.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(m_home));
        QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("runtime"))));
        QVERIFY(QFile::setPermissions(m_root.filePath(QStringLiteral("runtime")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_artifacts = QStringLiteral(ZV_ARTIFACTS);
        QDir(m_artifacts).removeRecursively();
        QVERIFY(QDir().mkpath(m_artifacts));

        // Openbox runs its start-up command once it manages windows: that command marks it ready.
        const QString Ready = m_root.filePath(QStringLiteral("wm-ready"));
        m_windowManager.setProcessEnvironment(Environment());
        m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"),
                                                          QStringLiteral("--startup"), "touch " + Ready});
        QVERIFY2(m_windowManager.waitForStarted(), "openbox cannot be started");
        QVERIFY2(WaitUntil([&] { return QFile::exists(Ready); }, WindowTimeoutMs), "openbox did not come up");
    }

    void init() {
        if (m_broken) QSKIP("an earlier step failed");
    }

    void cleanup() {
        if (!QTest::currentTestFailed()) return;
        m_broken = true;
        Shot(QStringLiteral("%1-FAILED").arg(QString::fromLatin1(QTest::currentTestFunction())));
    }

    void cleanupTestCase() {
        for (QProcess* P : {m_program.get(), m_clipboardOwner.get()}) {
            if (P && P->state() != QProcess::NotRunning) {
                P->kill();
                P->waitForFinished();
            }
        }
        m_windowManager.terminate();
        if (!m_windowManager.waitForFinished(5000)) m_windowManager.kill();
        qInfo("Screenshots of the steps: %s", qPrintable(m_artifacts));
    }

    // The program, its desktop entry and its icon, installed into a prefix of the test's.
    void installsIntoATemporaryPrefix() {
        QProcess Install;
        Install.setProcessChannelMode(QProcess::MergedChannels);
        Install.start(QStringLiteral(ZV_CMAKE),
                      {"--install", QStringLiteral(ZV_BUILD_DIR), "--prefix", m_prefix});
        QVERIFY(Install.waitForFinished(60000));
        QVERIFY2(Install.exitStatus() == QProcess::NormalExit && Install.exitCode() == 0,
                 Install.readAll().constData());

        const QFileInfo Program(Exe());
        QVERIFY2(Program.isFile() && Program.isExecutable(), qPrintable(Exe()));
        QVERIFY(!QFile::exists(Store()));
        const QByteArray Entry =
            ReadAll(m_prefix + QStringLiteral("/share/applications/invalid.qxv.zivevide.desktop"));
        for (const char* Line : {"[Desktop Entry]", "Name=Zivevide 2", "Exec=zivevide", "Icon=zivevide"})
            QVERIFY2(Entry.split('\n').contains(Line), Line);
        const QByteArray Svg =
            ReadAll(m_prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/zivevide.svg"));
        QVERIFY2(Svg.contains("<svg"), "no scalable icon");
        const QImage Png(m_prefix + QStringLiteral("/share/icons/hicolor/48x48/apps/zivevide.png"));
        QCOMPARE(Png.size(), QSize(48, 48));
    }

    // The first start finds no store: it makes an empty one beside the executable, for its owner only.
    void firstStartCreatesAnEmptyStore() {
        Start();
        ZV_RETURN_IF_FAILED();
        QVERIFY2(WaitUntil([&] { return QFile::exists(Store()); }), "no store file beside the executable");
        QCOMPARE(StoreBytes(), QByteArray());
        QCOMPARE(QFileInfo(Store()).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        m_designedNew = GrabFaceOfNew(); // in the designed font
        QVERIFY2(!m_designedNew.isNull(), "the window was not drawn");
        Shot(QStringLiteral("first-start"));
    }

    // Group, title and three lines typed, then "Save": on disk when Save returns.
    void savesTheFirstJotling() {
        Click(GroupField);
        Type(QStringLiteral("Recipes"));
        Click(TitleField);
        Type(QStringLiteral("Pancakes"));
        Click(Editor);
        for (int I = 0; I < FirstLines.size(); ++I) {
            if (I) Keys({"Return"});
            Type(FirstLines[I]);
        }
        Shot(QStringLiteral("first-typed"));
        Click(SaveButton);
        const QByteArray Expected = Jotling("Pancakes", FirstData, "Recipes");
        QVERIFY2(StoreBecomes(Expected), qPrintable("store: " + Printable(StoreBytes())));
        Shot(QStringLiteral("first-saved"));
    }

    // "New" after saving a typed title still asks (the title counts as changed); No clears the fields.
    void newAsksAndClears() {
        Click(NewButton);
        const QString Prompt = AwaitWindow(QStringLiteral("New Jotling"));
        QVERIFY2(!Prompt.isEmpty(), "no \"New Jotling\" prompt");
        Shot(QStringLiteral("new-asks"));
        Keys({"Escape"}); // No
        QVERIFY2(AwaitGone(Prompt, QStringLiteral("New Jotling")), "the prompt stayed");
    }

    void savesASecondJotlingInAnotherGroup() {
        Retype(GroupField, QStringLiteral("Errands")); // the group field kept "Recipes"
        Click(TitleField);
        Type(QStringLiteral("Post office"));
        Click(Editor);
        Type(QStringLiteral("send the parcel"));
        Click(SaveButton);
        const QByteArray Expected = Jotling("Pancakes", FirstData, "Recipes") + SecondJotling;
        QVERIFY2(StoreBecomes(Expected), qPrintable("store: " + Printable(StoreBytes())));
        Shot(QStringLiteral("second-saved"));
    }

    // A word of the first jotling: the title list then holds only it; opened, "Copy" gives its lines.
    void searchFindsTheFirst() {
        Click(SearchButton);
        Click(SearchPhrase);
        Type(QStringLiteral("milk"));
        Click(StartSearch);
        Shot(QStringLiteral("search-found"));
        Click(FirstTitle);
        QByteArray Seen;
        QVERIFY2(CopyGives(FirstLines.join(u'\n').toUtf8() + "\n", Seen),
                 qPrintable("the opened jotling holds: " + Printable(Seen)));
    }

    // "Encrypt" asks for the passphrase twice; "Save" then replaces the jotling, asking first.
    void encryptsTheFirstAndSavesIt() {
        Click(EncryptButton);
        const QString Caption = QStringLiteral("Jotling Passphrase");
        const QString First = AwaitWindow(Caption);
        QVERIFY2(!First.isEmpty(), "no passphrase prompt");
        Type(QString::fromUtf8(Passphrase));
        Shot(QStringLiteral("encrypt-passphrase"));
        Keys({"Return"});
        const QString Again = AwaitWindow(Caption, First);
        QVERIFY2(!Again.isEmpty(), "no second passphrase prompt");
        Type(QString::fromUtf8(Passphrase));
        Keys({"Return"});
        QVERIFY2(AwaitGone(Again, Caption), "the second prompt stayed");
        Shot(QStringLiteral("encrypted"));

        Click(SaveButton);
        const QString Replace = AwaitWindow(QStringLiteral("Save a Jotling"));
        QVERIFY2(!Replace.isEmpty(), "no replace prompt");
        Keys({"Return"}); // Yes
        const QByteArray Expected = SecondJotling + Jotling("Pancakes", FirstEncrypted, "Recipes");
        QVERIFY2(StoreBecomes(Expected),
                 qPrintable("store: " + Printable(StoreBytes()) + "\nexpected: " + Printable(Expected)));
        Shot(QStringLiteral("encrypted-saved"));
    }

    // "Watch clipboard" and "Autosave" ticked: a text another program puts on the clipboard becomes a
    // jotling of the group "Autosaved", titled with the moment of the capture, on disk at once.
    void capturesTheClipboardOfAnotherProgram() {
        Click(WatchClipboard);
        Click(Autosave);
        const QDateTime Before = QDateTime::currentDateTime().addMSecs(-1000);
        m_clipboardOwner = std::make_unique<QProcess>();
        m_clipboardOwner->setProcessEnvironment(Environment());
        m_clipboardOwner->start(QStringLiteral("xclip"), {"-selection", "clipboard", "-quiet"});
        QVERIFY2(m_clipboardOwner->waitForStarted(), "xclip cannot be started");
        m_clipboardOwner->write(CapturedText);
        m_clipboardOwner->closeWriteChannel();

        const QByteArray Kept = SecondJotling + Jotling("Pancakes", FirstEncrypted, "Recipes");
        const QRegularExpression Capture(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(QString::fromUtf8(Kept)) + "\r\n\\[([^\\]\r\n]+)\\]\r\n" +
            QRegularExpression::escape(
                QString::fromUtf8("Data=" + CaptureData + "\r\nGroup=Autosaved\r\n"))));
        QRegularExpressionMatch Match;
        const bool Captured =
            WaitUntil([&] { return (Match = Capture.match(QString::fromUtf8(StoreBytes()))).hasMatch(); });
        const QDateTime After = QDateTime::currentDateTime();
        QVERIFY2(Captured, qPrintable("store: " + Printable(StoreBytes())));
        Shot(QStringLiteral("clipboard-captured"));

        // The title: the short date, a blank and the time to the second, of a moment of the capture.
        m_captureTitle = Match.captured(1);
        QStringList Moments;
        for (QDateTime T = Before; T <= After.addSecs(1); T = T.addSecs(1)) {
            const QTime Second(T.time().hour(), T.time().minute(), T.time().second());
            QString Title = QLocale::c().toString(T.date(), QLocale::ShortFormat);
            if (Second != QTime(0, 0)) Title += u' ' + Second.toString(QStringLiteral("HH:mm:ss"));
            Moments << Title;
        }
        QVERIFY2(Moments.contains(m_captureTitle),
                 qPrintable(m_captureTitle + " is none of " + Moments.join(QStringLiteral(", "))));
    }

    // "EXIT" writes the store once more (the same bytes) and keeps the placement, but no font yet.
    void exitWritesTheStore() {
        Exit();
        ZV_RETURN_IF_FAILED();
        m_clipboardOwner->kill();
        m_clipboardOwner->waitForFinished();
        const QByteArray Expected = SecondJotling + Jotling("Pancakes", FirstEncrypted, "Recipes") +
                                    Jotling(m_captureTitle.toUtf8(), CaptureData, "Autosaved");
        QCOMPARE(StoreBytes(), Expected);
        QVERIFY(QFile::exists(m_home + QStringLiteral("/.config/zivevide/system.reg")));
        QVERIFY(!QFile::exists(UserHive()));
        Shot(QStringLiteral("after-exit"));
    }

    // Started again: "ALL" lists the capture, then the first, then the second; the first opens still
    // encrypted.
    void secondStartListsAllWithTheFirstEncrypted() {
        const QByteArray Stored = StoreBytes();
        Start();
        ZV_RETURN_IF_FAILED();
        QCOMPARE(StoreBytes(), Stored);
        Click(AllBox);
        Shot(QStringLiteral("second-start-all-listed"));
        Click(FirstTitle); // the capture: its title begins with a digit
        Keys({"Down"});    // the first jotling
        QByteArray Seen;
        QVERIFY2(CopyGives(FirstEncrypted + "\n", Seen),
                 qPrintable("the second row holds: " + Printable(Seen)));
    }

    void decryptGivesTheThreeLines() {
        Click(DecryptButton);
        const QString Caption = QStringLiteral("Jotling Passphrase");
        const QString Prompt = AwaitWindow(Caption);
        QVERIFY2(!Prompt.isEmpty(), "no passphrase prompt");
        Type(QString::fromUtf8(Passphrase));
        Keys({"Return"});
        QVERIFY2(AwaitGone(Prompt, Caption), "the prompt stayed");
        Shot(QStringLiteral("decrypted"));
        QByteArray Seen;
        QVERIFY2(CopyGives(FirstLines.join(u'\n').toUtf8() + "\n", Seen),
                 qPrintable("decrypted: " + Printable(Seen)));
    }

    // Leaving the decrypted note asks to save it (No: the store keeps it encrypted); the last row is the
    // second jotling, which "Delete" removes after asking.
    void deletesTheSecond() {
        Click(FirstTitle);
        QVERIFY2(Answer(QStringLiteral("Diziravu"), {"alt+n"}), "no unsaved-changes prompt answered No");
        Keys({"End"});
        Shot(QStringLiteral("second-opened"));
        Click(DeleteButton);
        QVERIFY2(Answer(QStringLiteral("Delete a Jotling"), {"Return"}),
                 "no delete confirmation answered Yes");
        const QByteArray Expected = Jotling("Pancakes", FirstEncrypted, "Recipes") +
                                    Jotling(m_captureTitle.toUtf8(), CaptureData, "Autosaved");
        QVERIFY2(StoreBecomes(Expected), qPrintable("store: " + Printable(StoreBytes())));
        Shot(QStringLiteral("second-deleted"));
    }

    // The font dialog worked with the keyboard: the typeface typed into its list, the bold style picked
    // in the style list, Return. The user's hive then holds the 64-byte font record.
    void choosesABoldFont() {
        QVERIFY2(QFontDatabase::families().contains(BoldFamily),
                 "Liberation Sans is missing (fonts-liberation2)");
        const int Bold = static_cast<int>(QFontDatabase::styles(BoldFamily).indexOf(QStringLiteral("Bold")));
        QVERIFY2(Bold >= 0, qPrintable(QFontDatabase::styles(BoldFamily).join(u',')));

        Click(FontButton);
        const QString Dialog = AwaitWindow(QStringLiteral("Font"));
        QVERIFY2(!Dialog.isEmpty(), "no font dialog");
        Keys({"Home"}); // the typeface list has the keyboard; typing finds a typeface from its top
        Type(BoldFamily);
        Keys({"alt+y", "Home"});
        for (int I = 0; I < Bold; ++I)
            Keys({"Down"});
        Shot(QStringLiteral("font-dialog"));
        Keys({"Return"});
        QVERIFY2(AwaitGone(Dialog, QStringLiteral("Font")), "the font dialog stayed open after Return");

        std::optional<QByteArray> Record;
        QVERIFY2(WaitUntil([&] { return (Record = HiveBinary(ReadAll(UserHive()), "Font")).has_value(); }),
                 qPrintable("user hive: " + QString::fromUtf8(ReadAll(UserHive()))));
        QCOMPARE(Record->size(), 64);
        QCOMPARE(Record->left(4).toHex(), QByteArray("80808000")); // the designed grey
        QCOMPARE(Int32At(*Record, 4), -12);                        // 9 points at 96 dots per inch
        QCOMPARE(Int32At(*Record, 8), 0);
        QCOMPARE(Int32At(*Record, 12), 0);
        QCOMPARE(Int32At(*Record, 16), 0);
        QCOMPARE(Int32At(*Record, 20), 700); // bold
        QCOMPARE(Record->mid(24, 4).toHex(),
                 QByteArray("00000000")); // not italic, underlined, struck out; ANSI
        QCOMPARE(Record->mid(32).left(BoldFamily.size() + 1), BoldFamily.toLatin1() + '\0');
        QCOMPARE(QFileInfo(UserHive()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        Shot(QStringLiteral("bold-font"));
    }

    void exitKeepsTheStore() {
        const QByteArray Stored = StoreBytes();
        Exit();
        ZV_RETURN_IF_FAILED();
        QCOMPARE(StoreBytes(), Stored);
    }

    // The third start shows the bold font (the "New" button follows the window font), and leaves the
    // store as it was: the encrypted first jotling and the capture.
    void thirdStartUsesTheBoldFont() {
        const QByteArray Hive = ReadAll(UserHive());
        Start();
        ZV_RETURN_IF_FAILED();
        m_boldNew = GrabFaceOfNew();
        QVERIFY2(!m_boldNew.isNull(), "the window was not drawn");
        m_designedNew.save(m_artifacts + QStringLiteral("/new-button-designed.png"));
        m_boldNew.save(m_artifacts + QStringLiteral("/new-button-bold.png"));
        const QString Inks =
            QStringLiteral("dark pixels of the caption of \"New\": %1 in the designed font, %2 now")
                .arg(Ink(m_designedNew))
                .arg(Ink(m_boldNew));
        qInfo("%s", qPrintable(Inks));
        QVERIFY2(Ink(m_boldNew) * 4 > Ink(m_designedNew) * 5, qPrintable(Inks));
        Shot(QStringLiteral("third-start-bold"));
        Exit();
        ZV_RETURN_IF_FAILED();
        QCOMPARE(ReadAll(UserHive()), Hive);
        const QByteArray Expected = Jotling("Pancakes", FirstEncrypted, "Recipes") +
                                    Jotling(m_captureTitle.toUtf8(), CaptureData, "Autosaved");
        QCOMPARE(StoreBytes(), Expected);
    }
};

int main(int argc, char** argv) {
    RunUnderXvfb(argc, argv);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QGuiApplication App(argc, argv);
    TestDesktopE2e Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_desktop_e2e.moc"
