// Print, File, EMail and EFile driven like a user: printing to a recorder and through the real Qt
// printer into a PDF read back with pdftotext, saving through a scripted save dialog, and the mail
// hand-over through the real xdg-email runner with a stand-in on PATH that records its arguments.
#include "app/unit2.h"
#include "platform/posix/XdgEmailMapi.h"
#include "platform/qt/QtPrinter.h"
#include "tests/fakes/FakeServices.h"
#include "tests/fakes/XdgEmailStandIn.h"
#include "tests/support/PdfWords.h"
#include "tests/support/WindowTest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QDirIterator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <sys/stat.h>
#include <sys/time.h>

namespace {

using Args = QStringList;

QString Describe(const Platform::TMapiMessage& M) {
    auto Person = [](const Platform::TMapiRecipient& R) {
        return QString::fromStdString(R.Name) + u'/' + QString::fromStdString(R.Address);
    };
    QStringList Parts;
    if (M.Subject) Parts << QStringLiteral("subject=") + QString::fromStdString(*M.Subject);
    if (M.NoteText) Parts << QStringLiteral("body=") + QString::fromStdString(*M.NoteText);
    if (M.Originator) Parts << QStringLiteral("from=") + Person(*M.Originator);
    for (const auto& R : M.Recipients)
        Parts << QStringLiteral("to=") + Person(R);
    for (const auto& F : M.Files)
        Parts << QStringLiteral("file=") + QString::fromStdString(F);
    return Parts.join(u'|');
}

// A window on an empty store in a folder of its own, with scripted dialogs and a recording printer.
struct TFixture : TWindowFixture {
    TFakePrinter& Printer = Services.Printer;

    // Where the attachments go, each in a folder of its own, and those written so far.
    QString Mail() const { return Dir.filePath(QStringLiteral("private/mail")); }
    QStringList Attachments() const {
        QStringList Found;
        QDirIterator It(Mail(), {QStringLiteral("zivevide_Efile.txt")}, QDir::Files, QDirIterator::Subdirectories);
        while (It.hasNext())
            Found << It.next();
        return Found;
    }
    void Put(const QString& Text) { Editor()->setPlainText(Text); }
    void Title(const QString& Text) { Get<QLineEdit>("Edit1")->setText(Text); }
    static QByteArray Read(const QString& Path) {
        QFile F(Path);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
    }
};

// The stand-in xdg-email first on PATH for the life of the object, recording into Log.
struct TMailStandIn {
    QTemporaryDir Dir;
    QByteArray OldPath = qgetenv("PATH");
    QString Log = Dir.filePath(QStringLiteral("args"));
    QString HoldFile = Dir.filePath(QStringLiteral("hold"));
    Platform::TXdgEmailMapi Real;

    TMailStandIn() {
        WriteXdgEmailStandIn(Dir.path().toStdString());
        qputenv("ZV_MAIL_LOG", Log.toLocal8Bit());
        qputenv("PATH", Dir.path().toLocal8Bit() + ':' + OldPath);
    }
    ~TMailStandIn() {
        qputenv("PATH", OldPath);
        qunsetenv("ZV_MAIL_HOLD");
        qunsetenv("ZV_MAIL_EXIT");
    }
    // From now on the stand-in waits until released, and ends with Exit.
    void Hold() { qputenv("ZV_MAIL_HOLD", HoldFile.toLocal8Bit()); }
    void ExitWith(const QByteArray& Exit) { qputenv("ZV_MAIL_EXIT", Exit); }
    // Waits until every hand-over started has ended and its program has been reaped.
    static bool Over() { return QTest::qWaitFor(NoChildProcesses, 30000); }
    // The arguments of the last run, once it has ended; cleared for the next one.
    Args Taken() {
        Over();
        Args Result;
        for (const std::string& A : ReadXdgEmailLog(Log.toStdString()))
            Result << QString::fromStdString(A);
        QFile::remove(Log);
        return Result;
    }
};

QString Lines(int From, int To) {
    QStringList L;
    for (int I = From; I <= To; ++I)
        L << QStringLiteral("Line %1").arg(I);
    return L.join(u'\n');
}

} // namespace

class TestOutput : public TWindowTestOf<TFixture> {
    Q_OBJECT

  private:
    // Every test here starts on an empty store.
    TFixture& Fresh() {
        TFixture& F = TWindowTestOf::Fresh();
        F.Start();
        return F;
    }

  private slots:
    void attachmentName_data() {
        QTest::addColumn<QString>("Exe");
        QTest::addColumn<QString>("Attachment");
        QTest::newRow("extension replaced") << "/opt/tools/notes.exe" << "notes_Efile.txt";
        QTest::newRow("no extension") << "/opt/tools/zivevide" << "zivevide_Efile.txt";
        QTest::newRow("dot in a folder only") << "/opt/z.d/zivevide" << "zivevide_Efile.txt";
    }
    void attachmentName() {
        QFETCH(QString, Exe);
        QFETCH(QString, Attachment);
        QCOMPARE(QString::fromStdString(AttachmentNameOf(Exe.toStdString())), Attachment);
    }

    // Page 1200 x 1000 dots, lines 100 dots high, characters 10 dots wide: the margin is 100, the
    // header "Page n" ends at the right edge, lines start 300 dots down, and a page is full once the
    // next line would start at 1000.
    void printPositions() {
        TFixture& F = Fresh();
        F.Put(Lines(1, 7));
        F.Click("Button6");
        QCOMPARE(F.Printer.Log,
                 (QStringList{"begin Zivevide 2", "text 1140,0 Page 1", "text 100,300 Line 1",
                              "text 100,400 Line 2", "text 100,500 Line 3", "text 100,600 Line 4",
                              "text 100,700 Line 5", "text 100,800 Line 6", "text 100,900 Line 7", "page 2",
                              "text 1140,0 Page 2", "end"}));
        // The editor's font and colour.
        QCOMPARE(F.Printer.FontsSet, 1);
        QCOMPARE(F.Printer.Font.family(), F.Editor()->font().family());
        QCOMPARE(F.Printer.Font.pointSizeF(), F.Editor()->font().pointSizeF());
        QCOMPARE(F.Printer.Colour, F.Editor()->palette().color(QPalette::Text));
    }

    void printPages_data() {
        QTest::addColumn<int>("LineCount");
        QTest::addColumn<int>("Pages");
        QTest::addColumn<QString>("LastHeader");
        QTest::addColumn<QString>("LastLine");
        QTest::newRow("one line") << 1 << 1 << "text 1140,0 Page 1"
                                  << "text 100,300 Line 1";
        QTest::newRow("one short of a page") << 6 << 1 << "text 1140,0 Page 1"
                                             << "text 100,800 Line 6";
        QTest::newRow("exactly two pages") << 14 << 3 << "text 1140,0 Page 3"
                                           << "text 100,900 Line 14";
        QTest::newRow("two-digit page") << 64 << 10 << "text 1130,0 Page 10"
                                        << "text 100,300 Line 64";
    }
    void printPages() {
        QFETCH(int, LineCount);
        QFETCH(int, Pages);
        TFixture& F = Fresh();
        F.Put(Lines(1, LineCount));
        F.Click("Button6");
        const QStringList& Log = F.Printer.Log;
        QCOMPARE(Log.filter(QRegularExpression(QStringLiteral("^page "))).size(), Pages - 1);
        QCOMPARE(Log.filter(QStringLiteral(" Page ")).size(), Pages);
        QCOMPARE(Log.filter(QStringLiteral(" Line ")).size(), LineCount);
        QCOMPARE(Log.last(), QStringLiteral("end"));
        QTEST(Log.filter(QStringLiteral(" Page ")).last(), "LastHeader");
        QTEST(Log.filter(QStringLiteral(" Line ")).last(), "LastLine");
    }

    // An editor holding only line breaks is not empty: its empty lines are printed. An empty one
    // prints nothing.
    void printBlankAndEmpty() {
        TFixture& F = Fresh();
        F.Click("Button6");
        QCOMPARE(F.Printer.Log, QStringList{});
        F.Put(QStringLiteral("\n\n"));
        F.Click("Button6");
        QCOMPARE(F.Printer.Log, (QStringList{"begin Zivevide 2", "text 1140,0 Page 1", "text 100,300 ",
                                             "text 100,400 ", "end"}));
    }

    // A paragraph the editor shows over several lines prints as those lines, while File writes it as
    // the one line it is.
    void wrappedParagraph() {
        TFixture& F = Fresh();
        const QString Paragraph =
            QStringLiteral("one two three four five six seven eight nine ten ").repeated(6);
        F.Put(Paragraph);
        const int Shown = F.Editor()->document()->firstBlock().layout()->lineCount();
        QVERIFY(Shown >= 3);
        F.Click("Button6");
        const QStringList Printed = F.Printer.Log.filter(QRegularExpression(QStringLiteral("^text 100,")));
        QCOMPARE(Printed.size(), Shown);
        QString Joined;
        for (const QString& Line : Printed)
            Joined += Line.section(u' ', 2);
        QCOMPARE(Joined, Paragraph);

        const QString Path = F.Dir.filePath(QStringLiteral("wrapped.txt"));
        F.Services.SaveDialog.Answers.push_back(Path.toStdString());
        F.Click("Button8");
        QCOMPARE(TFixture::Read(Path), Paragraph.toUtf8());
    }

    // Printer errors reach the error box; a job that fails half-way is abandoned.
    void printFailures() {
        TFixture& F = Fresh();
        F.Put(Lines(1, 5));
        F.Printer.BeginFails = "There is no default printer currently selected";
        F.Dialogs.ExpectError(QStringLiteral("There is no default printer currently selected."));
        F.Click("Button6");
        QCOMPARE(F.Printer.Log, QStringList{});
        F.Printer.BeginFails.clear();
        F.Printer.TextOutFails = 3;
        F.Dialogs.ExpectError(QStringLiteral("The printer ran out of paper."));
        F.Click("Button6");
        QCOMPARE(F.Printer.Log,
                 (QStringList{"begin Zivevide 2", "text 1140,0 Page 1", "text 100,300 Line 1", "abort"}));
    }

    // Through the real printer into a PDF: a text whose lines fill exactly two pages prints three, the
    // third with its header only; pdftotext reads the headers and the lines back.
    void printToPdf() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed: run scripts/deps.sh");
        TFixture& F = Fresh();
        const QString Pdf = F.Dir.filePath(QStringLiteral("out.pdf"));
        Platform::TQtPrinter Real(Pdf);
        // Lines per page for the editor's font on this printer.
        Real.SetFont(F.Editor()->font(), Qt::black);
        Real.BeginDoc(QStringLiteral("measure"));
        const int H = Real.PageHeight(), LineHeight = Real.FontHeight(), Width = Real.PageWidth();
        Real.Abort();
        const int PerPage = (H - 3 * LineHeight + LineHeight - 1) / LineHeight;
        QVERIFY(PerPage > 10);

        F.Printer.Through = &Real;
        const QString Last = QStringLiteral("Grüße, naïve café");
        F.Put(Lines(1, 2 * PerPage - 1) + u'\n' + Last);
        F.Click("Button6");
        const auto Pages = PdfWords(Pdf);
        QCOMPARE(Pages.size(), 3);
        auto Texts = [](const QList<TPdfWord>& Words) {
            QStringList Result;
            for (const TPdfWord& W : Words)
                Result << W.Text;
            return Result;
        };
        auto Split = [](const QString& Text) {
            return Text.split(QRegularExpression(QStringLiteral("\\s+")));
        };
        QCOMPARE(Texts(Pages[0]), Split(QStringLiteral("Page 1 ") + Lines(1, PerPage)));
        QCOMPARE(Texts(Pages[1]),
                 Split(QStringLiteral("Page 2 ") + Lines(PerPage + 1, 2 * PerPage - 1) + u' ' + Last));
        QCOMPARE(Texts(Pages[2]), (QStringList{"Page", "3"}));
        // The header ends at the right edge of the printable area, the lines start a twelfth of its width
        // in: from the left end of a line to the right end of the header is eleven twelfths of it.
        const double DotsPerPoint = 1200.0 / 72.0;
        const double Span = (Pages[0][1].XMax - Pages[0][2].XMin) * DotsPerPoint;
        QVERIFY2(std::abs(Span - (Width - Width / 12)) < DotsPerPoint,
                 qPrintable(QStringLiteral("%1 dots, expected %2").arg(Span).arg(Width - Width / 12)));
        QVERIFY(std::abs(Pages[2][1].XMax - Pages[0][1].XMax) < 0.5);
    }

    // File writes the editor's text as it is, CR LF between lines, no byte-order mark and no break
    // added; it replaces an existing file without a question and offers the last name again.
    void file() {
        TFixture& F = Fresh();
        TFakeSaveDialog& SD = F.Services.SaveDialog;
        F.Click("Button8");
        QVERIFY(SD.Offered.empty());

        const QString Path = F.Dir.filePath(QStringLiteral("note.txt"));
        F.Put(QStringLiteral("first line\nGrüße\n\n  last  "));
        SD.Answers.push_back(Path.toStdString());
        F.Click("Button8");
        QCOMPARE(TFixture::Read(Path), QByteArray("first line\r\nGr\xc3\xbc\xc3\x9f"
                                                  "e\r\n\r\n  last  "));
        QCOMPARE(SD.DefaultExt, QStringLiteral("txt"));
        QCOMPARE(SD.Filter, QStringLiteral("Text Files(*.txt)|*.txt"));

        F.Put(QStringLiteral("\n"));
        SD.Answers.push_back(Path.toStdString());
        F.Click("Button8");
        QCOMPARE(TFixture::Read(Path), QByteArray("\r\n"));
        QCOMPARE(SD.Offered, (std::vector<std::string>{"", Path.toStdString()}));

        SD.Answers.push_back(std::nullopt);
        F.Put(QStringLiteral("not written"));
        F.Click("Button8");
        QCOMPARE(TFixture::Read(Path), QByteArray("\r\n"));
        QVERIFY(!F.Editor()->document()->isEmpty());
    }

    void fileCannotBeCreated() {
        TFixture& F = Fresh();
        F.Put(QStringLiteral("text"));
        F.Services.SaveDialog.Answers.push_back("/nonexistent-zivevide-folder/note.txt");
        F.Dialogs.ExpectError(QStringLiteral(
            "Cannot create file \"/nonexistent-zivevide-folder/note.txt\". No such file or directory."));
        F.Click("Button8");
    }

    // EMail hands the title (untrimmed, left out when empty) and the text (CR LF between lines) to
    // xdg-email as arguments: nothing in them is read by a shell.
    void email_data() {
        QTest::addColumn<QString>("Title");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<Args>("Expected");
        QTest::newRow("title and text")
            << "Shopping"
            << "eggs\nmilk" << Args{"--subject", "Shopping", "--body", "eggs\r\nmilk"};
        QTest::newRow("no title") << ""
                                  << "body only" << Args{"--body", "body only"};
        QTest::newRow("title untrimmed") << "  spaced  "
                                         << "x" << Args{"--subject", "  spaced  ", "--body", "x"};
        QTest::newRow("only line breaks") << "t"
                                          << "\n\n"
                                          << Args{"--subject", "t", "--body", "\r\n\r\n"};
        const QString Nasty = QStringLiteral("it's \"quoted\"; $(touch pwned) `touch pwned2` | rm -rf ~ &\n"
                                             "next line; echo $HOME > pwned3\n\\n --attach /etc/passwd");
        QString NastyBody = Nasty;
        NastyBody.replace(u'\n', QStringLiteral("\r\n"));
        QTest::newRow("shell characters")
            << QStringLiteral("$(touch pwned); 'x' \"y\"") << Nasty
            << Args{"--subject", "$(touch pwned); 'x' \"y\"", "--body", NastyBody};
        QTest::newRow("beyond ASCII")
            << QStringLiteral("Grüße") << QStringLiteral("naïve 日本")
            << Args{"--subject", QStringLiteral("Grüße"), "--body", QStringLiteral("naïve 日本")};
    }
    void email() {
        QFETCH(QString, Title);
        QFETCH(QString, Text);
        TMailStandIn Mail;
        TFixture& F = Fresh();
        F.Services.Mapi.Through = &Mail.Real;
        const QString WorkDir = QDir::currentPath();
        QDir::setCurrent(Mail.Dir.path());
        F.Title(Title);
        F.Put(Text);
        F.Click("Button12");
        QDir::setCurrent(WorkDir);
        QTEST(Mail.Taken(), "Expected");
        for (const char* Trace : {"pwned", "pwned2", "pwned3"})
            QVERIFY2(!QFile::exists(Mail.Dir.filePath(QLatin1String(Trace))), Trace);
        QCOMPARE(F.Editor()->toPlainText(), Text);
    }

    // EFile writes the text to a new file no one else can read, in a folder of its own in the user's
    // private folder, never beside the executable, and hands that file over. The next EFile writes
    // another: the mail client may not have read the first yet.
    void efile() {
        TMailStandIn Mail;
        TFixture& F = Fresh();
        F.Services.Mapi.Through = &Mail.Real;
        F.Put(QStringLiteral("attached\nGrüße"));
        F.Click("Button13");
        const QStringList First = F.Attachments();
        QCOMPARE(First.size(), 1);
        QCOMPARE(Mail.Taken(), (Args{"--attach", First[0]}));
        QCOMPARE(TFixture::Read(First[0]), QByteArray("attached\r\nGr\xc3\xbc\xc3\x9f"
                                                      "e"));
        for (const auto& [Path, Mode] : {std::pair{First[0], 0600u}, {QFileInfo(First[0]).path(), 0700u}}) {
            struct stat St {};
            QCOMPARE(::stat(QFile::encodeName(Path).constData(), &St), 0);
            QCOMPARE(St.st_mode & 0777, Mode);
        }
        QVERIFY(!QFile::exists(F.Dir.filePath(QStringLiteral("zivevide_Efile.txt"))));
        QCOMPARE(F.Services.Mapi.Documents.size(), 1u);
        QCOMPARE(QString::fromStdString(F.Services.Mapi.Documents[0].FileNames),
                 QStringLiteral("zivevide_Efile.txt"));

        F.Put(QStringLiteral("second"));
        F.Click("Button13");
        QStringList Both = F.Attachments();
        QCOMPARE(Both.size(), 2);
        Both.removeOne(First[0]);
        QCOMPARE(Mail.Taken(), (Args{"--attach", Both[0]}));
        QCOMPARE(TFixture::Read(Both[0]), QByteArray("second"));
        QCOMPARE(TFixture::Read(First[0]).left(8), QByteArray("attached"));
    }

    // At start, the attachments' folders a day old go with what is in them; younger ones stay.
    void oldAttachmentsGoAtStart() {
        TFixture& F = TWindowTestOf::Fresh();
        const QDir Mail(F.Mail());
        for (const char* Name : {"old", "young"}) {
            QVERIFY(Mail.mkpath(QLatin1String(Name)));
            QFile File(Mail.filePath(QLatin1String(Name) + QStringLiteral("/zivevide_Efile.txt")));
            QVERIFY(File.open(QIODevice::WriteOnly));
        }
        const timeval DayAndMinuteAgo{::time(nullptr) - 24 * 3600 - 60, 0};
        const timeval Times[2] = {DayAndMinuteAgo, DayAndMinuteAgo};
        QCOMPARE(::utimes(QFile::encodeName(Mail.filePath(QStringLiteral("old"))).constData(), Times), 0);
        F.Start();
        QCOMPARE(Mail.entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("young")});
    }

    // Without xdg-email the hand-over is the load failure (-1), which is not reported: nothing shows.
    void missingProgram() {
        QTemporaryDir Empty;
        const QByteArray OldPath = qgetenv("PATH");
        qputenv("PATH", Empty.path().toLocal8Bit());
        Platform::TXdgEmailMapi Real;
        TFixture& F = Fresh();
        F.Services.Mapi.Through = &Real;
        F.Put(QStringLiteral("text"));
        F.Click("Button12");
        F.Click("Button13");
        const int Result = Real.SendMail({});
        qputenv("PATH", OldPath);
        QCOMPARE(Result, -1);
        QCOMPARE(F.Services.Mapi.Messages.size(), 1u);
        QCOMPARE(F.Services.Mapi.Documents.size(), 1u);
        QCOMPARE(F.Attachments().size(), 1);
    }

    // EMail and EFile start the hand-over and return: xdg-email waiting on a slow mail client holds the
    // window up no longer. When it ends it is reaped, and its success is not reported.
    void mailDoesNotWait_data() {
        QTest::addColumn<QByteArray>("Button");
        QTest::addColumn<QString>("Option");
        QTest::newRow("EMail") << QByteArray("Button12") << "--body";
        QTest::newRow("EFile") << QByteArray("Button13") << "--attach";
    }
    void mailDoesNotWait() {
        QFETCH(QByteArray, Button);
        TMailStandIn Mail;
        Mail.Hold();
        TFixture& F = Fresh();
        F.Services.Mapi.Through = &Mail.Real;
        F.Put(QStringLiteral("text"));
        F.Click(Button.constData());
        QTRY_VERIFY(QFile::exists(Mail.HoldFile));
        QVERIFY2(!QFile::exists(Mail.Log), "the command waited for xdg-email to end");
        QVERIFY(ReleaseXdgEmailStandIn(Mail.HoldFile.toStdString()));
        QVERIFY(TMailStandIn::Over());
        QTEST(Mail.Taken().value(0), "Option");
    }

    // A hand-over that cannot be made is answered with a beep, when its answer arrives: a note too long
    // for a command line (one argument may hold 128 KiB), with which xdg-email cannot even start. What
    // the mail client answers itself (3: no mail client found, 4: the client failed) is not reported.
    void mailHandOverFailureBeeps_data() {
        QTest::addColumn<QByteArray>("Button");
        QTest::addColumn<QByteArray>("Exit");
        QTest::addColumn<int>("Lines");
        QTest::addColumn<bool>("Ran");
        QTest::newRow("EMail, no mail client") << QByteArray("Button12") << QByteArray("3") << 1 << true;
        QTest::newRow("EFile, client failed") << QByteArray("Button13") << QByteArray("4") << 1 << true;
        QTest::newRow("EMail, 1 MB note") << QByteArray("Button12") << QByteArray("0") << 10'000 << false;
        QTest::newRow("EFile, 1 MB note") << QByteArray("Button13") << QByteArray("0") << 10'000 << true;
    }
    void mailHandOverFailureBeeps() {
        QFETCH(QByteArray, Button);
        QFETCH(QByteArray, Exit);
        QFETCH(int, Lines);
        TMailStandIn Mail;
        Mail.ExitWith(Exit);
        TFixture& F = Fresh();
        F.Services.Mapi.Through = &Mail.Real;
        F.Put(QStringLiteral("%1\n").arg(QString(99, u'x')).repeated(Lines));
        QFETCH(bool, Ran);
        // The file is passed by name, however long the note: only the text itself can be too long.
        const bool Fails = !Ran;
        if (Fails) F.Dialogs.ExpectBeep();
        F.Click(Button.constData());
        QVERIFY(TMailStandIn::Over());
        QTRY_VERIFY_WITH_TIMEOUT(F.Dialogs.Leftovers().isEmpty(), 20000);
        QCOMPARE(QFile::exists(Mail.Log), Ran);
    }

    // Any error during the hand-over is answered with a beep and nothing else.
    void mailErrorsBeep() {
        TFixture& F = Fresh();
        F.Services.Mapi.Fails = "the mail client crashed";
        F.Put(QStringLiteral("text"));
        F.Dialogs.ExpectBeep();
        F.Click("Button12");
        F.Dialogs.ExpectBeep();
        F.Click("Button13");
        QCOMPARE(F.Services.Mapi.Messages.size(), 1u);
        QCOMPARE(F.Services.Mapi.Documents.size(), 1u);
    }

    void mailEmptyEditor() {
        TFixture& F = Fresh();
        F.Title(QStringLiteral("title only"));
        F.Dialogs.ExpectMessage(QStringLiteral("You must have text to email!"));
        F.Click("Button12");
        F.Dialogs.ExpectMessage(QStringLiteral("You must have text to email!"));
        F.Click("Button13");
        QVERIFY(F.Services.Mapi.Messages.empty());
        QVERIFY(F.Services.Mapi.Documents.empty());
        QVERIFY(F.Attachments().isEmpty());
    }

    // When the attachment's folder cannot be made the error box says so and no mail is handed over.
    void efileCannotWrite() {
        TFixture& F = Fresh();
        QFile Blocking(F.Dir.filePath(QStringLiteral("private")));
        QVERIFY(Blocking.open(QIODevice::WriteOnly));
        F.Put(QStringLiteral("text"));
        F.Dialogs.ExpectError(QStringLiteral("Cannot create file \"%1\". Not a directory.").arg(F.Mail()));
        F.Click("Button13");
        QVERIFY(F.Services.Mapi.Documents.empty());
    }

    // Each part of a message goes in only when it is not empty; a sender or recipient without a name
    // is named by its address; the answer of the mail library is the result.
    void sendMailText_data() {
        QTest::addColumn<QStringList>("Arguments");
        QTest::addColumn<QString>("Message");
        QTest::newRow("nothing") << QStringList{"", "", "", "", "", "", ""} << "";
        QTest::newRow("subject and body") << QStringList{"S", "B", "", "", "", "", ""} << "subject=S|body=B";
        QTest::newRow("attachment") << QStringList{"", "", "/tmp/a.txt", "", "", "", ""} << "file=/tmp/a.txt";
        QTest::newRow("sender") << QStringList{"", "", "", "Me", "me@x.org", "", ""} << "from=Me/me@x.org";
        QTest::newRow("sender without name")
            << QStringList{"", "", "", "", "me@x.org", "", ""} << "from=me@x.org/me@x.org";
        QTest::newRow("sender without address") << QStringList{"", "", "", "Me", "", "", ""} << "";
        QTest::newRow("recipient") << QStringList{"", "", "", "", "", "Anna", "anna@x.org"}
                                   << "to=Anna/anna@x.org";
        QTest::newRow("recipient without name")
            << QStringList{"", "", "", "", "", "", "anna@x.org"} << "to=anna@x.org/anna@x.org";
        QTest::newRow("recipient without address") << QStringList{"", "", "", "", "", "Anna", ""} << "";
        QTest::newRow("blank subject is a subject")
            << QStringList{" ", "", "", "", "", "", ""} << "subject= ";
    }
    void sendMailText() {
        QFETCH(QStringList, Arguments);
        TFakeMapi Mapi;
        Mapi.Result = 3;
        std::vector<std::string> A;
        for (const QString& S : Arguments)
            A.push_back(S.toStdString());
        QCOMPARE(::SendMailText(Mapi, A[0], A[1], A[2], A[3], A[4], A[5], A[6]), 3);
        QCOMPARE(Mapi.Messages.size(), 1u);
        QTEST(Describe(Mapi.Messages[0]), "Message");
    }

    void sendMailFile() {
        TFakeMapi Mapi;
        QVERIFY(::SendMailFile(Mapi, "/home/u/notes_Efile.txt"));
        QCOMPARE(Mapi.Documents.size(), 1u);
        QCOMPARE(Mapi.Documents[0].Delimiter, std::string(";"));
        QCOMPARE(Mapi.Documents[0].FilePaths, std::string("/home/u/notes_Efile.txt"));
        QCOMPARE(Mapi.Documents[0].FileNames, std::string("notes_Efile.txt"));
        Mapi.Result = -1;
        QVERIFY(!::SendMailFile(Mapi, "bare.txt"));
        QCOMPARE(Mapi.Documents[1].FileNames, std::string("bare.txt"));
    }
};

QTEST_MAIN(TestOutput)
#include "tst_output.moc"
