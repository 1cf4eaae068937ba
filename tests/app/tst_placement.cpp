// The window placement on a real X display run by a real window manager (a virtual display and openbox,
// both started here): the Qt placement service on a plain window, the main window closed and started
// again on hives in a folder of the test's, and the real executable on its configuration folder.
#include "app/unit2.h"
#include "platform/posix/FileHiveStore.h"
#include "platform/qt/QtWindowPlacement.h"
#include "registry/Registry.h"
#include "tests/fakes/FakeServices.h"
#include "tests/support/HiveText.h"
#include "tests/support/PlacementFixture.h"
#include "tests/support/Programs.h"
#include "tests/support/UnderXvfb.h"
#include "tests/support/WindowPoints.h"
#include "tests/support/WindowTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <optional>
#include <unistd.h>

namespace Platform {
char* toString(const RECT& R) {
    return QTest::toString(
        QStringLiteral("{%1, %2, %3, %4}").arg(R.left).arg(R.top).arg(R.right).arg(R.bottom));
}
char* toString(const POINT& P) {
    return QTest::toString(QStringLiteral("{%1, %2}").arg(P.x).arg(P.y));
}
} // namespace Platform

namespace {

using Platform::HKEY_LOCAL_MACHINE;
using Platform::RECT;
using Platform::SW_SHOWMAXIMIZED;
using Platform::SW_SHOWMINIMIZED;
using Platform::SW_SHOWNORMAL;
using Platform::WINDOWPLACEMENT;
using Platform::WindowPlacementSize;

RECT RectOf(const QRect& R) {
    return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()};
}

QByteArray RecordBytes(const WINDOWPLACEMENT& P) {
    const Platform::TWindowPlacementBytes B = Platform::EncodeWindowPlacement(P);
    return QByteArray(reinterpret_cast<const char*>(B.data()), static_cast<qsizetype>(B.size()));
}

// The stored placement of the main window in the hives Hives keeps.
std::optional<WINDOWPLACEMENT> StoredIn(Platform::THiveStore& Hives) {
    Platform::TRegistry Reg(Hives);
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    Platform::TWindowPlacementBytes Bytes{};
    if (!Reg.OpenKey("\\Software\\QXV\\Place\\Zivevide 2", false)) return std::nullopt;
    if (Reg.ReadBinaryData("Placement", Bytes.data(), static_cast<int>(Bytes.size())) != 44)
        return std::nullopt;
    return Platform::DecodeWindowPlacement(Bytes);
}

// The main window on a store file in a folder of its own, with the real hives (in that folder) and the
// real placement service; the other services are fakes. It can be closed and started again.
struct TFixture : TPlacementFixture {
    // Starts the program's window; a window that opens minimised is not waited for.
    void Start() {
        TPlace::SharedPlacement() = {}; // a new program
        Services.Files.DataFolder = Dir.filePath(QStringLiteral("data")).toStdString();
        Services.Files.Private = Dir.filePath(QStringLiteral("private")).toStdString();
        Form = std::make_unique<TForm1>(Exe().toStdString(), Services.Bundle());
        Form->show();
        if (!Form->isMinimized()) QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    }
    void Close() {
        Form->close();
        QVERIFY(!Form->isVisible());
        Form.reset();
    }
    void Store(const QByteArray& Value) {
        QVERIFY(Hives.Save(HKEY_LOCAL_MACHINE, PlaceHive(HexValue("Placement", Value)).toStdString()).Ok);
    }
    std::optional<WINDOWPLACEMENT> Stored() { return StoredIn(Hives); }
};

} // namespace

class TestPlacement : public TWindowTestOf<TFixture> {
    Q_OBJECT

  private:
    std::unique_ptr<TWindowManager> m_windowManager;

  private slots:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "no virtual display");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_windowManager = std::make_unique<TWindowManager>();
        QVERIFY(m_windowManager->Ready());
    }

    void cleanupTestCase() { m_windowManager.reset(); }

    void placementOfAQtWindow_data() {
        QTest::addColumn<bool>("Shown");
        QTest::addColumn<quint32>("ShowCmd");
        QTest::addColumn<quint32>("Flags");
        QTest::newRow("normal, shown") << true << SW_SHOWNORMAL << 0u;
        QTest::newRow("maximised, shown") << true << SW_SHOWMAXIMIZED << 0u;
        QTest::newRow("minimised, shown") << true << SW_SHOWMINIMIZED << 0u;
        QTest::newRow("minimised, back to maximised")
            << true << SW_SHOWMINIMIZED << quint32(Platform::WPF_RESTORETOMAXIMIZED);
        QTest::newRow("normal, hidden") << false << SW_SHOWNORMAL << 0u;
        QTest::newRow("maximised, hidden") << false << SW_SHOWMAXIMIZED << 0u;
        QTest::newRow("minimised, hidden") << false << SW_SHOWMINIMIZED << 0u;
    }

    // A placement applied to a window is what the window reports afterwards; a hidden window takes it
    // when it is shown.
    void placementOfAQtWindow() {
        QFETCH(bool, Shown);
        QFETCH(quint32, ShowCmd);
        QFETCH(quint32, Flags);
        QWidget Window;
        auto* Layout = new QVBoxLayout(&Window);
        Layout->addWidget(new QWidget);
        Window.setGeometry(100, 90, 500, 400);
        Platform::TQtWindowPlacement Placement(Window);
        if (Shown) {
            Window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&Window));
        }
        const QRect Normal(250, 180, 640, 480);
        WINDOWPLACEMENT Wanted{WindowPlacementSize, Flags, ShowCmd, {-1, -1}, {-1, -1}, RectOf(Normal)};
        QVERIFY(Placement.SetWindowPlacement(Wanted));
        QCOMPARE(Placement.IsWindowVisible(), Shown);
        if (!Shown) {
            Window.show();
            QTRY_VERIFY(Window.isVisible());
        }
        QTRY_COMPARE(bool(Window.windowState() & Qt::WindowMinimized), ShowCmd == SW_SHOWMINIMIZED);
        // A minimised window that comes back maximised keeps both states.
        QTRY_COMPARE(Window.isMaximized(), ShowCmd == SW_SHOWMAXIMIZED || Flags != 0);
        if (ShowCmd == SW_SHOWMAXIMIZED) QTRY_VERIFY(Window.width() > Normal.width());
        if (ShowCmd == SW_SHOWNORMAL) QTRY_COMPARE(Window.geometry(), Normal);
        QVERIFY(Placement.IsWindowVisible());

        WINDOWPLACEMENT Got{};
        QVERIFY(!Placement.GetWindowPlacement(Got)); // the length is not set
        Got.length = WindowPlacementSize;
        QVERIFY(Placement.GetWindowPlacement(Got));
        QCOMPARE(Got.showCmd, ShowCmd);
        QCOMPARE(Got.flags, Flags);
        QCOMPARE(Got.rcNormalPosition, RectOf(Normal));
        QCOMPARE(Got.ptMinPosition, (Platform::POINT{-1, -1}));
        if (ShowCmd == SW_SHOWMAXIMIZED)
            QVERIFY(Got.ptMaxPosition != (Platform::POINT{-1, -1}));
        else
            QCOMPARE(Got.ptMaxPosition, (Platform::POINT{-1, -1}));

        // A window brought back from minimised or maximised returns to the normal rectangle.
        Window.setWindowState(Qt::WindowNoState);
        Window.showNormal();
        QTRY_COMPARE(Window.windowState(), Qt::WindowNoState);
        QTRY_COMPARE(Window.geometry(), Normal);

        Wanted.length = 40;
        QVERIFY(!Placement.SetWindowPlacement(Wanted));
        QCOMPARE(Window.geometry(), Normal);
    }

    // A rectangle is moved onto the screen it overlaps most (the first when none) and cut to its size.
    void ontoScreens_data() {
        QTest::addColumn<QRect>("Wanted");
        QTest::addColumn<QRect>("Placed");
        // Two screens side by side, their available areas.
        QTest::newRow("inside the second") << QRect(1500, 100, 400, 300) << QRect(1500, 100, 400, 300);
        QTest::newRow("mostly on the second") << QRect(1200, 100, 400, 300) << QRect(1280, 100, 400, 300);
        QTest::newRow("far right") << QRect(100000, 100, 640, 480) << QRect(640, 100, 640, 480);
        QTest::newRow("far left") << QRect(-50000, -50000, 640, 480) << QRect(0, 0, 640, 480);
        QTest::newRow("enormous") << QRect(0, 0, 100000, 100000) << QRect(0, 0, 1280, 994);
        QTest::newRow("below the second") << QRect(1300, 900, 400, 300) << QRect(1300, 668, 400, 300);
    }
    void ontoScreens() {
        QFETCH(QRect, Wanted);
        QFETCH(QRect, Placed);
        QCOMPARE(Platform::OntoScreens(Wanted, {QRect(0, 0, 1280, 994), QRect(1280, 0, 1024, 968)}), Placed);
        QCOMPARE(Platform::OntoScreens(Wanted, {}), Wanted);
    }

    // A placement stored far off the screen or larger than it puts the window on the screen, no larger
    // than its available area.
    void placementOffTheScreenComesOnIt_data() {
        QTest::addColumn<QRect>("Stored");
        QTest::newRow("far right") << QRect(100000, 100, 640, 480);
        QTest::newRow("far left and up") << QRect(-50000, -50000, 640, 480);
        QTest::newRow("enormous") << QRect(0, 0, 100000, 100000);
    }
    void placementOffTheScreenComesOnIt() {
        QFETCH(QRect, Stored);
        QWidget Window;
        Window.setGeometry(100, 90, 500, 400);
        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
        Platform::TQtWindowPlacement Placement(Window);
        QVERIFY(Placement.SetWindowPlacement(
            {WindowPlacementSize, 0, SW_SHOWNORMAL, {-1, -1}, {-1, -1}, RectOf(Stored)}));
        const QRect Available = Window.screen()->availableGeometry();
        QTRY_VERIFY2(Available.contains(Window.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                           .arg(Window.x())
                                                                           .arg(Window.y())
                                                                           .arg(Window.width())
                                                                           .arg(Window.height())));
    }

    // Minimised from maximised, the window reports the rectangle it had before it was maximised and
    // that it comes back maximised; applied to a new window, that placement gives the same states.
    void minimisedFromMaximised() {
        QWidget Window;
        auto* Layout = new QVBoxLayout(&Window);
        Layout->addWidget(new QWidget);
        Platform::TQtWindowPlacement Placement(Window);
        const QRect Normal(260, 170, 600, 450);
        Window.setGeometry(Normal);
        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
        QTRY_COMPARE(Window.geometry(), Normal);
        Window.showMaximized();
        QTRY_VERIFY(Window.isMaximized() && Window.width() > Normal.width());
        Window.showMinimized();
        QTRY_VERIFY(Window.isMinimized());

        WINDOWPLACEMENT Got{};
        Got.length = WindowPlacementSize;
        QVERIFY(Placement.GetWindowPlacement(Got));
        QCOMPARE(Got.showCmd, SW_SHOWMINIMIZED);
        QCOMPARE(Got.flags, quint32(Platform::WPF_RESTORETOMAXIMIZED));
        QCOMPARE(Got.rcNormalPosition, RectOf(Normal));

        QWidget Next;
        Next.setLayout(new QVBoxLayout);
        Platform::TQtWindowPlacement NextPlacement(Next);
        QVERIFY(NextPlacement.SetWindowPlacement(Got));
        Next.show();
        QTRY_VERIFY(Next.isMinimized());
        Next.setWindowState(Next.windowState() & ~Qt::WindowMinimized);
        QTRY_VERIFY(Next.isMaximized() && !Next.isMinimized());
        Next.showNormal();
        QTRY_COMPARE(Next.geometry(), Normal);
    }

    // The main window closed maximised opens maximised, and coming back from maximised it takes the
    // rectangle it had before it was maximised.
    void closedMaximisedStartsMaximised() {
        TFixture& F = Fresh();
        F.Start();
        const QRect Normal(300, 200, 900, 600);
        F.Form->setGeometry(Normal);
        QTRY_COMPARE(F.Form->geometry(), Normal);
        F.Form->showMaximized();
        QTRY_VERIFY(F.Form->isMaximized() && F.Form->width() > Normal.width());
        F.Close();
        std::optional<WINDOWPLACEMENT> Stored = F.Stored();
        QVERIFY(Stored);
        QCOMPARE(Stored->showCmd, SW_SHOWMAXIMIZED);
        QCOMPARE(Stored->rcNormalPosition, RectOf(Normal));

        F.Start();
        QTRY_VERIFY(F.Form->isMaximized() && F.Form->width() > Normal.width());
        F.Form->showNormal();
        QTRY_COMPARE(F.Form->geometry(), Normal);
    }

    // Closed while hidden (in the tray), the window is stored minimised and opens minimised, coming back
    // where it was.
    void closedHiddenStartsMinimised() {
        TFixture& F = Fresh();
        F.Start();
        const QRect Place = F.Form->geometry();
        F.Form->hide();
        F.Close();
        std::optional<WINDOWPLACEMENT> Stored = F.Stored();
        QVERIFY(Stored);
        QCOMPARE(Stored->showCmd, SW_SHOWMINIMIZED);
        QCOMPARE(Stored->rcNormalPosition, RectOf(Place));

        F.Start();
        QTRY_VERIFY(F.Form->isMinimized());
        F.Form->showNormal();
        QTRY_COMPARE(F.Form->geometry(), Place);
    }

    // A value of 20 bytes lays its fields over a record of zeros: maximised, with an empty normal
    // rectangle, which gives the window its least size at the corner of the screen.
    void shortValueAppliedOverZeros() {
        TFixture& F = Fresh();
        F.Store(QByteArray::fromHex("2c000000"
                                    "00000000"
                                    "03000000"
                                    "00000000"
                                    "00000000"));
        F.Start();
        QTRY_VERIFY(F.Form->isMaximized() && F.Form->width() > 872);
        F.Form->showNormal();
        QTRY_COMPARE(F.Form->geometry(), QRect(QPoint(0, 0), F.Form->minimumSize()));
    }

    void savePlaceOnARealDisplay_data() {
        QTest::addColumn<int>("Clicks");
        QTest::addColumn<bool>("Saved");
        QTest::newRow("never touched") << 0 << true;
        QTest::newRow("clicked once") << 1 << true;
        QTest::newRow("clicked twice") << 2 << false;
    }

    // The window opens where it was stored; moved and closed, it stores its new place unless "Save
    // place" was clicked twice, which leaves the earlier place stored.
    void savePlaceOnARealDisplay() {
        QFETCH(int, Clicks);
        QFETCH(bool, Saved);
        TFixture& F = Fresh();
        const QRect Earlier(120, 110, 880, 560), Later(340, 260, 900, 600);
        F.Store(RecordBytes({WindowPlacementSize, 0, SW_SHOWNORMAL, {-1, -1}, {-1, -1}, RectOf(Earlier)}));
        F.Start();
        QTRY_COMPARE(F.Form->geometry(), Earlier);
        auto* Box = F.Form->findChild<QCheckBox*>(QStringLiteral("CheckBox3"));
        for (int I = 0; I < Clicks; ++I)
            QTest::mouseClick(Box, Qt::LeftButton);
        QCOMPARE(Box->isChecked(), Clicks % 2 == 1);
        F.Form->setGeometry(Later);
        QTRY_COMPARE(F.Form->geometry(), Later);
        F.Close();
        std::optional<WINDOWPLACEMENT> Stored = F.Stored();
        QVERIFY(Stored);
        QCOMPARE(Stored->rcNormalPosition, RectOf(Saved ? Later : Earlier));
    }

    // The program itself keeps the placement in the machine hive of its configuration folder: started
    // on a stored maximised placement it opens maximised, and "EXIT" stores the same placement again.
    void realExecutableKeepsItsPlacement() {
        QTemporaryDir Dir;
        const QString Exe = Dir.filePath(QStringLiteral("zivevide"));
        QVERIFY(QFile::copy(QStringLiteral(ZV_EXECUTABLE), Exe));
        const QString Config = Dir.filePath(QStringLiteral("config"));
        Platform::TPosixFiles Files;
        Platform::TFileHiveStore Hives(Files, (Config + QStringLiteral("/zivevide")).toStdString());
        const QRect Normal(150, 120, 900, 600);
        const WINDOWPLACEMENT Placement{WindowPlacementSize, 0, SW_SHOWMAXIMIZED, {-1, -1}, {-1, -1},
                                        RectOf(Normal)};
        const QByteArray Hive = PlaceHive(HexValue("Placement", RecordBytes(Placement)));
        QVERIFY(Hives.Save(HKEY_LOCAL_MACHINE, Hive.toStdString()).Ok);

        QProcess Program;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Config);
        Program.setProcessEnvironment(Env);
        Program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Program.start(Exe, {});
        QVERIFY(Program.waitForStarted());
        const QString Window = AwaitWindows(QStringLiteral("^Zivevide 2$")).value(0);
        QVERIFY(!Window.isEmpty());
        QTRY_VERIFY(Run(QStringLiteral("xprop"), {"-id", Window, "_NET_WM_STATE"})
                        .contains("_NET_WM_STATE_MAXIMIZED_HORZ"));
        const QPoint Exit = WindowPoint::ExitButton;
        Xdotool({"mousemove", "--window", Window, QString::number(Exit.x()), QString::number(Exit.y())});
        Xdotool({"click", "1"});
        QVERIFY(Program.waitForFinished(10000));
        QCOMPARE(Program.exitCode(), 0);

        std::optional<WINDOWPLACEMENT> Stored = StoredIn(Hives);
        QVERIFY(Stored);
        QCOMPARE(Stored->showCmd, SW_SHOWMAXIMIZED);
        QCOMPARE(Stored->rcNormalPosition, RectOf(Normal));
        QVERIFY(!QFile::exists(Config + QStringLiteral("/zivevide/user.reg"))); // no font was chosen
    }
};

int main(int argc, char** argv) {
    RunUnderXvfb(argc, argv);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication App(argc, argv);
    TestPlacement Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_placement.moc"
