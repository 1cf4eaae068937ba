// The main window's start and its end, driven like a user (offscreen, controls found by their names,
// dialogs scripted): where the store lies, a store that cannot be opened, the services the window is
// handed, and the store written at close and at the end of the session.
#include "app/StoreClaim.h"
#include "platform/posix/FileIo.h"
#include "tests/support/StoreText.h"
#include "tests/support/WindowTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace WindowText;

class TestStartUp : public TWindowTestOf<TWindowFixture> {
    Q_OBJECT

  private slots:
    void storePath_data() {
        QTest::addColumn<QString>("Exe");
        QTest::addColumn<QString>("Store");
        QTest::newRow("extension replaced") << "/opt/tools/notes.exe"
                                            << "/opt/tools/notes.ini";
        QTest::newRow("no extension") << "/opt/tools/zivevide"
                                      << "/opt/tools/zivevide.ini";
        QTest::newRow("dot in a folder only") << "/opt/z.d/zivevide"
                                              << "/opt/z.d/zivevide.ini";
        QTest::newRow("last extension only") << "/opt/z/notes.tar.gz"
                                             << "/opt/z/notes.tar.ini";
    }
    void storePath() {
        QFETCH(QString, Exe);
        QFETCH(QString, Store);
        QCOMPARE(QString::fromStdString(StorePathOf(Exe.toStdString())), Store);
    }

    // Services that cannot be set up leave the window working, and the log says what is missing.
    void serviceFailuresAreLogged() {
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Services.Instance.ListenFails = "Address in use";
        F.Services.SessionEnd.InstallFails = "no signal pipe";
        F.Start();
        QCOMPARE(F.Services.Log.Lines,
                 (std::vector<std::string>{
                     "A second start cannot bring this window forward: Address in use",
                     "The end of the session cannot be caught, so close the program before logging out: "
                     "no signal pipe"}));
        QCOMPARE(F.Items("ListBox2"), (QStringList{"Home", "Work"}));
    }

    void servicesReachTheWindow() {
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        QVERIFY(F.Services.Instance.Listening && F.Services.SessionEnd.Installed);
        QVERIFY(F.Services.Log.Lines.empty());
        F.Form->hide();
        F.Services.Instance.RequestShow();
        QVERIFY(F.Form->isVisible());
        // The end of the session asks nothing, even with unsaved edits, and writes the store.
        QSignalSpy Closed(F.Form.get(), &TForm1::Closed);
        F.Type("Memo1", QStringLiteral("unsaved"));
        F.Services.SessionEnd.End();
        QCOMPARE(Closed.count(), 1);
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
    }

    // The session ends while the store cannot be written: no box (nobody would answer it), the window
    // closes without trying the store again, the notes go to a new rescue file readable by the user
    // only, and the next start says where. A copy of the program on another store that ends the same
    // way in the same second gets a rescue file of its own, and each store's next start tells of its
    // own rescue.
    void sessionEndRescuesAStoreThatCannotBeWritten() {
        TWindowFixture& F = Fresh(ThreeInTwo);
        const QString OtherExe = F.Dir.filePath(QStringLiteral("other/zivevide"));
        const QString OtherStore = OtherExe + QStringLiteral(".ini");
        QVERIFY(QDir(F.Dir.path()).mkdir(QStringLiteral("other")));
        QFile Other(OtherStore);
        QVERIFY(Other.open(QIODevice::WriteOnly));
        Other.write(Jotling("Elsewhere", "", "G"));
        Other.close();
        F.Start();
        F.Type("Edit1", QStringLiteral("Late"));
        F.Type("ComboBox2", QStringLiteral("Home"));
        F.Click("Button3");
        const QByteArray Held = ThreeInTwo + Jotling("Late", "", "Home");
        F.Services.Files.FailReplace = EROFS;
        auto EndWithAReadOnlyStore = [&F](const QString& Store) {
            F.Services.Files.FailOnly = Store.toStdString();
            QSignalSpy Closed(F.Form.get(), &TForm1::Closed);
            F.Services.SessionEnd.End();
            QCOMPARE(Closed.count(), 1);
            QVERIFY(F.Form->close()); // as the ending event loop closes it: accepted, no box
            F.Form.reset();
        };
        EndWithAReadOnlyStore(F.StoreFile());
        F.Form = std::make_unique<TForm1>(OtherExe.toStdString(), F.Services.Bundle());
        EndWithAReadOnlyStore(OtherStore);

        const QDir Data(F.Dir.filePath(QStringLiteral("data")));
        QStringList Rescued = Data.entryList({QStringLiteral("zivevide-rescue-*.ini")});
        QCOMPARE(Rescued.size(), 2);
        std::map<QByteArray, QString> RescueOf;
        for (const QString& Name : Rescued) {
            QFile RescueFile(Data.filePath(Name));
            QVERIFY(RescueFile.open(QIODevice::ReadOnly));
            QCOMPARE(RescueFile.permissions() & 0x0077, QFileDevice::Permissions());
            RescueOf[RescueFile.readAll()] = RescueFile.fileName();
        }
        QCOMPARE(RescueOf.count(Held), 1u);
        QCOMPARE(RescueOf.count(Jotling("Elsewhere", "", "G")), 1u);
        QCOMPARE(F.Services.Log.Lines.size(), std::size_t(2));

        F.Services.Files.FailReplace = 0;
        const QString Told = QStringLiteral("When the last session ended, the notes could not be written to "
                                            "\"%1\". They were saved in \"%2\".");
        F.Dialogs.ExpectMessage(Told.arg(F.StoreFile(), RescueOf[Held]));
        F.Start();
        F.Form.reset();
        F.Start(); // told once
        F.Form.reset();
        F.Dialogs.ExpectMessage(Told.arg(OtherStore, RescueOf[Jotling("Elsewhere", "", "G")]));
        F.Form = std::make_unique<TForm1>(OtherExe.toStdString(), F.Services.Bundle());
    }

    // When not even a rescue file can be made, ending would lose the notes: the window stays and says
    // why.
    void sessionEndWithoutAnyPlaceForTheNotesKeepsTheWindow() {
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.Services.Files.FailReplace = EROFS;
        QSignalSpy Closed(F.Form.get(), &TForm1::Closed);
        F.Dialogs.ExpectError(QStringLiteral("Stream write error."));
        F.Services.SessionEnd.End();
        QCOMPARE(Closed.count(), 0);
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
    }

    // A start after kills during saves: the temporary files they left beside the store are removed.
    void startRemovesLeftoverTemporaryFiles() {
        TWindowFixture& F = Fresh(ThreeInTwo);
        for (const char* Name : {".zivevide.ini.tmp-Ab12Cd", ".zivevide.ini.tmp-xyzXYZ"}) {
            QFile Leftover(F.Dir.filePath(QLatin1String(Name)));
            QVERIFY(Leftover.open(QIODevice::WriteOnly));
            Leftover.write(ThreeInTwo);
        }
        F.Start();
        QCOMPARE(QDir(F.Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"zivevide.ini"});
    }

    // A named pipe where the store should be: the start neither blocks nor writes, and says why.
    void namedPipeIsNoStore() {
        TWindowFixture& F = Fresh();
        QCOMPARE(::mkfifo(F.StoreFile().toLocal8Bit().constData(), 0600), 0);
        F.Dialogs.ExpectError(QStringLiteral("\"%1\" is not a regular file.").arg(F.StoreFile()));
        F.Start();
        QVERIFY(!F.Form->Store());
        F.Form->close();
        QVERIFY(QFileInfo(F.StoreFile()).exists() && !QFileInfo(F.StoreFile()).isFile());
    }

    void storeFailure_data() {
        QTest::addColumn<bool>("Folder");
        QTest::addColumn<QString>("Error");
        QTest::newRow("encrypted store") << false << "Incorrect key to decrypt data";
        QTest::newRow("folder in the way") << true << "I/O error 21";
    }
    void storeFailure() {
        QFETCH(bool, Folder);
        QFETCH(QString, Error);
        const QByteArray Encrypted = "enc0A1B2C3DQUJDREVG\r\n";
        TWindowFixture& F = Folder ? Fresh() : Fresh(Encrypted);
        if (Folder) QVERIFY(QDir(F.Dir.path()).mkdir(QStringLiteral("zivevide.ini")));
        F.Dialogs.ExpectError(Error + u'.');
        F.Start();
        QVERIFY(F.Form->isVisible());
        QVERIFY(!F.Form->Store());
        // A note typed now cannot be kept: Save says why, every other command that needs the store does
        // nothing, and the file is never written.
        F.Type("Edit1", QStringLiteral("T"));
        F.Type("ComboBox2", QStringLiteral("G"));
        F.Type("Memo1", QStringLiteral("text"));
        F.Dialogs.ExpectError(QStringLiteral("The store could not be opened: ") + Error + u'.');
        F.Click("Button3");
        for (const char* Button : {"Button17", "Button4", "Button16", "Button15", "CheckBox4"})
            F.Click(Button);
        // Leaving with the typed text asks; Yes tries to save, which cannot be, so the window stays.
        F.Dialogs.ExpectMessageBox(QStringLiteral("Diziravu"), Modified, TMsgButtons::YesNoCancel, IDYES,
                                   true);
        F.Dialogs.ExpectError(QStringLiteral("The store could not be opened: ") + Error + u'.');
        F.Click("Button2");
        QVERIFY(F.Form->isVisible());
        F.Dialogs.ExpectMessageBox(QStringLiteral("Diziravu"), Modified, TMsgButtons::YesNoCancel, IDNO,
                                   true);
        F.Form->close();
        QVERIFY(!F.Form->isVisible());
        F.Form.reset();
        if (!Folder)
            QCOMPARE(F.StoreBytes(), Encrypted);
        else
            QVERIFY(QFileInfo(F.StoreFile()).isDir());
    }

    void closeWritesAndReleases() {
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.Type("Edit1", QStringLiteral("New one"));
        F.Type("ComboBox2", QStringLiteral("Home"));
        F.Click("Button3");
        const QByteArray Closed = ThreeInTwo + Jotling("New one", "", "Home");
        QCOMPARE(F.StoreBytes(), Closed);
        F.Click("Button2");
        QVERIFY(!F.Form->isVisible());
        QCOMPARE(F.StoreBytes(), Closed);
        QCOMPARE(F.Status(), Holding(4, true));
        QVERIFY(!F.Form->Store());
        // Events after the release never reach the store.
        F.Get<QLineEdit>("Edit1")->setText(QStringLiteral("Late"));
        F.Get<QLineEdit>("Edit1")->setModified(true);
        F.Get<QAbstractButton>("Button3")->click();
        F.Get<QAbstractButton>("Button4")->click();
        F.Get<QAbstractButton>("Button15")->click();
        F.Get<QAbstractButton>("CheckBox4")->click();
        F.Form->RefreshGroups();
        F.Form->SessionEnd();
        F.Form.reset();
        QCOMPARE(F.StoreBytes(), Closed);
    }

    void closeWriteFailure() {
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.Services.Files.FailReplace = ENOSPC;
        F.Dialogs.ExpectError(QStringLiteral("Stream write error."));
        F.Click("Button2");
        QVERIFY(F.Form->isVisible());
        QVERIFY(F.Form->Store());
        QCOMPARE(F.Items("ListBox2"), (QStringList{"Home", "Work"}));
        F.Services.Files.FailReplace = 0;
        F.Click("Button2");
        QVERIFY(!F.Form->isVisible());
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
    }

    void sessionEndWrites() {
        TWindowFixture& F = Fresh(QByteArray("\n[Old]\nData=x\nGroup=G\n"));
        F.Start();
        F.Type("Edit1", QStringLiteral("Unsaved"));
        F.Type("ComboBox2", QStringLiteral("G"));
        F.Click("Button3");
        F.Form->SessionEnd();
        QCOMPARE(F.StoreBytes(), Jotling("Old", "x", "G") + Jotling("Unsaved", "", "G"));
    }

    // The claim on a store in a data folder not made yet: the folder is made readable by its owner only,
    // and so is the store file. The start that makes the store names an earlier install's store, when
    // there is one; later starts, on the store now there, do not.
    void claimMakesTheStoreAndTellsOfAnEarlierOnceOnly() {
        QTemporaryDir Dir;
        const QString Folder = Dir.filePath(QStringLiteral("share/zivevide"));
        const std::string Store = (Folder + QStringLiteral("/zivevide.ini")).toStdString();
        const QString Earlier = Dir.filePath(QStringLiteral("bin/zivevide.ini"));
        Platform::TPosixFiles Files;
        auto Claimed = [&](const std::string& EarlierStore) {
            TStoreClaim Claim(Store, Files, EarlierStore);
            [&] { QCOMPARE(Claim.State(), TStoreClaim::TState::Opening); }();
            const std::string Told = Claim.EarlierStoreToTell();
            Claim.Take()->Destroy();
            return QString::fromStdString(Told);
        };
        QCOMPARE(Claimed(Earlier.toStdString()), QString()); // no earlier store
        QVERIFY(QFile::remove(QString::fromStdString(Store)));
        QVERIFY(QDir().mkpath(Dir.filePath(QStringLiteral("bin"))));
        QFile EarlierFile(Earlier);
        QVERIFY(EarlierFile.open(QIODevice::WriteOnly));
        EarlierFile.close();
        QCOMPARE(Claimed(Earlier.toStdString()), Earlier);
        QCOMPARE(Claimed(Earlier.toStdString()), QString());
        struct stat St;
        QCOMPARE(::stat(Folder.toLocal8Bit().constData(), &St), 0);
        QCOMPARE(St.st_mode & 07777, 0700u);
        QCOMPARE(::stat(Store.c_str(), &St), 0);
        QCOMPARE(St.st_mode & 07777, 0600u);
    }

    // A store the composition root placed away from the executable (a system-wide install): the window
    // works on it, tells where an earlier install's store is, and writes nothing beside the executable.
    void storeAwayFromTheExecutable() {
        TWindowFixture& F = Fresh();
        const QString Folder = F.Dir.filePath(QStringLiteral("share/zivevide"));
        QVERIFY(QDir().mkpath(Folder));
        const QString Store = Folder + QStringLiteral("/zivevide.ini");
        const QString Earlier = F.Dir.filePath(QStringLiteral("bin/zivevide.ini"));
        F.Services.StorePath = Store.toStdString();
        F.Services.EarlierStore = Earlier.toStdString();
        F.Dialogs.ExpectMessage(QStringLiteral("Your notes are kept in \"%1\" now. The notes of an earlier "
                                               "install are in \"%2\"; to go on with them, close Zivevide 2 "
                                               "and copy that file to \"%1\".")
                                    .arg(Store, Earlier));
        F.Start();
        QCOMPARE(QString::fromStdString(F.Form->StorePath()), Store);
        F.Type("Edit1", QStringLiteral("Away"));
        F.Type("ComboBox2", QStringLiteral("G"));
        F.Click("Button3");
        F.Click("Button2");
        QVERIFY(!F.Form->isVisible());
        QFile Written(Store);
        QVERIFY(Written.open(QIODevice::ReadOnly));
        QCOMPARE(Written.readAll(), Jotling("Away", "", "G"));
        QCOMPARE(QDir(F.Dir.path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
