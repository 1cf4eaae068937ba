// The About box and "Check" on the window: the running version from the executable's version resource,
// and the update description fetched from a real HTTP server on 127.0.0.1 through the real download.
#include "app/unit2.h"
#include "components/VersionInfo.h"
#include "platform/posix/CurlUrlDownload.h"
#include "tests/fakes/FakeServices.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/WindowTest.h"
#include "version/FileVersionResources.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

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
