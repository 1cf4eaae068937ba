// The search panel of the main window, driven like a user (offscreen, controls found by their names,
// dialogs scripted): showing and hiding it, what a search lists, and the lists refilled after it.
#include "tests/support/StoreText.h"
#include "tests/support/WindowTest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace WindowText;

// Drives the search through the window's own controls: a phrase goes into Edit2, CheckBox5 (any
// case) and CheckBox6 (unique) set how it is matched, and Button15 puts the titles found into
// ListBox1. That list otherwise shows the titles of the group selected in ListBox2, so the later
// tests check when a result gives way to a group's titles again. Both boxes start checked, so a
// test that wants one off has to click it once before it searches.
class TestSearch : public TWindowTestOf<TWindowFixture> {
    Q_OBJECT

  private slots:
    void searchPanel() {
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        auto* Panel = F.Get<QWidget>("Panel5");
        QVERIFY(!Panel->isVisible());
        F.Click("Button16");
        QVERIFY(Panel->isVisible());
        F.Click("Button16");
        QVERIFY(!Panel->isVisible());
        F.Click("Button16");
        F.Type("Edit2", QStringLiteral("kept"));
        // One click leaves the box unchecked, because it starts checked; CheckBox6 is left alone
        // to show its own starting state.
        F.Click("CheckBox5");
        F.Click("Button18");
        QVERIFY(!Panel->isVisible());
        // Reopening must bring back the phrase and both boxes as they were, so hiding the panel
        // may not reset them.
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
        // Only the text of "Again" holds a capital "World"; the title "world peace" and the text
        // of "Greeting" have it in lower case.
        QTest::newRow("exact case, other case") << "World" << false << false << QStringList{"Again"};
        // The titles come out sorted, not in stored order, which is Greeting, Again, world peace.
        QTest::newRow("any case") << "WORLD" << true << false
                                  << QStringList{"Again", "Greeting", "world peace"};
        QTest::newRow("exact case, unique") << "world" << false << true << QStringList{};
        // In "Hello World again" the word has a blank on both sides. In "Greeting" it ends its
        // item and in "world peace" it begins the title, so neither counts.
        QTest::newRow("any case, unique") << "WORLD" << true << true << QStringList{"Again"};
        QTest::newRow("blanks are searched") << " again" << false << false << QStringList{"Again"};
        QTest::newRow("no match") << "zebra" << true << false << QStringList{};
        // An empty phrase finds nothing, although a plain substring test would match every text.
        QTest::newRow("empty phrase") << "" << true << false << QStringList{};
    }
    void search() {
        QFETCH(QString, Phrase);
        QFETCH(bool, AnyCase);
        QFETCH(bool, Unique);
        TWindowFixture& F =
            Fresh(Jotling("Greeting", "\"Hello world\",Second", "Work") +
                  Jotling("Again", "\"Hello World again\"", "Work") + Jotling("world peace", "x", "Home"));
        F.Start();
        // The group comes first, since "Again" can be clicked only while ListBox1 lists the titles
        // of Work. The search is not limited to this group: "world peace" is in Home.
        F.ClickItem("ListBox2", QStringLiteral("Work"));
        F.ClickItem("ListBox1", QStringLiteral("Again"));
        F.Type("Memo1", QStringLiteral("edited "));
        F.Click("Button16");
        F.Type("Edit2", Phrase);
        // A click toggles, so a box is clicked only when its state differs from the row's.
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

    // What a search found stays listed while changes arrive from elsewhere, until the next search.
    void searchResultKeptWhenChangesArrive() {
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.StopLooking();
        F.Click("Button16");
        F.Type("Edit2", QStringLiteral("Anna"));
        // Turns unique off; "Anna" begins the text of "Atlas" below, with no blank before it.
        F.Click("CheckBox6");
        F.Click("Button15");
        QCOMPARE(F.Items("ListBox1"), QStringList{"Work plan"});
        F.WriteElsewhere(ThreeInTwo + Jotling("Atlas", "Anna,maps", "Home"));
        // Waiting for the count of 4 proves the change has arrived; without it the next check
        // could pass too early.
        QTRY_COMPARE(F.Status(), Holding(4, true));
        QCOMPARE(F.Items("ListBox1"), QStringList{"Work plan"});
        F.Click("Button15");
        QCOMPARE(F.Items("ListBox1"), (QStringList{"Atlas", "Work plan"}));
    }

    void searchResultUntilRefill() {
        // A fruitless search empties the title list; clicking the still selected group lists its titles
        // again, and a Save after another search rebuilds the lists.
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.Click("Button16");
        F.Type("Edit2", QStringLiteral("zebra"));
        F.Click("Button15");
        QCOMPARE(F.Items("ListBox1"), QStringList{});
        QCOMPARE(F.Selected("ListBox2"), QStringLiteral("Home"));
        // Home is already selected, so the refill has to follow from the click itself, not from a
        // change of selection.
        F.ClickItem("ListBox2", QStringLiteral("Home"));
        QCOMPARE(F.Items("ListBox1"), (QStringList{"Books", "Shopping list"}));
        F.ClickItem("ListBox1", QStringLiteral("Books"));
        F.Get<QLineEdit>("Edit2")->clear();
        F.Type("Edit2", QStringLiteral("Anna"));
        F.Click("CheckBox6");
        F.Click("Button15");
        QCOMPARE(F.Items("ListBox1"), QStringList{"Work plan"});
        F.Type("Memo1", QStringLiteral("more "));
        // The answer is scripted before the click, because the question comes up while Button3 is
        // being handled.
        F.Dialogs.ExpectMessageBox(QStringLiteral("Save a Jotling"), Replace, TMsgButtons::YesNo, IDYES);
        F.Click("Button3");
        // The rebuilt list shows Home's titles, not the result, though "Anna" is still in Edit2.
        QCOMPARE(F.Items("ListBox1"), (QStringList{"Books", "Shopping list"}));
    }
};

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
