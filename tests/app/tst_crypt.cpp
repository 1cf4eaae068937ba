// Encrypt and Decrypt of the note in the editor, driven like a user with scripted passphrase prompts.
// Expected notes are computed from the published algorithms (Qt's SHA-1 and Base64, an RC4 of the
// tests' own: tests/support/ReferenceCipher.h), not by the program's components.
#include "app/unit2.h"
#include "platform/qt/QtDialogs.h"
#include "store/CommaText.h"
#include "tests/fakes/FakeServices.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/ReferenceCipher.h"
#include "tests/support/StoreText.h"
#include "tests/support/WindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>
#include <optional>

namespace {

const QString Caption = QStringLiteral("Jotling Passphrase");
const QString Enter = QStringLiteral("Enter passphrase");
const QString ReEnter = QStringLiteral("Re-enter passphrase");

// The editor's text as the program holds it: 8-bit (UTF-8 here), CR LF between lines.
QByteArray Bytes(const QString& EditorText) {
    return QString(EditorText).replace(u'\n', QStringLiteral("\r\n")).toUtf8();
}

// The encrypted note for an editor text and a passphrase.
QString KnownNote(const QString& EditorText, const QString& Passphrase) {
    return QString::fromLatin1(EncryptedNote(Passphrase.toUtf8(), Bytes(EditorText)));
}

// A window on a store of its own, with scripted dialogs.
struct TFixture : TWindowFixture {
    void Start(const QByteArray& Store = {}) {
        Write(Store);
        TWindowFixture::Start();
    }
    // Starts on a store holding the jotling "Note" with Lines and opens it: the editor holds the lines,
    // each followed by a line break, and is not modified.
    void Open(const QStringList& Lines) {
        TLineList Data;
        for (const QString& Line : Lines)
            Data.push_back(Line.toStdString());
        Start(Jotling("Note", QByteArray::fromStdString(EncodeCommaText(Data)), "Home"));
        ClickItem("ListBox1", QStringLiteral("Note"));
        QVERIFY(!Modified());
    }
    // The editor's text with LF between its lines; unlike toPlainText(), no-break spaces stay.
    QString Memo() const {
        return Editor()->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
    }
    // The editor's text as typed by a user (so it counts as modified).
    void Put(const QString& Text) { Editor()->setPlainText(Text); }
    bool Modified() const { return Editor()->document()->isModified(); }
    // Encrypt with Passphrase typed twice.
    void Encrypt(const QString& Passphrase) {
        Dialogs.ExpectInputQuery(Caption, Enter, Passphrase);
        Dialogs.ExpectInputQuery(Caption, ReEnter, Passphrase);
        Click("Button10");
    }
    void Decrypt(const std::optional<QString>& Passphrase) {
        Dialogs.ExpectInputQuery(Caption, Enter, Passphrase);
        Click("Button11");
    }
};

} // namespace

class TestCrypt : public TWindowTestOf<TFixture> {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // The tests' own RC4 against published vectors: Wikipedia's "Key"/"Plaintext" and the first
        // key stream bytes of RFC 6229 for the 40-bit key 0102030405.
        QCOMPARE(Rc4("Key", "Plaintext").toHex(), QByteArray("bbf316e8d940af0ad3"));
        QCOMPARE(Rc4(QByteArray::fromHex("0102030405"), QByteArray(8, '\0')).toHex(),
                 QByteArray("b2396305f03dc027"));
    }

    // Encrypt gives the note computed independently, as one line, and Decrypt with the same passphrase
    // gives back the text exactly.
    void roundTrip_data() {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QString>("Passphrase");
        QTest::newRow("one line") << "Meet at noon"
                                  << "secret";
        QTest::newRow("line breaks and blank line") << "first\n\n  indented\nlast\n"
                                                    << "secret";
        QTest::newRow("blanks around") << "  blanks around  "
                                       << "two words";
        QTest::newRow("only spaces") << "   "
                                     << "x";
        QTest::newRow("only line breaks") << "\n\n"
                                          << "x";
        QTest::newRow("beyond ASCII")
            << QStringLiteral("Grüße — naïve café, 日本語 🙂") << QStringLiteral("pässwörd");
        QTest::newRow("tab and no-break space") << QStringLiteral("a\tb\u00a0c") << " padded ";
        QTest::newRow("long")
            << QString(QStringLiteral("The quick brown fox jumps over the lazy dog. ")).repeated(60) << "k";
        QTest::newRow("255-character passphrase") << "text" << QString(255, u'p');
    }
    void roundTrip() {
        QFETCH(QString, Text);
        QFETCH(QString, Passphrase);
        TFixture& F = Fresh();
        F.Start();
        F.Put(Text);
        F.Encrypt(Passphrase);
        QCOMPARE(F.Memo(), KnownNote(Text, Passphrase));
        QCOMPARE(F.Editor()->document()->blockCount(), 1);
        QVERIFY(F.Modified());
        F.Decrypt(Passphrase);
        QCOMPARE(F.Memo(), Text);
        QVERIFY(F.Modified());
    }

    // No salt and no state carried from one command to the next: the same text and passphrase give the
    // same note every time, another passphrase another one.
    void sameTextSameNote() {
        TFixture& F = Fresh();
        F.Start();
        const QString Text = QStringLiteral("same\ntext");
        F.Put(Text);
        F.Encrypt(QStringLiteral("one"));
        const QString First = F.Memo();
        F.Put(Text);
        F.Encrypt(QStringLiteral("one"));
        QCOMPARE(F.Memo(), First);
        F.Put(Text);
        F.Encrypt(QStringLiteral("two"));
        QVERIFY(F.Memo() != First);
        QCOMPARE(F.Memo(), KnownNote(Text, QStringLiteral("two")));
    }

    // A note made elsewhere decrypts; an empty passphrase is accepted by Decrypt without a word.
    void knownNoteDecrypts_data() {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QString>("Passphrase");
        QTest::newRow("plain") << "Attack at dawn\n"
                               << "Secret";
        QTest::newRow("empty passphrase") << "still readable"
                                          << "";
        QTest::newRow("non-ASCII passphrase") << QStringLiteral("Zürich\n") << QStringLiteral("Ünïcödé €");
    }
    void knownNoteDecrypts() {
        QFETCH(QString, Text);
        QFETCH(QString, Passphrase);
        TFixture& F = Fresh();
        F.Start();
        F.Put(KnownNote(Text, Passphrase));
        F.Decrypt(Passphrase);
        QCOMPARE(F.Memo(), Text);
    }

    // The marker is "enc" byte for byte. What needs no change is left alone without a prompt, and the
    // editor is marked modified all the same.
    void marker_data() {
        QTest::addColumn<QString>("Button");
        QTest::addColumn<QString>("Line");
        QTest::addColumn<bool>("Prompted");
        QTest::newRow("Encrypt, already encrypted") << "Button10"
                                                    << "encQUJD" << false;
        QTest::newRow("Encrypt, plain text starting with enc") << "Button10"
                                                               << "encyclopaedia" << false;
        QTest::newRow("Encrypt, Enc is plain") << "Button10"
                                               << "Enclosed: the list" << true;
        QTest::newRow("Encrypt, ENC is plain") << "Button10"
                                               << "ENCLOSED" << true;
        QTest::newRow("Decrypt, Enc is plain") << "Button11"
                                               << "Enclosed: the list" << false;
        QTest::newRow("Decrypt, ENC is plain") << "Button11"
                                               << "ENCQUJD" << false;
        QTest::newRow("Decrypt, no marker") << "Button11"
                                            << "plain words" << false;
    }
    void marker() {
        QFETCH(QString, Button);
        QFETCH(QString, Line);
        QFETCH(bool, Prompted);
        TFixture& F = Fresh();
        F.Open({Line});
        const QString Before = F.Memo();
        if (Prompted) {
            F.Encrypt(QStringLiteral("pw"));
            QCOMPARE(F.Memo(), KnownNote(Before, QStringLiteral("pw")));
        } else {
            F.Click(Button.toLatin1().constData());
            QCOMPARE(F.Memo(), Before);
        }
        QVERIFY(F.Modified());
    }

    // Cancel at any prompt leaves the text as it was, line breaks included; the editor is marked
    // modified.
    void cancel_data() {
        QTest::addColumn<QString>("Button");
        QTest::addColumn<QStringList>("Lines");
        QTest::addColumn<int>("CancelAt");
        QTest::newRow("Encrypt, first prompt") << "Button10" << QStringList{"plain", "text"} << 1;
        QTest::newRow("Encrypt, second prompt") << "Button10" << QStringList{"plain", "text"} << 2;
        const QString Note = KnownNote(QStringLiteral("hidden words"), QStringLiteral("pw"));
        QTest::newRow("Decrypt, note over two lines")
            << "Button11" << QStringList{Note.left(9), Note.mid(9)} << 1;
    }
    void cancel() {
        QFETCH(QString, Button);
        QFETCH(QStringList, Lines);
        QFETCH(int, CancelAt);
        TFixture& F = Fresh();
        F.Open(Lines);
        const QString Before = F.Memo();
        if (CancelAt == 2) F.Dialogs.ExpectInputQuery(Caption, Enter, QStringLiteral("pw"));
        F.Dialogs.ExpectInputQuery(Caption, CancelAt == 2 ? ReEnter : Enter, std::nullopt);
        F.Click(Button.toLatin1().constData());
        QCOMPARE(F.Memo(), Before);
        QVERIFY(F.Modified());
    }

    // A blank first entry fails before the second prompt; entries differing in case differ. The error
    // box shows why; the editor keeps its text and its flag.
    void badPassphrases_data() {
        QTest::addColumn<QString>("First");
        QTest::addColumn<std::optional<QString>>("Second");
        QTest::addColumn<QString>("Error");
        QTest::newRow("blank") << "" << std::optional<QString>() << "Passphrase cannot be a blank.";
        QTest::newRow("letter case") << "Secret" << std::optional<QString>(QStringLiteral("secret"))
                                     << "Incorrectly re-entered passphrase.";
        QTest::newRow("trailing blank") << "Secret" << std::optional<QString>(QStringLiteral("Secret "))
                                        << "Incorrectly re-entered passphrase.";
    }
    void badPassphrases() {
        QFETCH(QString, First);
        QFETCH(std::optional<QString>, Second);
        QFETCH(QString, Error);
        TFixture& F = Fresh();
        F.Open({QStringLiteral("keep me")});
        const QString Before = F.Memo();
        F.Dialogs.ExpectInputQuery(Caption, Enter, First);
        if (Second) F.Dialogs.ExpectInputQuery(Caption, ReEnter, *Second);
        F.Dialogs.ExpectError(Error);
        F.Click("Button10");
        QCOMPARE(F.Memo(), Before);
        QVERIFY(!F.Modified());
    }

    // Decrypt on the bare marker, or on fewer than four characters once the line breaks are gone, asks
    // and then leaves the editor empty.
    void bareMarker_data() {
        QTest::addColumn<QString>("Text");
        QTest::newRow("marker only") << "enc";
        QTest::newRow("three characters") << "encQUJ";
        QTest::newRow("three over two lines") << "encQU\nJ\n";
    }
    void bareMarker() {
        QFETCH(QString, Text);
        TFixture& F = Fresh();
        F.Start();
        F.Put(Text);
        F.Decrypt(QStringLiteral("pw"));
        QCOMPARE(F.Memo(), QString());
        QVERIFY(F.Modified());
    }

    void emptyEditor() {
        TFixture& F = Fresh();
        F.Start();
        F.Dialogs.ExpectMessage(QStringLiteral("You must have text to encrypt!"));
        F.Click("Button10");
        QVERIFY(!F.Modified());
        F.Click("Button11");
        QCOMPARE(F.Memo(), QString());
        QVERIFY(F.Modified());
    }

    // A note longer than the editor is wide is saved as the lines the editor shows it in; reopened, it
    // holds line breaks that Decrypt removes before decoding.
    void wrappedNoteSavedAndReopened() {
        TFixture& F = Fresh();
        F.Start();
        const QString Text =
            QStringLiteral("Account 12345678, PIN 0000.\nCall Anna about the keys. ").repeated(8);
        F.Put(Text);
        F.Encrypt(QStringLiteral("wrap"));
        const QString Note = F.Memo();
        QVERIFY(F.Editor()->document()->firstBlock().layout()->lineCount() > 2);
        F.Get<QLineEdit>("Edit1")->setText(QStringLiteral("Locked"));
        F.Get<QLineEdit>("Edit1")->setModified(true);
        F.Get<QComboBox>("ComboBox2")->setEditText(QStringLiteral("Home"));
        F.Click("Button3");
        F.Click("Button5");
        F.ClickItem("ListBox1", QStringLiteral("Locked"));
        QVERIFY(F.Editor()->document()->blockCount() > 3);
        QCOMPARE(F.Memo().remove(u'\n'), Note);
        F.Decrypt(QStringLiteral("wrap"));
        QCOMPARE(F.Memo(), Text);
    }

    // The program's prompt: caption and prompt text, an entry that hides what is typed and takes at
    // most 255 characters, OK as the default button; Escape cancels and leaves the value alone.
    void qtPrompt() {
        TQtDialogs Dialogs;
        QString Seen;
        WhenModal([&Seen](QWidget* Modal) {
            auto* Edit = Modal->findChild<QLineEdit*>();
            auto* Label = Modal->findChild<QLabel*>();
            auto* Buttons = Modal->findChild<QDialogButtonBox*>();
            Seen = QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(Modal->windowTitle(), Label->text(), Edit->text())
                       .arg(Edit->echoMode() == QLineEdit::Password)
                       .arg(Edit->maxLength())
                       .arg(Buttons->button(QDialogButtonBox::Ok)->isDefault());
            Edit->setFocus();
            QTest::keyClicks(Edit, QString(300, u'x'));
            QTest::keyClick(Edit, Qt::Key_Return);
        });
        QString Value = QStringLiteral("start");
        QVERIFY(Dialogs.InputQuery(Caption, Enter, Value));
        QCOMPARE(Seen, QStringLiteral("Jotling Passphrase|Enter passphrase|start|1|255|1"));
        QCOMPARE(Value, QStringLiteral("start") + QString(250, u'x'));

        WhenModal([](QWidget* Modal) {
            auto* Edit = Modal->findChild<QLineEdit*>();
            QTest::keyClicks(Edit, QStringLiteral("typed"));
            QTest::keyClick(Edit, Qt::Key_Escape);
        });
        Value = QStringLiteral("kept");
        QVERIFY(!Dialogs.InputQuery(Caption, ReEnter, Value));
        QCOMPARE(Value, QStringLiteral("kept"));
    }
};

QTEST_MAIN(TestCrypt)
#include "tst_crypt.moc"
