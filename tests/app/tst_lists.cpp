// The main window's group and title lists and its status line, driven like a user (offscreen, controls
// found by their names, dialogs scripted): what a start lists, "ALL", moves with the keyboard, and the
// count of jotlings.
#include "tests/support/StoreText.h"
#include "tests/support/WindowTest.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QTest>

#include <string>

using namespace WindowText;

// Each test lays down a store with Fresh, starts the window over it, acts through controls looked
// up by name, and compares the lists, the selections and the status line. A slot ending in _data
// supplies the rows for the slot of the same name, which then runs once per row. The store has to
// be laid down before Start, since the start is what reads it into the lists.
class TestLists : public TWindowTestOf<TWindowFixture> {
    Q_OBJECT

  private slots:
    void sortUnique_data() {
        QTest::addColumn<QStringList>("In");
        QTest::addColumn<QStringList>("Out");
        // Of spellings that differ only in case the earliest in the input survives: "work" comes
        // before "Work", and "Home" before "HOME", so five lines become three.
        QTest::newRow("case ignored, first kept")
            << QStringList{"work", "Home", "Work", "apple", "HOME"} << QStringList{"apple", "Home", "work"};
        QTest::newRow("empty") << QStringList{} << QStringList{};
        // Digits compare as characters, not as numbers, so "10" sorts before "2"; "b" precedes
        // "NIL" because case is ignored.
        QTest::newRow("symbols and digits")
            << QStringList{"b", "*", "10", "2", "NIL"} << QStringList{"*", "10", "2", "b", "NIL"};
    }
    void sortUnique() {
        QFETCH(QStringList, In);
        QFETCH(QStringList, Out);
        TLineList Lines;
        for (const QString& S : In)
            Lines.push_back(S.toStdString());
        // Sorts the list in place, so Result is read back from the same Lines.
        Platform::TLocale().SortUniqueIgnoreCase(Lines);
        QStringList Result;
        for (const std::string& S : Lines)
            Result << QString::fromStdString(S);
        QCOMPARE(Result, Out);
    }

    void startUp_data() {
        QTest::addColumn<QByteArray>("Store");
        // True starts without a store file; Store is then empty, which is also what StoreBytes has
        // to return after the start.
        QTest::addColumn<bool>("Missing");
        QTest::addColumn<QString>("ClickGroup");
        QTest::addColumn<QStringList>("Groups");
        QTest::addColumn<QString>("SelectedGroup");
        QTest::addColumn<QStringList>("Titles");
        QTest::addColumn<int>("Count");
        QTest::newRow("first start") << QByteArray() << true << "" << QStringList{} << "" << QStringList{}
                                     << 0;
        QTest::newRow("three jotlings in two groups")
            << ThreeInTwo << false << "" << QStringList{"Home", "Work"} << "Home"
            << QStringList{"Books", "Shopping list"} << 3;
        QTest::newRow("other group clicked") << ThreeInTwo << false << "Work" << QStringList{"Home", "Work"}
                                             << "Work" << QStringList{"Work plan"} << 3;
        // Groups differing only in case share one row under the first spelling, but titles are
        // matched by exact case: "work" lists "also lower" and "lower", while "Upper" in "Work" is
        // left out and still counts among the 3.
        const QByteArray WorkAndWork = Jotling("lower", "a", "work") + Jotling("Upper", "b", "Work") +
                                       Jotling("also lower", "c", "work");
        QTest::newRow("Work and work") << WorkAndWork << false << "" << QStringList{"work"} << "work"
                                       << QStringList{"also lower", "lower"} << 3;
        // Choosing "*" lists the titles of all grouped jotlings and then those of the group "*"
        // itself, so "Starred" is expected twice. The jotling without a group adds no row to the
        // group list and no title here, but it is counted.
        const QByteArray Star =
            Jotling("Starred", "s", "*") + Jotling("Homely", "h", "Home") + "\r\n[No group]\r\nData=n\r\n";
        QTest::newRow("star group") << Star << false << "*" << QStringList{"*", "Home"} << "*"
                                    << QStringList{"Homely", "Starred", "Starred"} << 3;
        // "NIL" gathers three kinds of jotling: one whose group is literally NIL, one with no
        // Group line and one whose group is only spaces.
        const QByteArray Nil = Jotling("Literal nil", "x", "NIL") + "\r\n[Groupless]\r\nData=y\r\n" +
                               Jotling("Blank group", "z", "   ") + Jotling("Kept", "k", "Home");
        QTest::newRow("NIL group") << Nil << false << "NIL" << QStringList{"Home", "NIL"} << "NIL"
                                   << QStringList{"Blank group", "Groupless", "Literal nil"} << 4;
    }
    void startUp() {
        QFETCH(QByteArray, Store);
        QFETCH(bool, Missing);
        QFETCH(QString, ClickGroup);
        TWindowFixture& F = Missing ? Fresh() : Fresh(Store);
        F.Start();
        // Starting must not rewrite the store; this is compared before any click.
        QCOMPARE(F.StoreBytes(), Store);
        // An empty ClickGroup leaves the selection the start made, which is the first group,
        // "Home" for ThreeInTwo.
        if (!ClickGroup.isEmpty()) F.ClickItem("ListBox2", ClickGroup);
        QTEST(F.Items("ListBox2"), "Groups");
        QTEST(F.Selected("ListBox2"), "SelectedGroup");
        QTEST(F.Items("ListBox1"), "Titles");
        QCOMPARE(F.Get<QComboBox>("ComboBox2")->count(), F.Items("ListBox2").size());
        QVERIFY(F.Tray.Shown());
        // The status line counts the whole store, not the titles listed: with "Work" clicked one
        // title shows, yet the count stays 3.
        QFETCH(int, Count);
        QCOMPARE(F.Status(), Holding(Count, false));
    }

    void allBox() {
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.ClickItem("ListBox2", QStringLiteral("Work"));
        F.Click("CheckBox4");
        QCOMPARE(F.Items("ListBox1"), (QStringList{"Books", "Shopping list", "Work plan"}));
        // "ALL" widens the title list without touching the selected group, so unchecking it can
        // return to that group's titles.
        QCOMPARE(F.Selected("ListBox2"), QStringLiteral("Work"));
        F.Click("CheckBox4");
        QCOMPARE(F.Items("ListBox1"), QStringList{"Work plan"});
        QCOMPARE(F.Selected("ListBox2"), QStringLiteral("Work"));
    }

    // Changes arriving from elsewhere keep the group, title and "ALL" lists' selections on their names,
    // also when they insert names before them.
    void arrivalKeepsSelectionsByName_data() {
        QTest::addColumn<bool>("All");
        QTest::addColumn<QStringList>("Titles");
        QTest::newRow("a group's titles") << false << QStringList{"Memo", "Work plan"};
        // "Work plan" moves from the third row to the fifth here, so a selection kept by row
        // number would land on "Memo".
        QTest::newRow("ALL") << true << QStringList{"Agenda", "Books", "Memo", "Shopping list", "Work plan"};
    }
    void arrivalKeepsSelectionsByName() {
        QFETCH(bool, All);
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.StopLooking();
        F.ClickItem("ListBox2", QStringLiteral("Work"));
        if (All) F.Click("CheckBox4");
        F.ClickItem("ListBox1", QStringLiteral("Work plan"));
        F.WriteElsewhere(ThreeInTwo + Jotling("Agenda", "x", "Alpha") + Jotling("Memo", "y", "Work"));
        // The change is taken up some time after the write, hence the wait. The checks that follow
        // do not wait: titles and selections must already be right when the groups are.
        QTRY_COMPARE(F.Items("ListBox2"), (QStringList{"Alpha", "Home", "Work"}));
        QCOMPARE(F.Selected("ListBox2"), QStringLiteral("Work"));
        QTEST(F.Items("ListBox1"), "Titles");
        QCOMPARE(F.Selected("ListBox1"), QStringLiteral("Work plan"));
    }

    // A save that meets a change from elsewhere merges it, and the group list, rebuilt, keeps the group
    // selected by its name, though a group merged in took a row before it.
    void saveMeetingAChangeKeepsTheGroupByName() {
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.StopLooking();
        F.ClickItem("ListBox2", QStringLiteral("Work"));
        F.ClickItem("ListBox1", QStringLiteral("Work plan"));
        F.Write(ThreeInTwo + Jotling("Agenda", "x", "Alpha"));
        F.Type("Memo1", QStringLiteral("more "));
        // The answer is scripted before the click, because the question comes up while the click
        // is still being handled.
        F.Dialogs.ExpectMessageBox(QStringLiteral("Save a Jotling"), Replace, TMsgButtons::YesNo, IDYES);
        F.Click("Button3");
        QCOMPARE(F.Items("ListBox2"), (QStringList{"Alpha", "Home", "Work"}));
        QCOMPARE(F.Selected("ListBox2"), QStringLiteral("Work"));
        QCOMPARE(F.Items("ListBox1"), QStringList{"Work plan"});
        // The merge must also reach the disk: the jotling from elsewhere is still in the store
        // after this window's save.
        QVERIFY(F.StoreBytes().contains(Jotling("Agenda", "x", "Alpha")));
    }

    void allBoxWithoutGroups() {
        TWindowFixture& F = Fresh("\r\n[b]\r\nData=1\r\n\r\n[A]\r\nData=2\r\n");
        F.Start();
        F.Click("CheckBox4");
        QCOMPARE(F.Items("ListBox1"), (QStringList{"A", "b"}));
        // With no group to select, rebuilding the groups empties the title list even though "ALL"
        // is still checked. The next click unchecks the box and the one after checks it again,
        // which fills the list once more.
        F.Form->RefreshGroups();
        QCOMPARE(F.Items("ListBox1"), QStringList{});
        F.Click("CheckBox4");
        F.Click("CheckBox4");
        QCOMPARE(F.Items("ListBox1"), (QStringList{"A", "b"}));
    }

    void statusLineShowsItsWholeText() {
        QByteArray Big;
        for (int I = 0; I < 100000; ++I)
            Big += "\r\n[n" + QByteArray::number(I) + "]\r\nGroup=G\r\n";
        TWindowFixture& F = Fresh(Big);
        F.Start();
        auto* Label1 = F.Get<QLabel>("Label1");
        QCOMPARE(F.Status(), Holding(100000, false));
        // horizontalAdvance is the width of the text in the label's own font; a narrower label
        // would cut the line off. It is measured again after the save, when the text has changed.
        QVERIFY(Label1->width() >= Label1->fontMetrics().horizontalAdvance(F.Status()));
        F.Type("Edit1", QStringLiteral("One more"));
        F.Type("ComboBox2", QStringLiteral("G"));
        F.Click("Button3");
        QCOMPARE(F.Status(), Holding(100001, true));
        QVERIFY(Label1->width() >= Label1->fontMetrics().horizontalAdvance(F.Status()));
    }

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
        TWindowFixture& F = Fresh(Jotling("A", "a", "G") + Jotling("B", "b", "G") + Jotling("C", "c", "G") +
                                  Jotling("D", "d", "G"));
        F.Start();
        F.ClickItem("ListBox1", Key == Qt::Key_Up ? QStringLiteral("B") : QStringLiteral("A"));
        // The Home key starts from "C", since from "A" it would pass without moving anything.
        if (Key == Qt::Key_Home) F.ClickItem("ListBox1", QStringLiteral("C"));
        QTest::keyClick(F.Get<QListView>("ListBox1"), Qt::Key(Key));
        QTEST(F.Selected("ListBox1"), "Opened");
        QTEST(F.Title(), "Opened");
        // Each jotling's text is its title in lower case, so "B" must show "b" and a line end: the
        // key opened the jotling as well as moving the highlight.
        QCOMPARE(F.Memo(), F.Title().toLower() + u'\n');
        // And in the group list: a move lists the group's titles.
        TWindowFixture& G = Fresh(ThreeInTwo);
        G.Start();
        // The start has selected "Home", so one Down reaches "Work".
        QTest::keyClick(G.Get<QListView>("ListBox2"), Qt::Key_Down);
        QCOMPARE(G.Selected("ListBox2"), QStringLiteral("Work"));
        QCOMPARE(G.Items("ListBox1"), QStringList{"Work plan"});
    }
};

QTEST_MAIN(TestLists)
#include "tst_lists.moc"
