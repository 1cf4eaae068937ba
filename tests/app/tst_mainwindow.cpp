// The main window driven like a user: offscreen, controls found by their names, dialogs scripted.
#include "app/unit2.h"
#include "tests/fakes/FakeServices.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace {

// Asked on two occasions below: when another title is clicked while the editor holds changes, and
// when the window is left with such changes. The New button asks with NotSaved instead.
const QString Modified = QStringLiteral("The jotling has been modified.  Do you want to save it?");
const QString Replace = QStringLiteral("This will replace an existing Jotling Title.  Continue?");
const QString NotSaved = QStringLiteral("This jotling hasn't been saved yet. Do you want to save it?");
const QString SureDelete = QStringLiteral("Are you sure you want to delete?");
// Shown when a save is tried with an empty group, or with a title that is empty or all blanks. A
// group of blanks passes.
const QString MustHave = QStringLiteral("Must have Group and Title!");

// Store files as the program writes them.
QByteArray Jotling(const QByteArray& Title, const QByteArray& Data, const QByteArray& Group) {
    // Jotling("Books", "Dune", "Home") gives an empty line, [Books], Data=Dune and Group=Home,
    // each ended by CR LF. The empty line comes before the section, so results can be joined with
    // + into a whole store. Data has to be passed in its stored form: nothing is quoted here, so a
    // value with blanks needs its double quotes from the caller.
    return "\r\n[" + Title + "]\r\nData=" + Data + "\r\nGroup=" + Group + "\r\n";
}
// Home has two jotlings and Work has one. Books comes last here but first in the sorted title
// list, so tests can tell file order from display order, and erasing it leaves its empty line at
// the end of the file.
const QByteArray ThreeInTwo = Jotling("Shopping list", "eggs,milk,\"brown bread\"", "Home") +
                              Jotling("Work plan", "\"Call Anna\",Report", "Work") +
                              Jotling("Books", "Dune", "Home");

// A window on a store file in a folder of its own, with scripted dialogs and a tray icon.
struct TFixture : TWindowFixture {
    // Bound to the Services of the base part, which is constructed before this member, so the
    // reference is valid for the whole life of the fixture.
    TFakeTrayIcon& Tray = Services.TrayIcon;

    // The result is compared with Holding(), which builds both wordings of the line.
    QString Status() const { return Get<QLabel>("Label1")->text(); }
};

// The line says "bits of information" after a start and keeps that wording while no command has
// changed the store. A save or a delete that went through switches it to "jotlings": Holding(4,
// true) gives "Currently holding 4 jotlings".
QString Holding(int N, bool Jotlings) {
    return Jotlings ? QStringLiteral("Currently holding %1 jotlings").arg(N)
                    : QStringLiteral("Currently holding %1 bits of information").arg(N);
}

} // namespace

// Each window test gets its fixture from Fresh(), sets up what must hold before the start, calls
// Start(), and scripts a dialog before the action that opens it. cleanup() then checks that the
// dialogs went as scripted, so a test that expects no question simply scripts none.
class TestMainWindow : public QObject {
    Q_OBJECT

  private:
    // A member and not a local of each test, because cleanup() has to read the dialog record after
    // the test function has returned, which it also does early when a QCOMPARE fails.
    std::unique_ptr<TFixture> m_f;

    // The store is written before the window exists, and Start() is left to the caller so that
    // service failures or extra files can be set up first. With Missing no file is made and Store
    // is ignored. The returned reference is valid until the next call, which destroys the fixture
    // it replaces.
    TFixture& Fresh(const QByteArray& Store, bool Missing = false) {
        m_f = std::make_unique<TFixture>();
        if (!Missing) m_f->Write(Store);
        return *m_f;
    }

  private slots:
    // Qt Test runs this after each test function and after each data row. The problems are copied
    // out before the fixture that holds them is destroyed, and the check comes last because
    // QVERIFY2 returns on failure and would otherwise leave the window alive for the next test.
    void cleanup() {
        // storePath and sortUnique make no window, so there may be no fixture here.
        if (!m_f) return;
        const QString Problems = m_f->Dialogs.Problems();
        m_f.reset();
        QVERIFY2(Problems.isEmpty(), qPrintable(Problems));
    }

    void storePath_data() {
        QTest::addColumn<QString>("Exe");
        QTest::addColumn<QString>("Store");
        QTest::newRow("extension replaced") << "/opt/tools/notes.exe"
                                            << "/opt/tools/notes.ini";
        QTest::newRow("no extension") << "/opt/tools/zivevide"
                                      << "/opt/tools/zivevide.ini";
        // A dot counts as the start of an extension in the last path part alone. Cutting at the
        // last dot of the whole path would give "/opt/z.ini" here.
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

    void sortUnique_data() {
        QTest::addColumn<QStringList>("In");
        QTest::addColumn<QStringList>("Out");
        // work and Work count as one entry, as do Home and HOME, and the spelling met first stays:
        // five entries become three.
        QTest::newRow("case ignored, first kept")
            << QStringList{"work", "Home", "Work", "apple", "HOME"} << QStringList{"apple", "Home", "work"};
        QTest::newRow("empty") << QStringList{} << QStringList{};
        // The order is that of text, not of numbers, so "10" comes before "2". Ignoring case puts
        // "b" before "NIL", while plain byte order would put the capital N first.
        QTest::newRow("symbols and digits")
            << QStringList{"b", "*", "10", "2", "NIL"} << QStringList{"*", "10", "2", "b", "NIL"};
    }
    void sortUnique() {
        QFETCH(QStringList, In);
        QFETCH(QStringList, Out);
        TLineList Lines;
        for (const QString& S : In)
            Lines.push_back(S.toStdString());
        // The list is sorted and thinned in place, so the same Lines is read back below.
        Platform::TLocale().SortUniqueIgnoreCase(Lines);
        QStringList Result;
        for (const std::string& S : Lines)
            Result << QString::fromStdString(S);
        QCOMPARE(Result, Out);
    }

    // An empty ClickGroup means that no group is clicked, and the row then describes what the
    // start itself selects. Count is the number of all jotlings in the store, not of the titles
    // listed.
    void startUp_data() {
        QTest::addColumn<QByteArray>("Store");
        QTest::addColumn<bool>("Missing");
        QTest::addColumn<QString>("ClickGroup");
        QTest::addColumn<QStringList>("Groups");
        QTest::addColumn<QString>("SelectedGroup");
        QTest::addColumn<QStringList>("Titles");
        QTest::addColumn<int>("Count");
        // No file exists, which is no error: both lists are empty, nothing is selected and the
        // count is 0.
        QTest::newRow("first start") << QByteArray() << true << "" << QStringList{} << "" << QStringList{}
                                     << 0;
        QTest::newRow("three jotlings in two groups")
            << ThreeInTwo << false << "" << QStringList{"Home", "Work"} << "Home"
            << QStringList{"Books", "Shopping list"} << 3;
        QTest::newRow("other group clicked") << ThreeInTwo << false << "Work" << QStringList{"Home", "Work"}
                                             << "Work" << QStringList{"Work plan"} << 3;
        // The group list merges work and Work under the first spelling, but the titles are matched
        // by exact case. Upper, stored under Work, is therefore missing from the list of work,
        // while the count still includes it.
        const QByteArray WorkAndWork = Jotling("lower", "a", "work") + Jotling("Upper", "b", "Work") +
                                       Jotling("also lower", "c", "work");
        QTest::newRow("Work and work") << WorkAndWork << false << "" << QStringList{"work"} << "work"
                                       << QStringList{"also lower", "lower"} << 3;
        // Selecting "*" lists Homely from another group as well and Starred twice, and leaves out
        // the jotling that has no Group line. The count is 3 all the same.
        const QByteArray Star =
            Jotling("Starred", "s", "*") + Jotling("Homely", "h", "Home") + "\r\n[No group]\r\nData=n\r\n";
        QTest::newRow("star group") << Star << false << "*" << QStringList{"*", "Home"} << "*"
                                    << QStringList{"Homely", "Starred", "Starred"} << 3;
        // A missing Group line, a group of blanks and a literal NIL all end up under the one entry
        // NIL. That makes three titles there, and the fourth jotling stays in Home.
        const QByteArray Nil = Jotling("Literal nil", "x", "NIL") + "\r\n[Groupless]\r\nData=y\r\n" +
                               Jotling("Blank group", "z", "   ") + Jotling("Kept", "k", "Home");
        QTest::newRow("NIL group") << Nil << false << "NIL" << QStringList{"Home", "NIL"} << "NIL"
                                   << QStringList{"Blank group", "Groupless", "Literal nil"} << 4;
    }
    void startUp() {
        QFETCH(QByteArray, Store);
        QFETCH(bool, Missing);
        QFETCH(QString, ClickGroup);
        TFixture& F = Fresh(Store, Missing);
        F.Start();
        // Starting must not rewrite the store, nor create one with content where there was none.
        QCOMPARE(F.StoreBytes(), Store);
        if (!ClickGroup.isEmpty()) F.ClickItem("ListBox2", ClickGroup);
        QTEST(F.Items("ListBox2"), "Groups");
        QTEST(F.Selected("ListBox2"), "SelectedGroup");
        QTEST(F.Items("ListBox1"), "Titles");
        // The group field offers as many groups as the list shows, so both have to be filled
        // together.
        QCOMPARE(F.Get<QComboBox>("ComboBox2")->count(), F.Items("ListBox2").size());
        QVERIFY(F.Tray.Shown());
        QFETCH(int, Count);
        QCOMPARE(F.Status(), Holding(Count, false));
    }

    // CheckBox4 switches the title list between all jotlings and those of the selected group. The
    // group selection has to survive the switch, or the second click could not bring back the
    // titles of Work.
    void allBox() {
        TFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.ClickItem("ListBox2", QStringLiteral("Work"));
        F.Click("CheckBox4");
        QCOMPARE(F.Items("ListBox1"), (QStringList{"Books", "Shopping list", "Work plan"}));
        QCOMPARE(F.Selected("ListBox2"), QStringLiteral("Work"));
        F.Click("CheckBox4");
        QCOMPARE(F.Items("ListBox1"), QStringList{"Work plan"});
        QCOMPARE(F.Selected("ListBox2"), QStringLiteral("Work"));
    }

    // Neither jotling has a Group line, so ticking CheckBox4 is what brings their titles into the
    // list.
    void allBoxWithoutGroups() {
        TFixture& F = Fresh("\r\n[b]\r\nData=1\r\n\r\n[A]\r\nData=2\r\n");
        F.Start();
        F.Click("CheckBox4");
        QCOMPARE(F.Items("ListBox1"), (QStringList{"A", "b"}));
        // A refresh of the groups empties the title list even though the box stays ticked.
        F.Form->RefreshGroups();
        QCOMPARE(F.Items("ListBox1"), QStringList{});
        // The first click takes the tick away and the second sets it again, which fills the list.
        F.Click("CheckBox4");
        F.Click("CheckBox4");
        QCOMPARE(F.Items("ListBox1"), (QStringList{"A", "b"}));
    }

    // Stored values are separated by commas, and each becomes one editor line with a line break
    // after it. The double quotes around a value are taken off.
    void openJotling_data() {
        QTest::addColumn<QString>("Title");
        QTest::addColumn<QString>("Memo");
        QTest::addColumn<QString>("Group");
        QTest::newRow("lines and group") << "Shopping list"
                                         << "eggs\nmilk\nbrown bread\n"
                                         << "Home";
        // A jotling without a Data line and one with an empty Data line both show the same two
        // lines, "No" and "entry". NO GROUP stands in the group field when there is no Group line.
        QTest::newRow("no data, no group") << "Bare"
                                           << "No\nentry\n"
                                           << "NO GROUP";
        QTest::newRow("empty data") << "Empty"
                                    << "No\nentry\n"
                                    << "Home";
    }
    void openJotling() {
        QFETCH(QString, Title);
        TFixture& F = Fresh(ThreeInTwo + "\r\n[Bare]\r\n" + Jotling("Empty", "", "Home"));
        F.Start();
        // Bare has no group, so its title is reached through the list of all jotlings.
        F.Click("CheckBox4");
        // Leaves a text and a set flag in the title field, so that the checks below prove that
        // opening replaces the one and clears the other.
        F.Type("Edit1", QStringLiteral("typed"));
        F.ClickItem("ListBox1", Title);
        QCOMPARE(F.Title(), Title);
        QTEST(F.Memo(), "Memo");
        QTEST(F.Group(), "Group");
        // Both flags must be clear after opening, because Save and the questions about unsaved
        // text go by them.
        QVERIFY(!F.Get<QLineEdit>("Edit1")->isModified());
        QVERIFY(!F.Get<QPlainTextEdit>("Memo1")->document()->isModified());
    }

    // A non-empty Message is the refusal expected, and a ReplaceAnswer of 0 means that no question
    // about replacing comes. Added holds the bytes the save appends, empty when nothing is saved,
    // and Erased tells whether the old NOTES leaves the file.
    void save_data() {
        QTest::addColumn<QString>("Title");
        QTest::addColumn<QString>("Group");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QString>("Message");
        QTest::addColumn<int>("ReplaceAnswer");
        QTest::addColumn<QByteArray>("Added");
        QTest::addColumn<bool>("Erased");
        const QByteArray None;
        // The title is stored without its outer blanks, and the line "one two" gets double quotes
        // because it contains a blank.
        QTest::newRow("new jotling") << "  Plans  "
                                     << "Home"
                                     << "one two"
                                     << "" << 0 << Jotling("Plans", "\"one two\"", "Home") << false;
        QTest::newRow("empty editor") << "Plans"
                                      << "Home"
                                      << ""
                                      << "" << 0 << Jotling("Plans", "", "Home") << false;
        // Unlike the title, the group is neither trimmed nor refused when it is all blanks: both
        // blanks reach the file.
        QTest::newRow("blank group passes") << "Plans"
                                            << "  "
                                            << "x"
                                            << "" << 0 << Jotling("Plans", "x", "  ") << false;
        QTest::newRow("empty group") << "Plans"
                                     << ""
                                     << "x" << MustHave << 0 << None << false;
        QTest::newRow("blank title") << "   "
                                     << "Home"
                                     << "x" << MustHave << 0 << None << false;
        // Titles are compared without regard to case, so Notes counts as an existing title. After
        // Yes the new spelling is what stands in the file.
        QTest::newRow("Notes over NOTES, Yes") << "Notes"
                                               << "Home"
                                               << "new"
                                               << "" << int(IDYES) << Jotling("Notes", "new", "Home") << true;
        QTest::newRow("Notes over NOTES, No") << "Notes"
                                              << "Home"
                                              << "new"
                                              << "" << int(IDNO) << None << false;
    }
    void save() {
        QFETCH(QString, Title);
        QFETCH(QString, Group);
        QFETCH(QString, Text);
        QFETCH(QString, Message);
        QFETCH(int, ReplaceAnswer);
        QFETCH(QByteArray, Added);
        QFETCH(bool, Erased);
        // NOTES is put last, so replacing it shows both effects at the end of the file: the empty
        // line that stays and the new jotling after it.
        const QByteArray Old = ThreeInTwo + Jotling("NOTES", "old", "Home");
        TFixture& F = Fresh(Old);
        F.Start();
        F.Type("Edit1", Title);
        F.Type("Memo1", Text);
        F.Type("ComboBox2", Group);
        if (!Message.isEmpty()) F.Dialogs.ExpectMessage(Message);
        if (ReplaceAnswer)
            F.Dialogs.ExpectMessageBox(QStringLiteral("Save a Jotling"), Replace, TMsgButtons::YesNo,
                                       ReplaceAnswer);
        F.Click("Button3");
        // A save is on disk when the command returns, replacing included: the old version leaves the
        // file in the same write. The empty line before an erased last jotling stays.
        const QByteArray WithoutOld = ThreeInTwo + "\r\n";
        // From here on Saved chooses the expectation. For Notes with Yes the file is the three
        // first jotlings, one empty line and the new Notes; for a refused save it is the old file
        // byte for byte.
        const bool Saved = !Added.isEmpty();
        QCOMPARE(F.StoreBytes(), Saved ? (Erased ? WithoutOld : Old) + Added : Old);
        // The store starts with 4 jotlings. A new title makes 5, a replacement keeps 4, and a
        // refused save leaves the wording from the start.
        QCOMPARE(F.Status(), Saved ? Holding(Erased ? 4 : 5, true) : Holding(4, false));
        // A save clears the editor's flag, while a refused one must leave it set, or the typed
        // text would be lost on closing without a question.
        QCOMPARE(F.Get<QPlainTextEdit>("Memo1")->document()->isModified(), !Saved && !Text.isEmpty());
        // Leaving with what was not saved asks first.
        if (!Saved)
            F.Dialogs.ExpectMessageBox(QStringLiteral("Diziravu"), Modified, TMsgButtons::YesNoCancel, IDNO,
                                       true);
        F.Form->close();
        // Closing with No adds nothing to the file, and closing after a save does not write the
        // jotling twice.
        QCOMPARE(F.StoreBytes(), (Erased ? WithoutOld : Old) + Added);
    }

    void saveWithoutChanges() {
        // Only the group changed: the flags are clear, so Save stores nothing and only refreshes.
        TFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.ClickItem("ListBox1", QStringLiteral("Books"));
        F.Get<QComboBox>("ComboBox2")->setEditText(QStringLiteral("Work"));
        F.ClickItem("ListBox2", QStringLiteral("Work"));
        F.Click("Button3");
        // Had the save moved Books to its new group, its title would be listed here beside Work
        // plan.
        QCOMPARE(F.Items("ListBox1"), QStringList{"Work plan"});
        F.Form->close();
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
    }

    // The selection is kept by position, not by name. C is second of B and C; saving into the new
    // group A makes the list A, B, C, so the second entry is now B and the titles shown are those
    // of B. The group field still says A.
    void saveKeepsGroupPosition() {
        TFixture& F = Fresh(Jotling("b1", "x", "B") + Jotling("c1", "y", "C"));
        F.Start();
        F.ClickItem("ListBox2", QStringLiteral("C"));
        F.Type("Edit1", QStringLiteral("a1"));
        F.Type("ComboBox2", QStringLiteral("A"));
        F.Click("Button3");
        QCOMPARE(F.Items("ListBox2"), (QStringList{"A", "B", "C"}));
        QCOMPARE(F.Selected("ListBox2"), QStringLiteral("B"));
        QCOMPARE(F.Items("ListBox1"), QStringList{"b1"});
        QCOMPARE(F.Group(), QStringLiteral("A"));
    }

    // SaveStop is what halts the save after Yes: the missing title or the question about
    // replacing, answered No. Opened tells whether Books is loaded in the end, and SelectedTitle
    // which entry the title list then marks.
    void unsavedPrompt_data() {
        QTest::addColumn<int>("Answer");
        QTest::addColumn<QString>("Title");
        QTest::addColumn<QString>("SaveStop");
        QTest::addColumn<bool>("Opened");
        QTest::addColumn<QString>("SelectedTitle");
        // A save that goes through ends the matter: the lists are rebuilt without a selected
        // title, Books is not opened, and the saved text stays in the editor.
        QTest::newRow("Yes, saved") << int(IDYES) << "Draft"
                                    << "" << false << "";
        // When the save is halted, Books is opened all the same and takes the place of the typed
        // words, just as after No.
        QTest::newRow("Yes, no title") << int(IDYES) << "" << MustHave << true << "Books";
        QTest::newRow("Yes, replace refused") << int(IDYES) << "Shopping list" << Replace << true << "Books";
        QTest::newRow("No") << int(IDNO) << "Draft"
                            << "" << true << "Books";
        // Cancel keeps the typed text, but the mark in the list has already moved to Books, so
        // list and editor show different jotlings.
        QTest::newRow("Cancel") << int(IDCANCEL) << "Draft"
                                << "" << false << "Books";
    }
    void unsavedPrompt() {
        QFETCH(int, Answer);
        QFETCH(QString, Title);
        QFETCH(QString, SaveStop);
        QFETCH(bool, Opened);
        TFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.Type("Edit1", Title);
        F.Type("ComboBox2", QStringLiteral("Home"));
        F.Type("Memo1", QStringLiteral("unsaved words"));
        // Scripted before the click, since the question comes up while the click is being handled.
        // The second box, if any, follows in the order in which the window asks.
        F.Dialogs.ExpectMessageBox(QStringLiteral("Diziravu"), Modified, TMsgButtons::YesNoCancel, Answer,
                                   true);
        if (SaveStop == MustHave)
            F.Dialogs.ExpectMessage(MustHave);
        else if (SaveStop == Replace)
            F.Dialogs.ExpectMessageBox(QStringLiteral("Save a Jotling"), Replace, TMsgButtons::YesNo, IDNO);
        F.ClickItem("ListBox1", QStringLiteral("Books"));
        QCOMPARE(F.Memo(), Opened ? QStringLiteral("Dune\n") : QStringLiteral("unsaved words"));
        QTEST(F.Selected("ListBox1"), "SelectedTitle");
    }

    // Undo brings the old text back, yet both fields must still count as changed: the editor asks
    // on the next click, and the title field keeps its flag. Cancel lets the test go on with Books
    // still open.
    void undoCountsAsEdit() {
        TFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.ClickItem("ListBox1", QStringLiteral("Books"));
        F.Type("Memo1", QStringLiteral("x"));
        QTest::keyClick(F.Get<QWidget>("Memo1"), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(F.Memo(), QStringLiteral("Dune\n"));
        F.Dialogs.ExpectMessageBox(QStringLiteral("Diziravu"), Modified, TMsgButtons::YesNoCancel, IDCANCEL,
                                   true);
        F.ClickItem("ListBox1", QStringLiteral("Shopping list"));
        F.Type("Edit1", QStringLiteral("y"));
        QTest::keyClick(F.Get<QWidget>("Edit1"), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(F.Title(), QStringLiteral("Books"));
        QVERIFY(F.Get<QLineEdit>("Edit1")->isModified());
    }

    // Text in the title field alone is dropped without a question when another jotling is opened;
    // it takes a change in the editor to ask. New is stricter and asks for the title field's flag
    // too.
    void titleFieldAloneDoesNotPrompt() {
        TFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.Type("Edit1", QStringLiteral("half typed"));
        F.ClickItem("ListBox1", QStringLiteral("Books"));
        QCOMPARE(F.Title(), QStringLiteral("Books"));
    }

    void newPrompt_data() {
        QTest::addColumn<QString>("Title");
        QTest::addColumn<int>("Answer");
        QTest::addColumn<bool>("MustHaveShown");
        QTest::addColumn<QByteArray>("Added");
        QTest::newRow("Yes saves") << "Idea" << int(IDYES) << false << Jotling("Idea", "text", "Home");
        QTest::newRow("No drops") << "Idea" << int(IDNO) << false << QByteArray();
        // The save is refused for want of a title, and the fields are emptied all the same, so the
        // text reaches neither the editor nor the file.
        QTest::newRow("Yes, save stops") << "" << int(IDYES) << true << QByteArray();
    }
    void newPrompt() {
        QFETCH(QString, Title);
        QFETCH(int, Answer);
        QFETCH(QByteArray, Added);
        TFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.Type("Edit1", Title);
        F.Type("ComboBox2", QStringLiteral("Home"));
        F.Type("Memo1", QStringLiteral("text"));
        F.Dialogs.ExpectMessageBox(QStringLiteral("New Jotling"), NotSaved, TMsgButtons::YesNo, Answer);
        QFETCH(bool, MustHaveShown);
        if (MustHaveShown) F.Dialogs.ExpectMessage(MustHave);
        F.Click("Button17");
        QCOMPARE(F.Title(), QString());
        QCOMPARE(F.Memo(), QString());
        // New empties title and text but keeps the group, so several jotlings can be entered into
        // one group in a row.
        QCOMPARE(F.Group(), QStringLiteral("Home"));
        F.Click("Button17"); // nothing modified now: no question
        F.Form->close();
        QCOMPARE(F.StoreBytes(), ThreeInTwo + Added);
    }

    void newAfterSaveStillAsks() {
        // The title field's flag survives a save: New asks again, and a second Save asks to replace.
        TFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.Type("Edit1", QStringLiteral("Fresh"));
        F.Type("ComboBox2", QStringLiteral("Home"));
        F.Click("Button3");
        // Fresh is already in the store from the first click, so the second save meets its own
        // title and has to ask.
        F.Dialogs.ExpectMessageBox(QStringLiteral("Save a Jotling"), Replace, TMsgButtons::YesNo, IDYES);
        F.Click("Button3");
        // One write takes the old copy out and brings the new one.
        QCOMPARE(F.Status(), Holding(4, true));
        // The empty line is what the erased first copy leaves behind.
        QCOMPARE(F.StoreBytes(), ThreeInTwo + "\r\n" + Jotling("Fresh", "", "Home"));
        F.Dialogs.ExpectMessageBox(QStringLiteral("New Jotling"), NotSaved, TMsgButtons::YesNo, IDNO);
        F.Click("Button17");
    }

    // Extra is typed into the title field after Open has been loaded, so the title to delete can
    // differ from the one that was clicked.
    void deleteJotling_data() {
        QTest::addColumn<QString>("Open");
        QTest::addColumn<QString>("Extra");
        QTest::addColumn<int>("Answer");
        QTest::addColumn<QByteArray>("After");
        QTest::addColumn<QString>("Status");
        // Books is the last section. Its three lines go and the empty line before it stays, hence
        // the CR LF at the end.
        QTest::newRow("Yes") << "Books"
                             << "" << int(IDYES)
                             << Jotling("Shopping list", "eggs,milk,\"brown bread\"", "Home") +
                                    Jotling("Work plan", "\"Call Anna\",Report", "Work") + "\r\n"
                             << Holding(2, true);
        QTest::newRow("No") << "Books"
                            << "" << int(IDNO) << ThreeInTwo << Holding(3, false);
        // The title is looked up with the added blank, so no jotling matches: file, count and
        // wording stay as they were.
        QTest::newRow("untrimmed title") << "Books"
                                         << " " << int(IDYES) << ThreeInTwo << Holding(3, false);
    }
    void deleteJotling() {
        QFETCH(QString, Open);
        QFETCH(QString, Extra);
        QFETCH(int, Answer);
        TFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.ClickItem("ListBox1", Open);
        F.Type("Edit1", Extra);
        F.Dialogs.ExpectMessageBox(QStringLiteral("Delete a Jotling"), SureDelete, TMsgButtons::YesNo,
                                   Answer);
        F.Click("Button4");
        QTEST(F.StoreBytes(), "After");
        QTEST(F.Status(), "Status");
        // The fields are emptied by the answer Yes, even when no jotling matched.
        QCOMPARE(F.Title().isEmpty(), Answer == IDYES);
    }

    // By default an editable QComboBox completes what is typed to one of its entries, ignoring
    // case. Here work must not turn into Work, nor Wor into Work, or a jotling would land in a
    // group the user did not type.
    void groupFieldKeepsWhatWasTyped_data() {
        QTest::addColumn<QString>("Typed");
        QTest::newRow("other case of a group") << "work";
        QTest::newRow("start of a group") << "Wor";
        QTest::newRow("a group exactly") << "Work";
    }
    void groupFieldKeepsWhatWasTyped() {
        QFETCH(QString, Typed);
        TFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.Type("Edit1", QStringLiteral("Plan"));
        F.Type("ComboBox2", Typed);
        // Return and the loss of focus are the moments when a combo box may take over an entry of
        // its list, so both are tried before the save.
        QTest::keyClick(F.Get<QComboBox>("ComboBox2")->lineEdit(), Qt::Key_Return);
        F.Get<QLineEdit>("Edit1")->setFocus(); // leaving the field changes nothing either
        QCOMPARE(F.Group(), Typed);
        F.Click("Button3");
        QCOMPARE(F.StoreBytes(), ThreeInTwo + Jotling("Plan", "", Typed.toUtf8()));
    }

    // The title has 40003 characters, more than the 32767 a QLineEdit takes by default, so with
    // that limit the text "end" would be cut off.
    void longTitleKeptWhole() {
        TFixture& F = Fresh(QByteArray());
        F.Start();
        const QString Title = QStringLiteral("t").repeated(40000) + QStringLiteral("end");
        auto* Edit1 = F.Get<QLineEdit>("Edit1");
        Edit1->setFocus();
        Edit1->insert(Title); // as a paste would
        QCOMPARE(Edit1->text(), Title);
        F.Type("ComboBox2", QStringLiteral("G"));
        F.Click("Button3");
        QCOMPARE(F.StoreBytes(), Jotling(Title.toUtf8(), "", "G"));
        // Its list entry is shown cut, while opening it gives the whole title back.
        const QString Shown = F.Items("ListBox1").value(0);
        QVERIFY(Shown.size() < 2000 && Shown.endsWith(QStringLiteral("...")));
        F.Click("Button5");
        F.ClickItem("ListBox1", Shown);
        QCOMPARE(F.Title(), Title);
    }

    // The count has six digits, which makes the text longer than with a few jotlings. A QLabel
    // cuts off what does not fit, so its width is measured against the text after the start and
    // again after a save has changed the wording.
    void statusLineShowsItsWholeText() {
        QByteArray Big;
        // The sections have no Data line; a title and a group are enough to be counted.
        for (int I = 0; I < 100000; ++I)
            Big += "\r\n[n" + QByteArray::number(I) + "]\r\nGroup=G\r\n";
        TFixture& F = Fresh(Big);
        F.Start();
        auto* Label1 = F.Get<QLabel>("Label1");
        QCOMPARE(F.Status(), Holding(100000, false));
        QVERIFY(Label1->width() >= Label1->fontMetrics().horizontalAdvance(F.Status()));
        F.Type("Edit1", QStringLiteral("One more"));
        F.Type("ComboBox2", QStringLiteral("G"));
        F.Click("Button3");
        QCOMPARE(F.Status(), Holding(100001, true));
        QVERIFY(Label1->width() >= Label1->fontMetrics().horizontalAdvance(F.Status()));
    }

    // The designed grey text must not hide that a control is disabled: the disabled "Autosave" box is
    // drawn differently from the same box enabled.
    void disabledControlLooksDisabled() {
        TFixture& F = Fresh(QByteArray());
        F.Start();
        auto* Autosave = F.Get<QCheckBox>("CheckBox2");
        QVERIFY(!Autosave->isEnabled());
        // Taken before the box is enabled, so that the two pictures differ in the enabled state
        // alone.
        const QImage Disabled = Autosave->grab().toImage();
        // Checks the cause as well as the picture: the text colour for the disabled state must not
        // equal the one for the active state.
        QVERIFY(Autosave->palette().color(QPalette::Disabled, QPalette::WindowText) !=
                Autosave->palette().color(QPalette::Active, QPalette::WindowText));
        Autosave->setEnabled(true);
        QVERIFY(Autosave->grab().toImage() != Disabled);
    }

    // Down starts from A and opens B, Up starts from B and opens A, End goes from A to D, and Home
    // goes from C back to A.
    void keyboardMovesSelectLikeClicks_data() {
        QTest::addColumn<int>("Key");
        QTest::addColumn<QString>("Opened");
        QTest::newRow("Down") << int(Qt::Key_Down) << "B";
        QTest::newRow("Up") << int(Qt::Key_Up) << "A";
        QTest::newRow("End") << int(Qt::Key_End) << "D";
        QTest::newRow("Home") << int(Qt::Key_Home) << "A";
    }
    void keyboardMovesSelectLikeClicks() {
        QFETCH(int, Key);
        TFixture& F = Fresh(Jotling("A", "a", "G") + Jotling("B", "b", "G") + Jotling("C", "c", "G") +
                            Jotling("D", "d", "G"));
        F.Start();
        F.ClickItem("ListBox1", Key == Qt::Key_Up ? QStringLiteral("B") : QStringLiteral("A"));
        // From A the Home key would have nowhere to go and the test would prove nothing, so C is
        // opened first.
        if (Key == Qt::Key_Home) F.ClickItem("ListBox1", QStringLiteral("C"));
        QTest::keyClick(F.Get<QListView>("ListBox1"), Qt::Key(Key));
        QTEST(F.Selected("ListBox1"), "Opened");
        QTEST(F.Title(), "Opened");
        // Each text is the title in lower case, so opening B has to show "b" and a line break.
        // This ties the editor to the selected title without another data column.
        QCOMPARE(F.Memo(), F.Title().toLower() + u'\n');
        // And in the group list: a move lists the group's titles.
        TFixture& G = Fresh(ThreeInTwo);
        // Fresh() has destroyed the first fixture, so F must not be used from here on.
        G.Start();
        QTest::keyClick(G.Get<QListView>("ListBox2"), Qt::Key_Down);
        QCOMPARE(G.Selected("ListBox2"), QStringLiteral("Work"));
        QCOMPARE(G.Items("ListBox1"), QStringList{"Work plan"});
    }

    // Titles, groups and lines that are not valid text in the code page keep every byte through the
    // window: opening, replacing and deleting such a jotling touch that jotling and no other.
    void bytesOutsideTheCodePageSurvive() {
        const QByteArray Odd = Jotling("\xff\xfe", "caf\xe9", "gr\xe9");
        TFixture& F = Fresh(ThreeInTwo + Odd);
        F.Start();
        // Group and title are picked by position, because their bytes have no plain spelling to
        // click by. The odd group sorts before Home and so comes first.
        F.ClickItem("ListBox2", F.Items("ListBox2").value(0));
        F.ClickItem("ListBox1", F.Items("ListBox1").value(0));
        // Four characters and the line break: each byte outside the code page must show as exactly
        // one character, or it could not be written back.
        QCOMPARE(F.Memo().size(), 5);
        F.Type("Memo1", QStringLiteral("!"));
        F.Dialogs.ExpectMessageBox(QStringLiteral("Save a Jotling"), Replace, TMsgButtons::YesNo, IDYES);
        F.Click("Button3");
        // The exclamation mark was typed before the old text. All other bytes, title and group
        // included, are the same as before, after the empty line of the erased copy.
        QCOMPARE(F.StoreBytes(), ThreeInTwo + "\r\n" + Jotling("\xff\xfe", "!caf\xe9", "gr\xe9"));
        // The odd group, Home and Work. A group whose bytes changed on saving would show up as
        // another entry or spelling.
        QCOMPARE(F.Items("ListBox2").size(), 3);
        F.Dialogs.ExpectMessageBox(QStringLiteral("Delete a Jotling"), SureDelete, TMsgButtons::YesNo, IDYES);
        F.Click("Button4");
        // The second deletion at the end of the file leaves a second empty line.
        QCOMPARE(F.StoreBytes(), ThreeInTwo + "\r\n\r\n");
    }

    // Services that cannot be set up leave the window working, and the log says what is missing.
    void serviceFailuresAreLogged() {
        TFixture& F = Fresh(ThreeInTwo);
        // Both failures must be set before Start(), which is when the window sets these services
        // up.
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
        TFixture& F = Fresh(ThreeInTwo);
        F.Start();
        // The counterpart of the failure test: both services are set up during the start and the
        // log stays empty.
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
        // The unsaved word is not in the file: ending the session writes what the store holds, not
        // what stands in the editor.
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
    }

    // The session ends while the store cannot be written: no box (nobody would answer it), the program
    // ends, the notes go to a rescue file readable by the user only, and the next start says where.
    void sessionEndRescuesAStoreThatCannotBeWritten() {
        TFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.Type("Edit1", QStringLiteral("Late"));
        F.Type("ComboBox2", QStringLiteral("Home"));
        F.Click("Button3");
        const QByteArray Held = ThreeInTwo + Jotling("Late", "", "Home");
        // Set after Late has been saved, so the failure hits the write at the end of the session.
        // FailOnly limits it to the store's own path, which lets the rescue file be written.
        F.Services.Files.FailReplace = EROFS;
        F.Services.Files.FailOnly = F.StoreFile().toStdString();
        QSignalSpy Closed(F.Form.get(), &TForm1::Closed);
        F.Services.SessionEnd.End();
        QCOMPARE(Closed.count(), 1);
        const QStringList Rescued =
            QDir(F.Dir.filePath(QStringLiteral("data"))).entryList({QStringLiteral("zivevide-rescue-*.ini")});
        QCOMPARE(Rescued.size(), 1);
        const QString Rescue = F.Dir.filePath(QStringLiteral("data/") + Rescued.front());
        QFile RescueFile(Rescue);
        QVERIFY(RescueFile.open(QIODevice::ReadOnly));
        // The rescue file holds the whole store, Late included, and not just the latest change.
        QCOMPARE(RescueFile.readAll(), Held);
        // In Qt's permission flags 0x0070 covers the group and 0x0007 all others. None of these
        // bits may be set.
        QCOMPARE(RescueFile.permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(F.Services.Log.Lines.size(), std::size_t(1));
        // The first window has to be gone before the fixture starts another on the same folder, as
        // a new session would.
        F.Form.reset();

        // Writing works again for the next start, and the message about the rescue is scripted
        // before it because it appears during Start().
        F.Services.Files.FailReplace = 0;
        F.Dialogs.ExpectMessage(
            QStringLiteral("When the last session ended, the notes could not be written to "
                           "\"%1\". They were saved in \"%2\".")
                .arg(F.StoreFile(), Rescue));
        F.Start();
        F.Form.reset();
        // No message is scripted this time, so a second report would be caught in cleanup().
        F.Start(); // told once
    }

    // A start after kills during saves: the temporary files they left beside the store are removed.
    void startRemovesLeftoverTemporaryFiles() {
        TFixture& F = Fresh(ThreeInTwo);
        for (const char* Name : {".zivevide.ini.tmp-Ab12Cd", ".zivevide.ini.tmp-xyzXYZ"}) {
            QFile Leftover(F.Dir.filePath(QLatin1String(Name)));
            QVERIFY(Leftover.open(QIODevice::WriteOnly));
            Leftover.write(ThreeInTwo);
        }
        F.Start();
        // The leftovers begin with a dot, and QDir lists such files on Unix only with
        // QDir::Hidden. Without that flag the test would pass even if they were still there.
        QCOMPARE(QDir(F.Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"zivevide.ini"});
    }

    // A named pipe where the store should be: the start neither blocks nor writes, and says why.
    void namedPipeIsNoStore() {
        // No store may be written first, since mkfifo fails when the name is taken.
        TFixture& F = Fresh(QByteArray(), true);
        // Opening a named pipe for reading normally waits until someone opens it for writing, so
        // the kind of file has to be known before the store is read.
        QCOMPARE(::mkfifo(F.StoreFile().toLocal8Bit().constData(), 0600), 0);
        F.Dialogs.ExpectError(QStringLiteral("\"%1\" is not a regular file.").arg(F.StoreFile()));
        F.Start();
        QVERIFY(!F.Form->Store());
        F.Form->close();
        // Still there and still no regular file: neither the start nor the close has replaced the
        // pipe.
        QVERIFY(QFileInfo(F.StoreFile()).exists() && !QFileInfo(F.StoreFile()).isFile());
    }

    // A line wider than any window reaches the editor in pieces the editor can lay out at once; no
    // character is lost or moved.
    void veryLongLineOpens() {
        // The words are numbered, so a piece that is lost, doubled or out of place makes the
        // comparison at the end fail.
        QByteArray Line;
        for (int I = 0; Line.size() < 100000; ++I)
            Line += "word" + QByteArray::number(I) + ' ';
        Line += "end";
        // The line contains blanks, so it is stored in double quotes and counts as one value.
        TFixture& F = Fresh(Jotling("Long", "\"" + Line + "\"", "G"));
        F.Start();
        F.ClickItem("ListBox1", QStringLiteral("Long"));
        const QStringList Paragraphs = F.Memo().split(u'\n', Qt::SkipEmptyParts);
        // At most 8192 characters a piece means at least 13 pieces for more than 100000
        // characters.
        QVERIFY(Paragraphs.size() > 10);
        for (const QString& P : Paragraphs)
            QVERIFY(P.size() <= 8192);
        // Joined with nothing between them, the pieces must give the line back, so the cuts may
        // neither drop a blank nor add one.
        QCOMPARE(Paragraphs.join(QString()), QString::fromLatin1(Line));
    }

    // A group exists through its jotlings, so Work goes with its last one. The selection does not
    // jump to Home: nothing is selected, and the title list is empty.
    void deleteLastOfLastGroup() {
        TFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.ClickItem("ListBox2", QStringLiteral("Work"));
        F.ClickItem("ListBox1", QStringLiteral("Work plan"));
        F.Dialogs.ExpectMessageBox(QStringLiteral("Delete a Jotling"), SureDelete, TMsgButtons::YesNo, IDYES);
        F.Click("Button4");
        QCOMPARE(F.Items("ListBox2"), QStringList{"Home"});
        QCOMPARE(F.Selected("ListBox2"), QString());
        QCOMPARE(F.Items("ListBox1"), QStringList{});
    }

    void wordWrappedParagraph() {
        TFixture& F = Fresh(QByteArray());
        F.Start();
        // 60 words and the blanks between them, 299 characters without a line break.
        const QString Paragraph = QStringLiteral("word ").repeated(60).trimmed();
        F.Type("Edit1", QStringLiteral("Long"));
        F.Type("ComboBox2", QStringLiteral("G"));
        F.Type("Memo1", Paragraph);
        F.Click("Button3");
        // The window is made wider between saving and opening, so the text is read back at another
        // width than the one it was saved at.
        F.Form->resize(F.Form->width() + 400, F.Form->height());
        F.ClickItem("ListBox1", QStringLiteral("Long"));
        const QStringList Shown = F.Memo().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // No line break was typed, yet the text opened again has several lines.
        QVERIFY2(Shown.size() > 1, qPrintable(F.Memo()));
        // The lines are joined without a blank between them, so each must have kept the one at its
        // break, or two words would run together as "wordword".
        QCOMPARE(Shown.join(QString()).simplified(), Paragraph);
    }

    // Button16 opens and closes the panel and Button18 closes it. Closing merely hides it: the
    // phrase and both boxes come back as they were left. Both boxes start ticked, so the one click
    // leaves CheckBox5 clear.
    void searchPanel() {
        TFixture& F = Fresh(ThreeInTwo);
        F.Start();
        auto* Panel = F.Get<QWidget>("Panel5");
        QVERIFY(!Panel->isVisible());
        F.Click("Button16");
        QVERIFY(Panel->isVisible());
        F.Click("Button16");
        QVERIFY(!Panel->isVisible());
        F.Click("Button16");
        F.Type("Edit2", QStringLiteral("kept"));
        F.Click("CheckBox5");
        F.Click("Button18");
        QVERIFY(!Panel->isVisible());
        F.Click("Button16");
        QCOMPARE(F.Get<QLineEdit>("Edit2")->text(), QStringLiteral("kept"));
        QVERIFY(!F.Get<QCheckBox>("CheckBox5")->isChecked());
        QVERIFY(F.Get<QCheckBox>("CheckBox6")->isChecked());
    }

    void search_data() {
        QTest::addColumn<QString>("Phrase");
        QTest::addColumn<bool>("AnyCase");
        QTest::addColumn<bool>("Unique");
        QTest::addColumn<QStringList>("Found");
        // Stored texts: Greeting """Hello world"",Second",Work; Again """Hello World again""",Work;
        // world peace x,Home.
        QTest::newRow("exact case") << "world" << false << false << QStringList{"Greeting", "world peace"};
        QTest::newRow("exact case, other case") << "World" << false << false << QStringList{"Again"};
        QTest::newRow("any case") << "WORLD" << true << false
                                  << QStringList{"Again", "Greeting", "world peace"};
        // Unique asks for a blank on both sides of the phrase. In Greeting a quote follows world,
        // in world peace nothing stands before it, and Again spells it World, so nothing is found.
        QTest::newRow("exact case, unique") << "world" << false << true << QStringList{};
        // With case ignored, World in "Hello World again" has a blank on each side and is the one
        // match.
        QTest::newRow("any case, unique") << "WORLD" << true << true << QStringList{"Again"};
        // The phrase is not trimmed. The title Again does not match, but the text does, where a
        // blank stands before again.
        QTest::newRow("blanks are searched") << " again" << false << false << QStringList{"Again"};
        QTest::newRow("no match") << "zebra" << true << false << QStringList{};
        // An empty phrase finds nothing, although it is contained in any text.
        QTest::newRow("empty phrase") << "" << true << false << QStringList{};
    }
    void search() {
        QFETCH(QString, Phrase);
        QFETCH(bool, AnyCase);
        QFETCH(bool, Unique);
        TFixture& F =
            Fresh(Jotling("Greeting", "\"Hello world\",Second", "Work") +
                  Jotling("Again", "\"Hello World again\"", "Work") + Jotling("world peace", "x", "Home"));
        F.Start();
        // An opened and edited jotling gives the checks at the end something that a careless
        // search would disturb.
        F.ClickItem("ListBox2", QStringLiteral("Work"));
        F.ClickItem("ListBox1", QStringLiteral("Again"));
        F.Type("Memo1", QStringLiteral("edited "));
        F.Click("Button16");
        F.Type("Edit2", Phrase);
        // The boxes are clicked just when their state differs from the wanted one, so the rows do
        // not depend on how the boxes start.
        if (F.Get<QCheckBox>("CheckBox5")->isChecked() != AnyCase) F.Click("CheckBox5");
        if (F.Get<QCheckBox>("CheckBox6")->isChecked() != Unique) F.Click("CheckBox6");
        F.Click("Button15");
        QTEST(F.Items("ListBox1"), "Found");
        QCOMPARE(F.Selected("ListBox1"), QString());
        // Nothing else changes.
        QCOMPARE(F.Selected("ListBox2"), QStringLiteral("Work"));
        QCOMPARE(F.Title(), QStringLiteral("Again"));
        QVERIFY(F.Get<QPlainTextEdit>("Memo1")->document()->isModified());
        QVERIFY(F.Get<QWidget>("Panel5")->isVisible());
    }

    void searchResultUntilRefill() {
        // A fruitless search empties the title list; clicking the still selected group lists its titles
        // again, and a Save after another search rebuilds the lists.
        TFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.Click("Button16");
        F.Type("Edit2", QStringLiteral("zebra"));
        F.Click("Button15");
        QCOMPARE(F.Items("ListBox1"), QStringList{});
        QCOMPARE(F.Selected("ListBox2"), QStringLiteral("Home"));
        F.ClickItem("ListBox2", QStringLiteral("Home"));
        QCOMPARE(F.Items("ListBox1"), (QStringList{"Books", "Shopping list"}));
        F.ClickItem("ListBox1", QStringLiteral("Books"));
        // Type() adds to what is in the field, so the old phrase has to go first.
        F.Get<QLineEdit>("Edit2")->clear();
        F.Type("Edit2", QStringLiteral("Anna"));
        // The box for whole words starts ticked. Anna is followed by a quote in the stored text
        // and would not be found with it.
        F.Click("CheckBox6");
        F.Click("Button15");
        QCOMPARE(F.Items("ListBox1"), QStringList{"Work plan"});
        // Books is still in the editor although the search has taken it out of the list, so this
        // save replaces Books.
        F.Type("Memo1", QStringLiteral("more "));
        F.Dialogs.ExpectMessageBox(QStringLiteral("Save a Jotling"), Replace, TMsgButtons::YesNo, IDYES);
        F.Click("Button3");
        QCOMPARE(F.Items("ListBox1"), (QStringList{"Books", "Shopping list"}));
    }

    void hints_data() {
        QTest::addColumn<QString>("Control");
        QTest::addColumn<QString>("Hint");
        QTest::newRow("button") << "Button3"
                                << "Save - will overwrite or save new";
        QTest::newRow("editor") << "Memo1"
                                << "Main window";
        // A control without a hint must empty the hint field, not leave the last hint standing.
        QTest::newRow("no hint") << "Button2"
                                 << "";
        // Disabled widgets get no mouse events of their own in Qt, yet their hints must show.
        QTest::newRow("disabled control") << "CheckBox2"
                                          << "Information pasted from clipboard when Watch Clipboard active "
                                             "automatically saved ";
        // In an item view the mouse is over the viewport, a child widget, so the hint has to be
        // found through its parent.
        QTest::newRow("list, through its viewport") << "ListBox1"
                                                    << "Jotling Titles";
        QTest::newRow("status line") << "Label1"
                                     << "";
    }
    void hints() {
        QFETCH(QString, Control);
        TFixture& F = Fresh(ThreeInTwo);
        F.Start();
        // Puts a known hint into Memo2 first. Without it the rows with an empty hint would pass
        // before the second move had been handled.
        QTest::mouseMove(F.Get<QWidget>("Button4"));
        QTRY_COMPARE(F.Get<QPlainTextEdit>("Memo2")->toPlainText(), QStringLiteral("Delete current jotling"));
        QTest::mouseMove(F.Get<QWidget>(Control.toLatin1().constData()));
        QFETCH(QString, Hint);
        QTRY_COMPARE(F.Get<QPlainTextEdit>("Memo2")->toPlainText(), Hint);
    }

    void tabOrder() {
        // The search panel is hidden and "Autosave" disabled, so Tab passes them by.
        TFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.Form->activateWindow();
        F.Get<QWidget>("Button2")->setFocus();
        QStringList Order;
        // There are 25 controls and a 26th step, which has to arrive at Button2 again and so shows
        // that the order is a closed ring.
        for (int I = 0; I < 26 && Order.size() < 26; ++I) {
            QWidget* Focus = QApplication::focusWidget();
            // In an editable combo box the focus may lie on the inner line edit, so the combo box
            // itself is noted instead.
            if (Focus && Focus->parentWidget() && qobject_cast<QComboBox*>(Focus->parentWidget()))
                Focus = Focus->parentWidget();
            Order << (Focus ? Focus->objectName() : QStringLiteral("<none>"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Memo1 is followed by Button2, so Tab has to leave the editor, where a QPlainTextEdit
        // would by default insert a tab character.
        const QStringList Designed{"Button2",   "Button4",   "Button5",   "Button6",  "Button7",  "Button8",
                                   "Button9",   "Button14",  "CheckBox3", "Button16", "Button10", "Button11",
                                   "Button12",  "Button13",  "Button1",   "ListBox2", "ListBox1", "CheckBox1",
                                   "CheckBox4", "ComboBox2", "Edit1",     "Memo2",    "Button17", "Button3",
                                   "Memo1",     "Button2"};
        QCOMPARE(Order, Designed);
    }

    // A double click on the tray icon works both ways: it shows the hidden window and hides the
    // visible one.
    void hideAndTray() {
        TFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.Click("Button14");
        QVERIFY(!F.Form->isVisible());
        F.Tray.DoubleClick();
        QVERIFY(F.Form->isVisible());
        F.Tray.DoubleClick();
        QVERIFY(!F.Form->isVisible());
    }

    void hideWithoutTray() {
        // Without a notification area the window stays reachable: minimised, and shown again on request.
        TFixture& F = Fresh(ThreeInTwo);
        // Set before Start(), so the window finds no tray from the beginning.
        F.Tray.SetAvailable(false);
        F.Start();
        F.Click("Button14");
        // Qt counts a minimised window as visible, so this tells minimising from hiding. The state
        // is then awaited, because the window system may report it later.
        QVERIFY(F.Form->isVisible());
        QTRY_VERIFY(F.Form->isMinimized());
        F.Form->BringToFront();
        QTRY_VERIFY(!F.Form->isMinimized());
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
        // For the folder row no store file is written, as the folder made next needs its name.
        TFixture& F = Fresh(Encrypted, Folder);
        if (Folder) QVERIFY(QDir(F.Dir.path()).mkdir(QStringLiteral("zivevide.ini")));
        // The start reports the bare error. Save later reports the same text after "The store
        // could not be opened: ".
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
        // No dialog is scripted for these clicks, so none of them may ask or report. The typed
        // text also has to survive them, New included, since leaving must still ask about it.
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
        // The window is destroyed before the file is looked at, so a write on destruction would be
        // noticed too.
        F.Form.reset();
        if (!Folder)
            QCOMPARE(F.StoreBytes(), Encrypted);
        else
            QVERIFY(QFileInfo(F.StoreFile()).isDir());
    }

    void closeWritesAndReleases() {
        TFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.Type("Edit1", QStringLiteral("New one"));
        F.Type("ComboBox2", QStringLiteral("Home"));
        F.Click("Button3");
        const QByteArray Closed = ThreeInTwo + Jotling("New one", "", "Home");
        QCOMPARE(F.StoreBytes(), Closed);
        F.Click("Button2");
        QVERIFY(!F.Form->isVisible());
        QCOMPARE(F.StoreBytes(), Closed);
        // The count stays on the status line although the store has been released.
        QCOMPARE(F.Status(), Holding(4, true));
        QVERIFY(!F.Form->Store());
        // Events after the release never reach the store.
        F.Get<QLineEdit>("Edit1")->setText(QStringLiteral("Late"));
        // setText() clears the modified flag of a QLineEdit. It is set by hand so that Save has a
        // change to act on.
        F.Get<QLineEdit>("Edit1")->setModified(true);
        // The window is hidden by now, so the buttons are triggered directly instead of with the
        // mouse.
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
        TFixture& F = Fresh(ThreeInTwo);
        F.Start();
        // Nothing has been changed, but closing writes the store anyway and so meets the failure.
        F.Services.Files.FailReplace = ENOSPC;
        F.Dialogs.ExpectError(QStringLiteral("Stream write error."));
        F.Click("Button2");
        // The window stays open with its store and lists, so the notes are not lost and closing
        // can be tried again.
        QVERIFY(F.Form->isVisible());
        QVERIFY(F.Form->Store());
        QCOMPARE(F.Items("ListBox2"), (QStringList{"Home", "Work"}));
        // Once writing works again, the second click closes the window and the file holds the same
        // bytes as at the start.
        F.Services.Files.FailReplace = 0;
        F.Click("Button2");
        QVERIFY(!F.Form->isVisible());
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
    }

    void sessionEndWrites() {
        // This store has LF line ends, while the program writes CR LF. The jotling that was not
        // touched must come out in the program's form as well.
        TFixture& F = Fresh(QByteArray("\n[Old]\nData=x\nGroup=G\n"));
        F.Start();
        F.Type("Edit1", QStringLiteral("Unsaved"));
        F.Type("ComboBox2", QStringLiteral("G"));
        F.Click("Button3");
        F.Form->SessionEnd();
        QCOMPARE(F.StoreBytes(), Jotling("Old", "x", "G") + Jotling("Unsaved", "", "G"));
    }
};

// Makes a main() that creates the application object and runs the private slots as tests. The moc
// output is included below because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
