// The About box and "Check" on the window: the running version from the executable's version resource,
// and the update description fetched from a real HTTP server on 127.0.0.1 through the real download.
#include "app/unit2.h"
#include "components/VersionInfo.h"
#include "platform/posix/CurlUrlDownload.h"
#include "tests/fakes/FakeServices.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/WindowTest.h"
#include "version/FileVersionResources.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <optional>
#include <unistd.h>

namespace {

const QString Later = QStringLiteral("There is a later version available from\r\n");
const QString Unable = QStringLiteral("Unable to connect to web site");

QByteArray Updates(const QByteArray& Lines) {
    return "[zivevide2]\r\n" + Lines;
}

// A window whose executable has the given file version (none when empty), downloading through the
// real libcurl service with short timeouts.
struct TAboutFixture : TWindowFixture {
    Platform::TCurlUrlDownload Download{Platform::TCurlUrlDownload::TOptions{
        std::chrono::milliseconds(2000), std::chrono::milliseconds(1500), 5, 1 << 20}};

    // The window goes before the download it uses.
    ~TAboutFixture() override { Form.reset(); }
    void Start(const std::string& Version, const std::string& UpdateUrl) {
        if (!Version.empty())
            Services.VersionResources.SetText(Exe().toStdString(), "StringFileInfo\\080904E4\\FileVersion",
                                              Version);
        Services.RealUrlDownload = &Download;
        Services.UpdateUrl = UpdateUrl;
        TWindowFixture::Start();
    }
    void Check() { Click("Button1"); }
};

} // namespace

class TestAbout : public TWindowTestOf<TAboutFixture> {
    Q_OBJECT

  private slots:
    void aboutText_data() {
        QTest::addColumn<QString>("Version");
        QTest::newRow("running version") << "2.2.3.16";
        QTest::newRow("no version resource") << "";
    }
    void aboutText() {
        QFETCH(QString, Version);
        TAboutFixture& F = Fresh();
        F.Start(Version.toStdString(), "http://127.0.0.1:9/updates.ini");
        F.Services.Dialogs.ExpectInformation(
            QStringLiteral("Zivevide2 ver ") + Version + QStringLiteral("\r\n\r\n") +
            QStringLiteral(
                "Zivevide2 is a convenient desktop program to hold those scraps of information you "
                "know you will need sometime in the future.\r\n\r\n") +
            QStringLiteral(
                "LEGAL DISCLAMER\r\nThis software is provided as is, without any warranty, express or "
                "implied, including the implied warranties of merchantability and fitness for a "
                "particular purpose; you hold the author harmless from all claims arising from its "
                "use.\r\n\r\n") +
            QStringLiteral("If you do not agree with these terms, do not use this program.\r\n\r\n") +
            QStringLiteral("Written by the Zivevide 2 developers."));
        QTest::mouseClick(F.Get<QLabel>("Image2"), Qt::LeftButton);
    }

    void check_data() {
        QTest::addColumn<QByteArray>("Status");
        QTest::addColumn<QByteArray>("Body");
        QTest::addColumn<QString>("Message");
        QTest::newRow("same version")
            << QByteArray("200 OK") << Updates("latest_version=2.2.3.16\r\nlatest_file=download page\r\n")
            << "You have the latest version";
        QTest::newRow("later version")
            << QByteArray("200 OK") << Updates("latest_version=2.2.4.0\r\nlatest_file=download page\r\n")
            << Later + "download page";
        QTest::newRow("older version")
            << QByteArray("200 OK") << Updates("latest_version=2.2.3.15\r\nlatest_file=download page\r\n")
            << Later + "download page";
        QTest::newRow("blanks around the value")
            << QByteArray("200 OK") << Updates("latest_version =  2.2.3.16 \r\n")
            << "You have the latest version";
        QTest::newRow("no section") << QByteArray("200 OK") << QByteArray("<html>a page</html>\r\n")
                                    << Later + "NOT FOUND";
        QTest::newRow("only the file")
            << QByteArray("200 OK") << Updates("latest_file=elsewhere\r\n") << Later + "elsewhere";
        QTest::newRow("404") << QByteArray("404 Not Found") << QByteArray("gone") << Unable;
        QTest::newRow("500") << QByteArray("500 Internal Server Error") << QByteArray("oops") << Unable;
    }
    void check() {
        QFETCH(QByteArray, Status);
        QFETCH(QByteArray, Body);
        QFETCH(QString, Message);
        TLoopbackHttpServer Server([&](const std::string&) {
            return std::optional<std::string>(
                TLoopbackHttpServer::Response(Status.toStdString(), Body.toStdString()));
        });
        TAboutFixture& F = Fresh();
        F.Start("2.2.3.16", Server.Url("/updates.ini"));
        F.Services.Dialogs.ExpectMessage(Message);
        F.Check();
        QCOMPARE(Server.RequestLines(), (std::vector<std::string>{"GET /updates.ini HTTP/1.1"}));
        // A file that arrived is kept beside the executable, written back by the store.
        QFile Local(F.Dir.filePath(QStringLiteral("updates.ini")));
        QCOMPARE(Local.exists(), Message != Unable);
    }

    // With the store in the user's data folder (a system-wide install), the update description goes
    // there too, never beside the executable.
    void checkKeepsTheFileBesideTheStore() {
        TLoopbackHttpServer Server([](const std::string&) {
            const QByteArray Body = Updates("latest_version=2.2.3.16\r\n");
            return std::optional<std::string>(TLoopbackHttpServer::Response("200 OK", Body.toStdString()));
        });
        TAboutFixture& F = Fresh();
        const QDir Data(F.Dir.filePath(QStringLiteral("share")));
        QVERIFY(Data.mkpath(QStringLiteral(".")));
        F.Services.StorePath = Data.filePath(QStringLiteral("zivevide.ini")).toStdString();
        F.Start("2.2.3.16", Server.Url("/updates.ini"));
        F.Services.Dialogs.ExpectMessage(QStringLiteral("You have the latest version"));
        F.Check();
        QVERIFY(QFile::exists(Data.filePath(QStringLiteral("updates.ini"))));
        QVERIFY(!QFile::exists(F.Dir.filePath(QStringLiteral("updates.ini"))));
    }

    // Failures before any answer: nobody listens, the server never answers (bounded by the timeout),
    // the local copy cannot be written. Each is "Unable to connect to web site", and nothing changes.
    void checkFailures() {
        {
            std::uint16_t Port = 0;
            const int Closed = TLoopbackHttpServer::BoundSocket(Port); // bound, never listening: refused
            TAboutFixture& F = Fresh();
            F.Start("2.2.3.16", "http://127.0.0.1:" + std::to_string(Port) + "/updates.ini");
            F.Services.Dialogs.ExpectMessage(Unable);
            F.Check();
            ::close(Closed);
        }
        {
            TLoopbackHttpServer Silent([](const std::string&) { return std::optional<std::string>(); });
            TAboutFixture& F = Fresh();
            F.Start("2.2.3.16", Silent.Url("/updates.ini"));
            F.Services.Dialogs.ExpectMessage(Unable);
            QElapsedTimer Clock;
            Clock.start();
            F.Check();
            QVERIFY(Clock.elapsed() < 10000);
        }
        {
            TLoopbackHttpServer Server([](const std::string&) {
                return std::optional<std::string>(TLoopbackHttpServer::Response("200 OK", "[zivevide2]\r\n"));
            });
            TAboutFixture& F = Fresh();
            QVERIFY(QDir(F.Dir.path()).mkdir(QStringLiteral("updates.ini"))); // a folder in the way
            F.Start("2.2.3.16", Server.Url("/updates.ini"));
            F.Services.Dialogs.ExpectMessage(Unable);
            F.Check();
            QVERIFY(QFileInfo(F.Dir.filePath(QStringLiteral("updates.ini"))).isDir());
        }
    }

    // A server that sends its answer a byte a second: the program's own download gives up within its
    // bound of 10 seconds (a full answer would take a minute) and the check fails as any failed download
    // does. Meanwhile the window keeps handling its events, shows the busy cursor and takes no command:
    // a click, a second "Check" and typing in the editor are dropped. Afterwards it takes them again.
    void checkSlowServer() {
        TLoopbackHttpServer Slow(
            [](const std::string&) {
                return std::optional<std::string>(
                    TLoopbackHttpServer::Response("200 OK", "[zivevide2]\r\nlatest_version=2.2.3.16\r\n"));
            },
            std::chrono::seconds(1));
        TAboutFixture& F = Fresh();
        F.Download = Platform::TCurlUrlDownload();
        F.Start("2.2.3.16", Slow.Url("/updates.ini"));
        F.Editor()->setPlainText(QStringLiteral("note"));

        int Ticks = 0, BusyTicks = 0;
        QTimer Ticker;
        QObject::connect(&Ticker, &QTimer::timeout, [&] {
            ++Ticks;
            const QCursor* Cursor = QApplication::overrideCursor();
            if (Cursor && Cursor->shape() == Qt::WaitCursor) ++BusyTicks;
            if (Ticks == 3) {
                F.Click("Button12");
                F.Check();
                QTest::keyClicks(F.Editor(), QStringLiteral("typed"));
            }
        });
        Ticker.start(100);
        F.Services.Dialogs.ExpectMessage(Unable);
        F.Check();
        Ticker.stop();

        QVERIFY2(Ticks >= 5, qPrintable(QString::number(Ticks)));
        QCOMPARE(BusyTicks, Ticks);
        QVERIFY2(Slow.BytesSent() < 20, qPrintable(QString::number(Slow.BytesSent())));
        QCOMPARE(Slow.RequestLines().size(), 1u);
        QVERIFY(F.Services.Mapi.Messages.empty());
        QCOMPARE(F.Editor()->toPlainText(), QStringLiteral("note"));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!QFile::exists(F.Dir.filePath(QStringLiteral("updates.ini"))));

        F.Click("Button12");
        QCOMPARE(F.Services.Mapi.Messages.size(), 1u);
    }

    // The program's own executable carries its version resource.
    void ownVersionResource() {
        Platform::TLocale Locale;
        Platform::TFileVersionResources Resources(Locale);
        TVersionInfo Info;
        ReadVersionInfo(ZV_EXECUTABLE, Info, Resources);
        QCOMPARE(Info.FileVersion, std::string("2.2.3.16"));
        QCOMPARE(Info.ProductName, std::string("Zivevide 2"));
        QCOMPARE(Info.Comments, std::string("FREEWARE"));
        QCOMPARE(Info.InternalName, std::string());
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
