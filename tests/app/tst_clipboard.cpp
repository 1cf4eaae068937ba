// Clipboard capture in the main window: "Watch clipboard" and "Autosave", each new text taken into the
// editor or straight into the store file, and "Copy", which is never taken in. The test runs on a
// virtual X display of its own, so that another program (xclip) can put text and pictures on the real
// clipboard; the cases that need exact clipboard contents (odd UTF-16, a refusal to open) use the
// clipboard fake.
#include "app/tMyClipboard.h"
#include "app/unit2.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtWindowMessages.h"
#include "store/CommaText.h"
#include "tests/fakes/FakeServices.h"
#include "tests/support/Programs.h"
#include "tests/support/StoreText.h"
#include "tests/support/UnderXvfb.h"
#include "tests/support/WindowTest.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <unistd.h>

using Platform::CF_TEXT;
using Platform::CF_UNICODETEXT;

namespace {

struct TJotling {
    QByteArray Title, Data, Group;
};

// The jotlings of a store file as the program writes them (an empty line, the header, Data, Group).
QList<TJotling> Jotlings(const QByteArray& File) {
    QList<TJotling> Result;
    const QList<QByteArray> Lines = File.split('\n');
    for (qsizetype I = 0; I + 2 < Lines.size(); ++I) {
        const QByteArray Header = Lines[I].chopped(Lines[I].endsWith('\r') ? 1 : 0);
        if (!Header.startsWith('[') || !Header.endsWith(']')) continue;
        Result.append({Header.mid(1, Header.size() - 2), Lines[I + 1].chopped(1).mid(5),
                       Lines[I + 2].chopped(1).mid(6)});
    }
    return Result;
}

// Whether Title names a capture taken between From and To, allowing a second either side.
bool TakenBetween(const QString& Title, const QDateTime& From, const QDateTime& To) {
    const QDateTime Start = From.addSecs(-1);
    QDateTime T(Start.date(), QTime(Start.time().hour(), Start.time().minute(), Start.time().second()));
    for (; T <= To.addSecs(1); T = T.addSecs(1)) {
        if (Title == CaptureTitle(T) || Title == CaptureTitle(T.addMSecs(1))) return true;
    }
    return false;
}

// Another program puts Bytes on the clipboard as Target; it serves them until another program takes the
// clipboard. While xclip runs, this process goes on serving the clipboard, which xclip may ask it for.
void XclipPut(const QByteArray& Bytes, const QString& Target = QStringLiteral("UTF8_STRING")) {
    Run(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", Target, "-i"}, Bytes, 20000,
        TWaiting::HandlingEvents);
}

QByteArray XclipGet() {
    return Run(QStringLiteral("xclip"), {"-selection", "clipboard", "-o"}, {}, 20000,
               TWaiting::HandlingEvents);
}

// A small picture, as a program copying an image would offer it.
QByteArray PngBytes() {
    QImage Image(4, 4, QImage::Format_RGB32);
    Image.fill(Qt::red);
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Image.save(&Buffer, "PNG");
    return Bytes;
}

// The texts of a flood on the clipboard: distinct, and stored as they are.
constexpr int FloodTexts = 500;
QByteArray FloodText(int I) {
    return "flood-" + QByteArray::number(I).rightJustified(4, '0');
}

// This test program again, as the other program of a flood: puts Count texts on the clipboard one after
// the other, serving what is asked of it between them, says "put", and then serves the last text until
// it ends.
int PutFlood(int argc, char** argv) {
    QGuiApplication App(argc, argv);
    const int Count = std::atoi(argv[2]);
    for (int I = 0; I < Count; ++I) {
        QGuiApplication::clipboard()->setText(QString::fromLatin1(FloodText(I)));
        QCoreApplication::processEvents();
    }
    std::fputs("put\n", stdout);
    std::fflush(stdout);
    return App.exec();
}

QString Utf16(const char16_t* Text) {
    return QString::fromUtf16(Text);
}

// A window on a store file in a folder of its own, with scripted dialogs, and either the clipboard
// fake or the display's real clipboard.
struct TFixture : TWindowFixture {
    TFakeClipboard& Clip = Services.Clipboard;
    std::unique_ptr<Platform::TQtClipboard> SystemClipboard;
    std::unique_ptr<Platform::TQtWindowMessages> SystemWindows;

    explicit TFixture(const QByteArray& Store = ThreeInTwo) : TWindowFixture(Store) {}
    // The window goes before the system clipboard and window messages it uses.
    ~TFixture() override { Form.reset(); }
    void Start(bool SystemClipboardToo = false) {
        if (SystemClipboardToo) {
            SystemClipboard = std::make_unique<Platform::TQtClipboard>(Services.Locale);
            SystemWindows = std::make_unique<Platform::TQtWindowMessages>(Services.Log);
            Services.RealClipboard = SystemClipboard.get();
            Services.RealWindows = SystemWindows.get();
        }
        TWindowFixture::Start();
    }
    // Ticks "Watch clipboard" with the mouse, and "Autosave" too when asked.
    void Watch(bool Autosave) {
        Click("CheckBox1");
        if (Autosave) Click("CheckBox2");
    }
    bool MemoModified() const { return Get<QPlainTextEdit>("Memo1")->document()->isModified(); }
    bool TitleModified() const { return Get<QLineEdit>("Edit1")->isModified(); }
    QCheckBox* Box(const char* Name) const { return Get<QCheckBox>(Name); }
};

} // namespace

class TestClipboard : public TWindowTestOf<TFixture> {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "no virtual display");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void captureTitle_data() {
        QTest::addColumn<QDateTime>("Moment");
        QTest::addColumn<QString>("Title");
        const QDate Day(2024, 3, 5);
        QTest::newRow("afternoon") << QDateTime(Day, QTime(14, 7, 9)) << "5 Mar 2024 14:07:09";
        QTest::newRow("milliseconds dropped") << QDateTime(Day, QTime(9, 0, 0, 999)) << "5 Mar 2024 09:00:00";
        QTest::newRow("exactly midnight") << QDateTime(Day, QTime(0, 0)) << "5 Mar 2024";
        QTest::newRow("just after midnight") << QDateTime(Day, QTime(0, 0, 0, 1)) << "5 Mar 2024 00:00:00";
    }
    void captureTitle() {
        // The tests' locale (C.UTF-8): short date "d MMM yyyy", long time "HH:mm:ss" and a time zone,
        // which a title leaves out.
        QFETCH(QDateTime, Moment);
        QTEST(CaptureTitle(Moment), "Title");
    }

    // What the clipboard object reads, from the blocks the clipboard holds; it always closes what it
    // opened.
    void getUnicodeText_data() {
        QTest::addColumn<QByteArray>("Unicode"); // the CF_UNICODETEXT block; "none": absent
        QTest::addColumn<QByteArray>("Ansi");    // the CF_TEXT text; "none": absent
        QTest::addColumn<QString>("Text");
        const QByteArray None("none");
        auto Block = [](const QString& S, bool Terminated = true) {
            Platform::TGlobalBlock B = TFakeClipboard::UnicodeBlock(
                std::u16string_view(QStringView(S).utf16(), S.size()), Terminated);
            return QByteArray(reinterpret_cast<const char*>(B.data()), static_cast<qsizetype>(B.size()));
        };
        QTest::newRow("UTF-16 text") << Block(Utf16(u"Grüße ✓ 😀")) << None << Utf16(u"Grüße ✓ 😀");
        QTest::newRow("up to the NUL")
            << Block(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")) << None << "ab";
        QTest::newRow("block without its NUL") << Block(QStringLiteral("abc"), false) << None << "abc";
        QTest::newRow("odd byte at the end ignored")
            << Block(QStringLiteral("abc"), false) + "x" << None << "abc";
        QTest::newRow("unpaired surrogate kept")
            << Block(QStringLiteral("a") + QChar(0xD800)) << None << QStringLiteral("a") + QChar(0xD800);
        QTest::newRow("empty UTF-16, 8-bit text") << Block(QString()) << QByteArray("caf\xC3\xA9") << "café";
        QTest::newRow("8-bit text only") << None << QByteArray("plain") << "plain";
        QTest::newRow("nothing") << None << None << "";
    }
    void getUnicodeText() {
        QFETCH(QByteArray, Unicode);
        QFETCH(QByteArray, Ansi);
        TFakeClipboard Clip;
        std::map<Platform::UINT, Platform::TGlobalBlock> Blocks;
        if (Unicode != "none") {
            const auto* Bytes = reinterpret_cast<const std::byte*>(Unicode.constData());
            Blocks[CF_UNICODETEXT] = Platform::TGlobalBlock(Bytes, Bytes + Unicode.size());
        }
        if (Ansi != "none") Blocks[CF_TEXT] = TFakeClipboard::AnsiBlock(Ansi.toStdString());
        Clip.Put(Blocks);
        Platform::TLocale Locale;
        tMyClipboard Object(Clip, Locale);
        const std::u16string Text = Object.GetUnicodeText();
        QTEST(QString::fromStdU16String(Text), "Text");
        QCOMPARE(Clip.Depth(), 0);
        QCOMPARE(Clip.Opens, Clip.Closes);
        QVERIFY(Clip.Opens >= 1);
    }

    void getUnicodeTextRefused() {
        TFakeClipboard Clip;
        Clip.PutUnicode(u"x");
        Clip.RefuseOpens = 1;
        Platform::TLocale Locale;
        tMyClipboard Object(Clip, Locale);
        QVERIFY_THROWS_EXCEPTION(Platform::EClipboardException, Object.GetUnicodeText());
        QCOMPARE(Clip.Depth(), 0);
        // Nested pairs open the clipboard once.
        Object.Open();
        QCOMPARE(QString::fromStdU16String(Object.GetUnicodeText()), QStringLiteral("x"));
        QCOMPARE(Clip.Depth(), 1);
        Object.Close();
        QCOMPARE(Clip.Opens, 1);
        QCOMPARE(Clip.Closes, 1);
    }

    // Watching without "Autosave": the text goes into the editor, the moment into the title field and
    // "Clipboard" into the group field; nothing reaches the store, and unsaved edits are replaced
    // without a question.
    void captureIntoEditor_data() {
        QTest::addColumn<QString>("Clip");
        QTest::addColumn<QString>("Memo");
        QTest::newRow("a word") << "alpha"
                                << "alpha";
        QTest::newRow("CR LF lines") << "a\r\nb"
                                     << "a\nb";
        QTest::newRow("CR, LF CR, final break") << "a\rb\n\rc\n"
                                                << "a\nb\n\nc\n";
        QTest::newRow("scripts") << Utf16(u"Ελληνικά 中文 עברית 😀") << Utf16(u"Ελληνικά 中文 עברית 😀");
        QTest::newRow("unpaired surrogate")
            << QStringLiteral("x") + QChar(0xDC00) + QStringLiteral("y") << "x?y";
        QTest::newRow("NUL ends the text") << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd") << "ab";
        QTest::newRow("empty text") << ""
                                    << "";
    }
    void captureIntoEditor() {
        QFETCH(QString, Clip);
        TFixture& F = Fresh();
        F.Start();
        F.Watch(false);
        F.ClickItem("ListBox1", QStringLiteral("Books"));
        F.Type("Memo1", QStringLiteral("unsaved "));
        const QDateTime Before = QDateTime::currentDateTime();
        F.Clip.PutUnicode(std::u16string_view(QStringView(Clip).utf16(), Clip.size()));
        QTEST(F.Memo(), "Memo");
        QVERIFY2(TakenBetween(F.Title(), Before, QDateTime::currentDateTime()), qPrintable(F.Title()));
        QCOMPARE(F.Group(), QStringLiteral("Clipboard"));
        QVERIFY(!F.MemoModified());
        QVERIFY(!F.TitleModified());
        QCOMPARE(F.Selected("ListBox1"), QString()); // the lists were refreshed
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
        QCOMPARE(F.Clip.Depth(), 0);
        // Both flags are clear: "Save" at once stores nothing; after an edit it stores the capture.
        F.Click("Button3");
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
        F.Type("Memo1", QStringLiteral("!"));
        F.Click("Button3");
        const QList<TJotling> Saved = Jotlings(F.StoreBytes());
        QCOMPARE(Saved.size(), 4);
        QCOMPARE(Saved.back().Group, QByteArray("Clipboard"));
        QCOMPARE(QString::fromUtf8(Saved.back().Title), F.Title());
    }

    void captureOfTheTextAlreadyThereKeepsTheEditorsFlag() {
        TFixture& F = Fresh();
        F.Start();
        F.Watch(false);
        F.Type("Memo1", QStringLiteral("same"));
        F.Clip.PutUnicode(u"same");
        QCOMPARE(F.Memo(), QStringLiteral("same"));
        QVERIFY(F.MemoModified());
        QCOMPARE(F.Group(), QStringLiteral("Clipboard"));
        F.Dialogs.ExpectMessageBox(QStringLiteral("Diziravu"), WindowText::Modified, TMsgButtons::YesNoCancel,
                                   IDNO, true);
        F.Form->close();
    }

    // With "Autosave" each capture is a new jotling of the group "Autosaved", written to the store file
    // before the capture returns; the editor is left alone.
    void autosave_data() {
        QTest::addColumn<QString>("Clip");
        QTest::addColumn<QByteArray>("Data");
        QTest::addColumn<QStringList>("Lines");
        QTest::newRow("two lines") << "a\r\nb" << QByteArray("a,b") << QStringList{"a", "b"};
        QTest::newRow("final break adds no line") << "a\n" << QByteArray("a") << QStringList{"a"};
        QTest::newRow("LF CR is two breaks") << "a\n\rb" << QByteArray("a,,b") << QStringList{"a", "", "b"};
        QTest::newRow("empty text") << "" << QByteArray() << QStringList{};
        QTest::newRow("blanks, quotes, commas")
            << "say \"hi\", ok" << QByteArray("\"say \"\"hi\"\", ok\"") << QStringList{"say \"hi\", ok"};
        QTest::newRow("scripts") << Utf16(u"中文\n😀")
                                 << QByteArray("\xE4\xB8\xAD\xE6\x96\x87,\xF0\x9F\x98\x80")
                                 << QStringList{Utf16(u"中文"), Utf16(u"😀")};
        QTest::newRow("unpaired surrogate")
            << QStringLiteral("x") + QChar(0xD800) << QByteArray("x?") << QStringList{"x?"};
        QTest::newRow("NUL ends the text") << QStringLiteral("ab") + QChar(0) + QStringLiteral("\r\ncd")
                                           << QByteArray("ab") << QStringList{"ab"};
        QTest::newRow("a section header and a key inside")
            << "[Books]\r\nGroup=Stolen" << QByteArray("[Books],Group=Stolen")
            << QStringList{"[Books]", "Group=Stolen"};
    }
    void autosave() {
        QFETCH(QString, Clip);
        QFETCH(QByteArray, Data);
        QFETCH(QStringList, Lines);
        TFixture& F = Fresh();
        F.Start();
        F.Watch(true);
        F.Type("Memo1", QStringLiteral("mine"));
        const QDateTime Before = QDateTime::currentDateTime();
        F.Clip.PutUnicode(std::u16string_view(QStringView(Clip).utf16(), Clip.size()));
        const QByteArray Written = F.StoreBytes();
        QVERIFY(Written.startsWith(ThreeInTwo));
        const QList<TJotling> Added = Jotlings(Written.mid(ThreeInTwo.size()));
        QCOMPARE(Added.size(), 1);
        QVERIFY2(TakenBetween(QString::fromUtf8(Added[0].Title), Before, QDateTime::currentDateTime()),
                 Added[0].Title.constData());
        QCOMPARE(Written.mid(ThreeInTwo.size()), Jotling(Added[0].Title, Data, "Autosaved"));
        QCOMPARE(F.Memo(), QStringLiteral("mine"));
        QVERIFY(F.Title().isEmpty());
        QVERIFY(F.Items("ListBox2").contains(QStringLiteral("Autosaved")));
        QCOMPARE(F.Status(), WindowText::Holding(4, true));

        // The file reads back as the captured lines.
        TFakeFiles Files;
        Files.Files["copy.ini"] = Written.toStdString();
        TIniFile32 Store("copy.ini", std::string(), Files, F.Services.Locale);
        TLineList Read;
        DecodeCommaText(Store.ReadString(Added[0].Title.toStdString(), "Data", ""), &Read);
        QStringList ReadLines;
        for (const std::string& L : Read)
            ReadLines << QString::fromStdString(L);
        QCOMPARE(ReadLines, Lines);
        QCOMPARE(Store.ReadString(Added[0].Title.toStdString(), "Group", ""), std::string("Autosaved"));
    }

    // Captures within one second share their moment. None replaces a jotling: a title already taken,
    // by an earlier capture or by any jotling (letter case ignored), gets a counter.
    void autosavedTitlesNeverCollide() {
        const QDateTime Now = QDateTime::currentDateTime();
        QByteArray Store;
        for (int S = -2; S <= 30; ++S) {
            const QByteArray Moment = CaptureTitle(Now.addSecs(S)).toUtf8();
            Store += Jotling(Moment, "old", "Mine") + Jotling(Moment.toUpper() + " (2)", "old2", "Mine");
        }
        TFixture& F = Fresh(Store);
        F.Start();
        F.Watch(true);
        for (const char16_t* Text : {u"one", u"two", u"three"})
            F.Clip.PutUnicode(Text);
        const QList<TJotling> All = Jotlings(F.StoreBytes());
        QCOMPARE(All.size(), 2 * 33 + 3);
        for (qsizetype I = 0; I < 2 * 33; ++I)
            QVERIFY(All[I].Data.startsWith("old"));
        QSet<QByteArray> Titles;
        QByteArrayList Texts;
        for (qsizetype I = 2 * 33; I < All.size(); ++I) {
            QCOMPARE(All[I].Group, QByteArray("Autosaved"));
            QVERIFY2(All[I].Title.endsWith(" (3)") || All[I].Title.endsWith(" (4)") ||
                         All[I].Title.endsWith(" (5)"),
                     All[I].Title.constData());
            Titles.insert(All[I].Title.toLower());
            Texts << All[I].Data;
        }
        QCOMPARE(Titles.size(), 3);
        QCOMPARE(Texts, (QByteArrayList{"one", "two", "three"}));
    }

    // A megabyte in one piece: taken into the editor and into the store whole, and the store file
    // still reads back.
    void megabyte() {
        QString Big;
        Big.reserve(1 << 20);
        // A first line of 300,000 characters, then lines of about 640.
        for (int I = 0; Big.size() < (1 << 20); ++I)
            Big += (I % 50 == 49 && Big.size() > 300000) ? QStringLiteral("\r\n") : Utf16(u"word слово 字 ");
        TFixture& F = Fresh();
        F.Start();
        F.Watch(false);
        F.Clip.PutUnicode(std::u16string_view(QStringView(Big).utf16(), Big.size()));
        QString Expected = Big;
        Expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Lines longer than the editor can lay out at once arrive in pieces.
        QCOMPARE(F.Memo().remove(u'\n'), Expected.remove(u'\n'));

        F.Click("CheckBox2");
        F.Clip.PutUnicode(std::u16string_view(QStringView(Big).utf16(), Big.size()));
        const QList<TJotling> Added = Jotlings(F.StoreBytes().mid(ThreeInTwo.size()));
        QCOMPARE(Added.size(), 1);
        TLineList Lines;
        DecodeCommaText(Added[0].Data.toStdString(), &Lines);
        QCOMPARE(static_cast<qsizetype>(Lines.size()), Big.count(QStringLiteral("\r\n")) + 1);
        QCOMPARE(QString::fromStdString(Lines[0]) + QStringLiteral("\r\n"),
                 Big.left(Big.indexOf(QStringLiteral("\r\n")) + 2));
        F.Click("Button2");
        QVERIFY(!F.Form->isVisible());
        QCOMPARE(Jotlings(F.StoreBytes()).size(), 4);
    }

    // Nothing but text is taken in; a clipboard that cannot be opened ends the capture with the error
    // box, changing nothing.
    void pictureAndRefusalChangeNothing_data() {
        QTest::addColumn<bool>("Autosave");
        QTest::addColumn<bool>("Refuse");
        QTest::newRow("picture") << false << false;
        QTest::newRow("picture, Autosave") << true << false;
        QTest::newRow("clipboard refused") << false << true;
        QTest::newRow("clipboard refused, Autosave") << true << true;
    }
    void pictureAndRefusalChangeNothing() {
        QFETCH(bool, Autosave);
        QFETCH(bool, Refuse);
        TFixture& F = Fresh();
        F.Start();
        F.Watch(Autosave);
        F.ClickItem("ListBox1", QStringLiteral("Books"));
        if (Refuse) {
            F.Clip.RefuseOpens = 1;
            F.Dialogs.ExpectError(QStringLiteral("Cannot open clipboard."));
            F.Clip.PutUnicode(u"text");
        } else {
            F.Clip.PutPicture();
            QCOMPARE(F.Clip.Opens, 0);
        }
        QCOMPARE(F.Memo(), QStringLiteral("Dune\n"));
        QCOMPARE(F.Title(), QStringLiteral("Books"));
        QCOMPARE(F.Group(), QStringLiteral("Home"));
        QCOMPARE(F.Selected("ListBox1"), QStringLiteral("Books"));
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
        QCOMPARE(F.Clip.Depth(), 0);
    }

    // After the store is released at close, a change reaches nothing; when the window goes, it leaves
    // the clipboard-viewer chain, once.
    void noCaptureAfterClose() {
        TFixture& F = Fresh();
        F.Start();
        F.Watch(true);
        F.Click("Button2");
        QVERIFY(!F.Form->Store());
        F.Clip.PutUnicode(u"late");
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
        QCOMPARE(F.Clip.Opens, 0);
        QCOMPARE(F.Services.Windows.Count("ChangeClipboardChain"), 0);
        F.Form.reset();
        QCOMPARE(F.Services.Windows.Count("ChangeClipboardChain"), 1);
        QCOMPARE(F.Services.Windows.ClipboardViewer(), Platform::HWND(0));
        F.Clip.PutUnicode(u"later");
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
    }

    // A capture that cannot be written is shown and kept: the next write takes it along.
    void autosaveWriteFailureKeepsTheCapture() {
        TFixture& F = Fresh();
        F.Start();
        F.Watch(true);
        F.Services.Files.FailReplace = ENOSPC;
        F.Dialogs.ExpectError(QStringLiteral("Stream write error."));
        F.Clip.PutUnicode(u"kept");
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
        F.Services.Files.FailReplace = 0;
        F.Clip.PutUnicode(u"next");
        const QList<TJotling> Added = Jotlings(F.StoreBytes().mid(ThreeInTwo.size()));
        QCOMPARE(Added.size(), 2);
        QCOMPARE(Added[0].Data, QByteArray("kept"));
        QCOMPARE(Added[1].Data, QByteArray("next"));
    }

    // Captures that fail while the error box of an earlier one is open open no box of their own: one box
    // at a time. They stay in memory, and the next write takes them all along.
    void failedCapturesShowOneBoxAtATime() {
        TFixture& F = Fresh();
        F.Start();
        F.Watch(true);
        F.Services.Files.FailReplace = ENOSPC;
        F.Dialogs.ExpectError(QStringLiteral("Stream write error."));
        F.Dialogs.WhileShowing = [&F] {
            for (const char16_t* Text : {u"second", u"third", u"fourth"})
                F.Clip.PutUnicode(Text);
        };
        F.Clip.PutUnicode(u"first");
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
        F.Services.Files.FailReplace = 0;
        F.Clip.PutUnicode(u"fifth");
        QStringList Data;
        for (const TJotling& J : Jotlings(F.StoreBytes().mid(ThreeInTwo.size())))
            Data << QString::fromUtf8(J.Data);
        QCOMPARE(Data, (QStringList{"first", "second", "third", "fourth", "fifth"}));
    }

    // "Watch clipboard" with the mouse switches watching and "Autosave" with it, keeping Autosave's
    // tick; the space bar changes the tick alone.
    void watchBox() {
        TFixture& F = Fresh();
        F.Start();
        QVERIFY(!F.Box("CheckBox1")->isChecked());
        QVERIFY(!F.Box("CheckBox2")->isEnabled());
        F.Clip.PutUnicode(u"before");
        QVERIFY(F.Memo().isEmpty());

        F.Watch(true);
        QVERIFY(F.Box("CheckBox2")->isChecked());
        F.Click("CheckBox1");
        QVERIFY(!F.Box("CheckBox1")->isChecked());
        QVERIFY(!F.Box("CheckBox2")->isEnabled());
        QVERIFY(F.Box("CheckBox2")->isChecked());
        F.Clip.PutUnicode(u"off");
        QCOMPARE(F.StoreBytes(), ThreeInTwo);

        F.Box("CheckBox1")->setFocus();
        QTest::keyClick(F.Box("CheckBox1"), Qt::Key_Space);
        QVERIFY(F.Box("CheckBox1")->isChecked());
        QVERIFY(!F.Box("CheckBox2")->isEnabled());
        F.Clip.PutUnicode(u"ticked by key");
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
        QVERIFY(F.Memo().isEmpty());

        // Unticked with the mouse, ticked again: watching, with Autosave back in force.
        F.Click("CheckBox1");
        F.Click("CheckBox1");
        QVERIFY(F.Box("CheckBox2")->isEnabled());
        QTest::keyClick(F.Box("CheckBox1"), Qt::Key_Space);
        QVERIFY(!F.Box("CheckBox1")->isChecked());
        QVERIFY(F.Box("CheckBox2")->isEnabled());
        F.Clip.PutUnicode(u"still watching");
        const QList<TJotling> Added = Jotlings(F.StoreBytes().mid(ThreeInTwo.size()));
        QCOMPARE(Added.size(), 1);
        QCOMPARE(Added[0].Data, QByteArray("\"still watching\""));
    }

    // "Copy" puts the selection, or the whole text, on the clipboard and is never taken in; watching
    // goes on as it was.
    void copy_data() {
        QTest::addColumn<bool>("Watching");
        QTest::addColumn<bool>("Autosave");
        QTest::addColumn<int>("SelectFrom"); // -1: nothing selected
        QTest::addColumn<QString>("Copied");
        QTest::newRow("all, not watching") << false << false << -1 << "one two\nthree";
        QTest::newRow("all, watching") << true << false << -1 << "one two\nthree";
        QTest::newRow("selection, watching") << true << false << 4 << "two\nthree";
        QTest::newRow("all, Autosave") << true << true << -1 << "one two\nthree";
        QTest::newRow("selection, Autosave") << true << true << 8 << "three";
    }
    void copy() {
        QFETCH(bool, Watching);
        QFETCH(bool, Autosave);
        QFETCH(int, SelectFrom);
        TFixture& F = Fresh();
        F.Start();
        if (Watching) F.Watch(Autosave);
        auto* Memo = F.Get<QPlainTextEdit>("Memo1");
        Memo->setPlainText(QStringLiteral("one two\nthree"));
        if (SelectFrom >= 0) {
            QTextCursor Cursor = Memo->textCursor();
            Cursor.setPosition(SelectFrom);
            Cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            Memo->setTextCursor(Cursor);
        }
        F.Click("Button7");
        QCOMPARE(F.Clip.Writes.size(), std::size_t(1));
        QTEST(QString::fromStdU16String(F.Clip.Writes.back()), "Copied");
        QTEST(Memo->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'), "Copied");
        QCOMPARE(F.Memo(), QStringLiteral("one two\nthree"));
        QVERIFY(F.Title().isEmpty());
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
        // Watching is as it was.
        F.Clip.PutUnicode(u"after");
        if (!Watching)
            QCOMPARE(F.Memo(), QStringLiteral("one two\nthree"));
        else if (Autosave)
            QCOMPARE(Jotlings(F.StoreBytes().mid(ThreeInTwo.size())).size(), 1);
        else
            QCOMPARE(F.Memo(), QStringLiteral("after"));
    }

    void copyEmptyEditorOrRefused() {
        TFixture& F = Fresh();
        F.Start();
        F.Watch(false);
        F.Click("Button7");
        QVERIFY(F.Clip.Writes.empty());
        F.Type("Memo1", QStringLiteral("text"));
        F.Clip.RefuseOpens = 1;
        F.Dialogs.ExpectError(QStringLiteral("Cannot open clipboard."));
        F.Click("Button7");
        QVERIFY(F.Clip.Writes.empty());
        // Watching survives the failed copy.
        F.Clip.PutUnicode(u"taken");
        QCOMPARE(F.Memo(), QStringLiteral("taken"));
    }

    // ---- With other programs, on the display's clipboard ---------------------------------------------

    void otherProgramIntoEditor() {
        TFixture& F = Fresh();
        F.Start(true);
        F.Watch(false);
        const QDateTime Before = QDateTime::currentDateTime();
        XclipPut(QByteArray("alpha from xclip"));
        QTRY_COMPARE(F.Memo(), QStringLiteral("alpha from xclip"));
        QVERIFY2(TakenBetween(F.Title(), Before, QDateTime::currentDateTime()), qPrintable(F.Title()));
        QCOMPARE(F.Group(), QStringLiteral("Clipboard"));
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
    }

    void otherProgramAutosaved() {
        TFixture& F = Fresh();
        F.Start(true);
        F.Watch(true);
        const QDateTime Before = QDateTime::currentDateTime();
        XclipPut(QByteArray("first line\r\nsecond ") + "\xE2\x9C\x93");
        QTRY_COMPARE(Jotlings(F.StoreBytes()).size(), 4);
        const TJotling Added = Jotlings(F.StoreBytes()).back();
        QVERIFY2(TakenBetween(QString::fromUtf8(Added.Title), Before, QDateTime::currentDateTime()),
                 Added.Title.constData());
        const QByteArray Expected =
            ThreeInTwo + Jotling(Added.Title, "\"first line\",\"second \xE2\x9C\x93\"", "Autosaved");
        QCOMPARE(F.StoreBytes(), Expected);
        QVERIFY(F.Memo().isEmpty());
        F.Click("Button2");
        QVERIFY(!F.Form->isVisible());
        QCOMPARE(F.StoreBytes(), Expected);
    }

    // The same text copied twice is two changes of the clipboard, and two captures.
    void sameTextTwiceTakenInTwice() {
        TFixture& F = Fresh();
        F.Start(true);
        F.Watch(true);
        XclipPut(QByteArray("again"));
        QTRY_COMPARE(Jotlings(F.StoreBytes()).size(), 4);
        XclipPut(QByteArray("again"));
        QTRY_COMPARE(Jotlings(F.StoreBytes()).size(), 5);
        const QList<TJotling> Added = Jotlings(F.StoreBytes().mid(ThreeInTwo.size()));
        for (const TJotling& J : Added)
            QCOMPARE(J.Data, QByteArray("again"));
    }

    // Another program puts five hundred distinct texts on the clipboard, each as soon as the one before
    // is there. A text replaced before the window could read it is lost; none is taken in twice (read
    // again for the next change) and none for a change before its own: what is taken in comes in the
    // order it was put. The last text stays on the clipboard and is taken in. Each xclip takes the
    // clipboard with a timestamp of its own; one Qt program taking it again and again without other
    // events gives many changes the same timestamp.
    void floodTakenInOnceAtMost_data() {
        QTest::addColumn<bool>("OneProgram");
        QTest::newRow("xclip for each text") << false;
        QTest::newRow("one program, shared timestamps") << true;
    }
    void floodTakenInOnceAtMost() {
        QFETCH(bool, OneProgram);
        TFixture& F = Fresh();
        F.Start(true);
        F.Watch(true);
        QProcess Flood;
        if (OneProgram) {
            Flood.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--flood"), QString::number(FloodTexts)});
        } else {
            QByteArray Script;
            for (int I = 0; I < FloodTexts; ++I)
                Script += "printf " + FloodText(I) + " | xclip -selection clipboard -t UTF8_STRING -i\n";
            Flood.start(QStringLiteral("sh"),
                        {QStringLiteral("-c"), QString::fromLatin1(Script + "echo put")});
        }
        QTRY_VERIFY_WITH_TIMEOUT(Flood.canReadLine(), 600000);
        QCOMPARE(Flood.readLine(), QByteArray("put\n"));
        const QByteArray Last = FloodText(FloodTexts - 1);
        QTRY_VERIFY(Jotlings(F.StoreBytes()).back().Data == Last);

        const QList<TJotling> Added = Jotlings(F.StoreBytes().mid(ThreeInTwo.size()));
        Flood.kill(); // the one program serves its last text until it ends
        Flood.waitForFinished();
        QSet<int> Taken;
        int Back = 0, Previous = -1;
        for (const TJotling& J : Added) {
            QVERIFY2(J.Data.startsWith("flood-") && J.Data.size() == Last.size(), J.Data.constData());
            const int I = J.Data.mid(6).toInt();
            Back += I < Previous;
            Previous = I;
            Taken.insert(I);
        }
        const qsizetype Twice = Added.size() - Taken.size();
        QVERIFY2(
            Twice == 0 && Back == 0,
            qPrintable(QStringLiteral("%1 of %2 texts taken in; %3 captures of a text taken in already, %4 "
                                      "captures of a text before an earlier one")
                           .arg(Taken.size())
                           .arg(FloodTexts)
                           .arg(Twice)
                           .arg(Back)));
    }

    void otherProgramsPictureIgnored() {
        TFixture& F = Fresh();
        F.Start(true);
        F.Watch(true);
        F.Type("Memo1", QStringLiteral("mine"));
        QSignalSpy Changes(QGuiApplication::clipboard(), &QClipboard::dataChanged);
        XclipPut(PngBytes(), QStringLiteral("image/png"));
        QTRY_VERIFY(Changes.count() >= 1); // the window has seen the change by now
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
        QCOMPARE(F.Memo(), QStringLiteral("mine"));
        F.Click("CheckBox2");
        XclipPut(QByteArray("text after the picture"));
        QTRY_COMPARE(F.Memo(), QStringLiteral("text after the picture"));
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
    }

    void copyToOtherPrograms_data() {
        QTest::addColumn<bool>("Autosave");
        QTest::addColumn<bool>("Selection");
        QTest::newRow("all") << false << false;
        QTest::newRow("selection") << false << true;
        QTest::newRow("all, Autosave") << true << false;
        QTest::newRow("selection, Autosave") << true << true;
    }
    void copyToOtherPrograms() {
        QFETCH(bool, Autosave);
        QFETCH(bool, Selection);
        TFixture& F = Fresh();
        F.Start(true);
        F.Watch(Autosave);
        auto* Memo = F.Get<QPlainTextEdit>("Memo1");
        Memo->setPlainText(Utf16(u"copied text ✓\nsecond line"));
        if (Selection) {
            QTextCursor Cursor = Memo->textCursor();
            Cursor.setPosition(7);
            Cursor.setPosition(15, QTextCursor::KeepAnchor);
            Memo->setTextCursor(Cursor);
        }
        QSignalSpy Changes(QGuiApplication::clipboard(), &QClipboard::dataChanged);
        F.Click("Button7");
        QCOMPARE(Changes.count(), 1); // reported inside the write, while the notifier was off
        const QString Copied = Selection ? Utf16(u"text ✓\ns") : Utf16(u"copied text ✓\nsecond line");
        QCOMPARE(QString::fromUtf8(XclipGet()), Copied);
        QCOMPARE(F.Memo(), Utf16(u"copied text ✓\nsecond line"));
        QVERIFY(F.Title().isEmpty());
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
        // Still watching: the next text from another program is taken in.
        XclipPut(QByteArray("marker"));
        if (Autosave) {
            QTRY_COMPARE(Jotlings(F.StoreBytes()).size(), 4);
            QCOMPARE(Jotlings(F.StoreBytes()).back().Data, QByteArray("marker"));
        } else {
            QTRY_COMPARE(F.Memo(), QStringLiteral("marker"));
        }
        QCOMPARE(Changes.count(), 2);
    }

    void spaceBarChangesOnlyTheTick() {
        TFixture& F = Fresh();
        F.Start(true);
        F.Box("CheckBox1")->setFocus();
        QTest::keyClick(F.Box("CheckBox1"), Qt::Key_Space);
        QVERIFY(F.Box("CheckBox1")->isChecked());
        QVERIFY(!F.Box("CheckBox2")->isEnabled());
        QSignalSpy Changes(QGuiApplication::clipboard(), &QClipboard::dataChanged);
        XclipPut(QByteArray("not taken"));
        QTRY_VERIFY(Changes.count() >= 1);
        QVERIFY(F.Memo().isEmpty());
        QVERIFY(F.Title().isEmpty());
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
    }
};

int main(int argc, char** argv) {
    RunUnderXvfb(argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (argc > 2 && std::strcmp(argv[1], "--flood") == 0) return PutFlood(argc, argv);
    QApplication App(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TestClipboard Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_clipboard.moc"
