// Editing in the main window, driven like a user (offscreen, controls found by their names, dialogs
// scripted): opening a jotling, Save, New and Delete with the questions they ask, and titles, lines and
// bytes kept whole on the way.
#include "store/StoreMerge.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/StoreText.h"
#include "tests/support/WindowTest.h"

#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTest>

using namespace WindowText;

// Each test writes a store with Fresh, opens the window with Start, and then acts through clicks
// and typed keys, comparing the fields, the lists, the status text and the raw bytes of the store
// file. Qt Test calls a slot once for every row of the _data slot named after it. Questions and
// messages are scripted ahead of the action that raises them. WriteElsewhere and Write stand in
// for another program changing the file while the window is open, with StopLooking used where the
// periodic look must not be what brings the change in.
class TestEdit : public TWindowTestOf<TWindowFixture> {
    Q_OBJECT

  private slots:
    // Memo and Group have no QFETCH in the test: QTEST reads the expected value from the column it
    // is given by name.
    void openJotling_data() {
        QTest::addColumn<QString>("Title");
        QTest::addColumn<QString>("Memo");
        QTest::addColumn<QString>("Group");
        QTest::newRow("lines and group") << "Shopping list"
                                         << "eggs\nmilk\nbrown bread\n"
                                         << "Home";
        // Bare is a section without any entries. It opens with the two lines No and entry and the
        // group NO GROUP, so a missing value still gives the user something to see.
        QTest::newRow("no data, no group") << "Bare"
                                           << "No\nentry\n"
                                           << "NO GROUP";
        // An empty Data value reads like a missing one and shows the same two lines, while the
        // group that is present is kept.
        QTest::newRow("empty data") << "Empty"
                                    << "No\nentry\n"
                                    << "Home";
    }
    void openJotling() {
        QFETCH(QString, Title);
        TWindowFixture& F = Fresh(ThreeInTwo + "\r\n[Bare]\r\n" + Jotling("Empty", "", "Home"));
        F.Start();
        F.Click("CheckBox4");
        // Typing first sets the title field's modified flag, so the check further down proves that
        // opening a jotling clears it and does not merely find it clear.
        F.Type("Edit1", QStringLiteral("typed"));
        F.ClickItem("ListBox1", Title);
        QCOMPARE(F.Title(), Title);
        QTEST(F.Memo(), "Memo");
        QTEST(F.Group(), "Group");
        QVERIFY(!F.Get<QLineEdit>("Edit1")->isModified());
        QVERIFY(!F.Get<QPlainTextEdit>("Memo1")->document()->isModified());
    }

    // Another program changes the store file while the window is open: the lists show its jotlings and
    // the open jotling its new text without a restart, and selections stay on their titles. Edits in
    // the open jotling are never touched; saving them over a version written elsewhere since the
    // jotling was opened keeps that version as a conflict jotling in its group.
    void changesMadeElsewhereArriveWithoutARestart() {
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.ClickItem("ListBox2", QStringLiteral("Home"));
        F.ClickItem("ListBox1", QStringLiteral("Books"));
        // Against ThreeInTwo, Books gains the line Emma and Atlas is new, so one write tests both
        // the refreshed list and the refreshed editor.
        const QByteArray Elsewhere = Jotling("Shopping list", "eggs,milk,\"brown bread\"", "Home") +
                                     Jotling("Work plan", "\"Call Anna\",Report", "Work") +
                                     Jotling("Books", "Dune,Emma", "Home") + Jotling("Atlas", "maps", "Home");
        F.WriteElsewhere(Elsewhere);
        // The change arrives through the event loop some time after the write, so the test has to
        // poll here. Work plan is missing from the list because the group Home is selected.
        QTRY_COMPARE(F.Items("ListBox1"), (QStringList{"Atlas", "Books", "Shopping list"}));
        QCOMPARE(F.Selected("ListBox1"), QStringLiteral("Books"));
        QTRY_COMPARE(F.Memo(), QStringLiteral("Dune\nEmma\n"));

        // The text ends with a line break, so the cursor lands on the empty third line and the
        // typed word becomes a line of its own: Dune, Emma, mine.
        F.Editor()->moveCursor(QTextCursor::End);
        F.Type("Memo1", QStringLiteral("mine"));
        const QByteArray Again = Jotling("Shopping list", "eggs,milk,\"brown bread\"", "Home") +
                                 Jotling("Work plan", "\"Call Anna\",Report", "Work") +
                                 Jotling("Books", "Dune,Emma,Odyssey", "Home") + Jotling("Atlas", "maps", "Home");
        F.WriteElsewhere(Again);
        // The titles are the same before and after this second write, so this comparison can pass
        // before the change is taken in. The fixed wait after it is what gives the editor the
        // chance to be overwritten wrongly.
        QTRY_COMPARE(F.Items("ListBox1"), (QStringList{"Atlas", "Books", "Shopping list"}));
        QTest::qWait(1500); // a look at the file has come and gone
        QCOMPARE(F.Memo(), QStringLiteral("Dune\nEmma\nmine"));
        // The answer must be scripted before the click, because the question comes up while the
        // click is still being handled.
        F.Dialogs.ExpectMessageBox(QStringLiteral("Save a Jotling"), WindowText::Replace, TMsgButtons::YesNo, IDYES);
        F.Click("Button3");
        // The conflict title is built from the title and a hash of the other version's entries.
        // The hashed text has LF line ends and no section line, although the file itself holds CR
        // LF.
        const QByteArray Content = "Data=Dune,Emma,Odyssey\nGroup=Home\n";
        const QString Conflict = QString::fromStdString(StoreMerge::ConflictTitle("Books", StoreMerge::HashBytes(Content.toStdString())));
        QVERIFY2(F.StoreBytes().contains("Data=Dune,Emma,mine\r\nGroup=Home\r\n"), F.StoreBytes().constData());
        QVERIFY2(F.StoreBytes().contains("[" + Conflict.toUtf8() + "]\r\nData=Dune,Emma,Odyssey\r\nGroup=Home\r\n"),
                 F.StoreBytes().constData());
        // Atlas was added by the other program and not touched here, so the save must merge into
        // the file as it now stands and not write back what the window first loaded.
        QVERIFY(F.StoreBytes().contains(Jotling("Atlas", "maps", "Home")));
        QVERIFY(F.Items("ListBox1").contains(Conflict));
    }

    // The file watch's report brings a change without waiting for the periodic look; a report that
    // comes while a dialog is open is taken when it closes. The watch is on the store's folder and
    // concerns the store's name and its conflict copies only.
    void changeTakenWhenTheWatchReportsIt() {
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        // With the periodic look stopped, a change that shows up below can have come only by way
        // of the watch's report.
        F.StopLooking();
        QCOMPARE(QString::fromStdString(F.Services.FileWatch.Folder), QFileInfo(F.StoreFile()).canonicalPath());
        // Fire returns whether the reported name concerns the store: a backup name that merely
        // starts with the store's name does not, a sync conflict copy does.
        QVERIFY(!F.Services.FileWatch.Fire("zivevide.ini.bak"));
        QVERIFY(F.Services.FileWatch.Fire("zivevide.sync-conflict-20260101-101500-ABCDEFG.ini"));
        const QByteArray WithAtlas = ThreeInTwo + Jotling("Atlas", "maps", "Home");
        F.WriteElsewhere(WithAtlas);
        QTRY_COMPARE(F.Items("ListBox1"), (QStringList{"Atlas", "Books", "Shopping list"}));

        QDialog Dialog(F.Form.get());
        // Starting at -1 makes the check after the dialog fail if the callback has not run, since
        // a list size cannot be negative.
        qsizetype ListedWhileOpen = -1;
        // The callback is set up before exec(), which blocks until the dialog closes. It must
        // therefore close the dialog itself, or the test would hang there.
        WhenModal([&](QWidget* Open) {
            F.WriteElsewhere(WithAtlas + Jotling("Zoo", "animals", "Home"));
            QTest::qWait(500); // the report's moment passes while the dialog is open
            ListedWhileOpen = F.Items("ListBox1").size();
            qobject_cast<QDialog*>(Open)->reject();
        });
        Dialog.exec();
        // Three titles while the dialog was open, though Zoo was already in the file, show that
        // the report was held back. The fourth title appears once the dialog is gone.
        QCOMPARE(ListedWhileOpen, 3);
        QTRY_COMPARE(F.Items("ListBox1"), (QStringList{"Atlas", "Books", "Shopping list", "Zoo"}));
    }

    // Of a deletion here and a change elsewhere, the change wins: Delete keeps a jotling another program
    // changed since the user opened it, whether the change was taken in while the user edited it (the
    // editor kept the user's edits) or is met by the delete's own write, and shows its new version.
    void deleteOfAJotlingChangedElsewhereKeepsIt_data() {
        QTest::addColumn<bool>("TakenWhileEditing");
        QTest::newRow("taken in while the user edited") << true;
        QTest::newRow("met by the delete's write") << false;
    }
    void deleteOfAJotlingChangedElsewhereKeepsIt() {
        QFETCH(bool, TakenWhileEditing);
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.StopLooking();
        F.ClickItem("ListBox2", QStringLiteral("Home"));
        F.ClickItem("ListBox1", QStringLiteral("Books"));
        const QByteArray Changed = ThreeInTwo + Jotling("Atlas", "maps", "Home");
        // replace() changes the array it is called on, so it works on a copy and Changed stays as
        // it is.
        const QByteArray BooksChanged = QByteArray(Changed).replace("Data=Dune\r\n", "Data=Dune,Emma\r\n");
        if (TakenWhileEditing) {
            F.Editor()->moveCursor(QTextCursor::End);
            F.Type("Memo1", QStringLiteral("mine"));
            F.WriteElsewhere(BooksChanged);
            QTRY_COMPARE(F.Items("ListBox1"), (QStringList{"Atlas", "Books", "Shopping list"}));
            QCOMPARE(F.Memo(), QStringLiteral("Dune\nmine"));
        } else {
            // Plain Write leaves the window unaware of the change: it still shows the old Books,
            // and the difference is found only when Delete goes to the file.
            F.Write(BooksChanged);
        }
        F.Dialogs.ExpectMessageBox(QStringLiteral("Delete a Jotling"), SureDelete, TMsgButtons::YesNo, IDYES);
        F.Click("Button4");
        // The confirmed delete leaves the file byte for byte as the other program wrote it. The
        // editor then shows that version, and in the first row the user's own line gives way to
        // it.
        QCOMPARE(F.StoreBytes(), BooksChanged);
        QCOMPARE(F.Memo(), QStringLiteral("Dune\nEmma\n"));
        QVERIFY2(F.Status().startsWith(QStringLiteral("Not deleted")), qPrintable(F.Status()));
        QVERIFY(F.Items("ListBox1").contains(QStringLiteral("Books")));
        // Deleted again, now that the window shows that version, it goes.
        F.Dialogs.ExpectMessageBox(QStringLiteral("Delete a Jotling"), SureDelete, TMsgButtons::YesNo, IDYES);
        F.Click("Button4");
        QVERIFY(!F.StoreBytes().contains("[Books]"));
        QVERIFY(F.StoreBytes().contains("[Atlas]"));
    }

    // An empty Message means that no message is expected, a ReplaceAnswer of 0 that no question
    // is, and an empty Added that nothing is stored. Erased tells whether the old NOTES leaves the
    // file.
    void save_data() {
        QTest::addColumn<QString>("Title");
        QTest::addColumn<QString>("Group");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QString>("Message");
        QTest::addColumn<int>("ReplaceAnswer");
        QTest::addColumn<QByteArray>("Added");
        QTest::addColumn<bool>("Erased");
        const QByteArray None;
        // The title is stored without the blanks around it. The text is quoted in the file because
        // it contains a blank.
        QTest::newRow("new jotling") << "  Plans  "
                                     << "Home"
                                     << "one two"
                                     << "" << 0 << Jotling("Plans", "\"one two\"", "Home") << false;
        QTest::newRow("empty editor") << "Plans"
                                      << "Home"
                                      << ""
                                      << "" << 0 << Jotling("Plans", "", "Home") << false;
        // Unlike the title, the group is not trimmed: two blanks count as a group and are stored
        // as they are, while an empty group stops the save.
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
        // Titles are matched without regard to case, so Notes meets the stored NOTES. After Yes
        // the old section is gone and the new one stands at the end in its new spelling.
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
        // NOTES is put last so that replacing it erases the end of the file, which leaves just the
        // empty line that stood before it.
        const QByteArray Old = ThreeInTwo + Jotling("NOTES", "old", "Home");
        TWindowFixture& F = Fresh(Old);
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
        const bool Saved = !Added.isEmpty();
        QCOMPARE(F.StoreBytes(), Saved ? (Erased ? WithoutOld : Old) + Added : Old);
        // The store starts with four jotlings. A new one makes five, a replacement takes one out
        // and puts one in and stays at four, and a refused save leaves four with no write
        // reported.
        QCOMPARE(F.Status(), Saved ? Holding(Erased ? 4 : 5, true) : Holding(4, false));
        // A refused save must leave the editor flagged as modified, otherwise closing the window
        // would drop the text without asking.
        QCOMPARE(F.Get<QPlainTextEdit>("Memo1")->document()->isModified(), !Saved && !Text.isEmpty());
        // Leaving with what was not saved asks first.
        if (!Saved)
            F.Dialogs.ExpectMessageBox(QStringLiteral("Diziravu"), Modified, TMsgButtons::YesNoCancel, IDNO,
                                       true);
        F.Form->close();
        // Closing writes nothing more. For the rows that were not saved, Added is empty and Erased
        // is false, so the expected bytes come down to the old store.
        QCOMPARE(F.StoreBytes(), (Erased ? WithoutOld : Old) + Added);
    }

    void saveWithoutChanges() {
        // Only the group changed: the flags are clear, so Save stores nothing and only refreshes.
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.ClickItem("ListBox1", QStringLiteral("Books"));
        // setEditText changes the field without any typing, and neither the title nor the note is
        // touched.
        F.Get<QComboBox>("ComboBox2")->setEditText(QStringLiteral("Work"));
        F.ClickItem("ListBox2", QStringLiteral("Work"));
        F.Click("Button3");
        // Books is absent because its new group was not stored, so Work still lists just its own
        // jotling. No question is scripted for the close that follows, so a changed group alone
        // must not raise one.
        QCOMPARE(F.Items("ListBox1"), QStringList{"Work plan"});
        F.Form->close();
        QCOMPARE(F.StoreBytes(), ThreeInTwo);
    }

    // The selection in the group list keeps its position, not its name. C is selected at index 1
    // of B, C; saving into A makes the list A, B, C, and index 1 is now B, so the titles shown are
    // those of B. The group field still says A.
    void saveKeepsGroupPosition() {
        TWindowFixture& F = Fresh(Jotling("b1", "x", "B") + Jotling("c1", "y", "C"));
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

    // SaveStop holds the text of the dialog that ends the save after Yes, or nothing. Opened tells
    // whether the clicked jotling replaces the typed text in the editor.
    void unsavedPrompt_data() {
        QTest::addColumn<int>("Answer");
        QTest::addColumn<QString>("Title");
        QTest::addColumn<QString>("SaveStop");
        QTest::addColumn<bool>("Opened");
        QTest::addColumn<QString>("SelectedTitle");
        // A successful save ends the click: Books is not opened, the typed text stays in the
        // editor and no title is selected.
        QTest::newRow("Yes, saved") << int(IDYES) << "Draft"
                                    << "" << false << "";
        // When the save is stopped, the click still goes through and Books takes the place of the
        // typed text.
        QTest::newRow("Yes, no title") << int(IDYES) << "" << MustHave << true << "Books";
        QTest::newRow("Yes, replace refused") << int(IDYES) << "Shopping list" << Replace << true << "Books";
        QTest::newRow("No") << int(IDNO) << "Draft"
                            << "" << true << "Books";
        // Cancel keeps the typed text, but the list selection has already moved to Books, so list
        // and editor differ afterwards.
        QTest::newRow("Cancel") << int(IDCANCEL) << "Draft"
                                << "" << false << "Books";
    }
    void unsavedPrompt() {
        QFETCH(int, Answer);
        QFETCH(QString, Title);
        QFETCH(QString, SaveStop);
        QFETCH(bool, Opened);
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.Type("Edit1", Title);
        F.Type("ComboBox2", QStringLiteral("Home"));
        F.Type("Memo1", QStringLiteral("unsaved words"));
        F.Dialogs.ExpectMessageBox(QStringLiteral("Diziravu"), Modified, TMsgButtons::YesNoCancel, Answer,
                                   true);
        // The second dialog is raised from within the save, so it is scripted after the first one,
        // in the order in which they appear.
        if (SaveStop == MustHave)
            F.Dialogs.ExpectMessage(MustHave);
        else if (SaveStop == Replace)
            F.Dialogs.ExpectMessageBox(QStringLiteral("Save a Jotling"), Replace, TMsgButtons::YesNo, IDNO);
        F.ClickItem("ListBox1", QStringLiteral("Books"));
        QCOMPARE(F.Memo(), Opened ? QStringLiteral("Dune\n") : QStringLiteral("unsaved words"));
        QTEST(F.Selected("ListBox1"), "SelectedTitle");
    }

    void undoCountsAsEdit() {
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.ClickItem("ListBox1", QStringLiteral("Books"));
        F.Type("Memo1", QStringLiteral("x"));
        // After this undo the text equals the stored one again, a state in which Qt clears a
        // document's own modified flag. The question expected below shows that the window still
        // counts the edit.
        QTest::keyClick(F.Get<QWidget>("Memo1"), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(F.Memo(), QStringLiteral("Dune\n"));
        F.Dialogs.ExpectMessageBox(QStringLiteral("Diziravu"), Modified, TMsgButtons::YesNoCancel, IDCANCEL,
                                   true);
        F.ClickItem("ListBox1", QStringLiteral("Shopping list"));
        // Cancel left Books open, so the same check can be made on its title: the text is back to
        // Books after the undo, yet the field stays modified.
        F.Type("Edit1", QStringLiteral("y"));
        QTest::keyClick(F.Get<QWidget>("Edit1"), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(F.Title(), QStringLiteral("Books"));
        QVERIFY(F.Get<QLineEdit>("Edit1")->isModified());
    }

    // No question is scripted, so one would fail the test. Opening a jotling asks about changed
    // note text and not about a changed title, whereas New does ask about the title.
    void titleFieldAloneDoesNotPrompt() {
        TWindowFixture& F = Fresh(ThreeInTwo);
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
        // With an empty title the save stops at its message, and New clears the title and the text
        // all the same, so nothing is added to the store.
        QTest::newRow("Yes, save stops") << "" << int(IDYES) << true << QByteArray();
    }
    void newPrompt() {
        QFETCH(QString, Title);
        QFETCH(int, Answer);
        QFETCH(QByteArray, Added);
        TWindowFixture& F = Fresh(ThreeInTwo);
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
        // New empties the title and the note but leaves the group, so that the next jotling goes
        // into the same one.
        QCOMPARE(F.Group(), QStringLiteral("Home"));
        F.Click("Button17"); // nothing modified now: no question
        F.Form->close();
        QCOMPARE(F.StoreBytes(), ThreeInTwo + Added);
    }

    void newAfterSaveStillAsks() {
        // The title field's flag survives a save: New asks again, and a second Save asks to replace.
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.Type("Edit1", QStringLiteral("Fresh"));
        F.Type("ComboBox2", QStringLiteral("Home"));
        F.Click("Button3");
        F.Dialogs.ExpectMessageBox(QStringLiteral("Save a Jotling"), Replace, TMsgButtons::YesNo, IDYES);
        F.Click("Button3");
        // One write takes the old copy out and brings the new one.
        QCOMPARE(F.Status(), Holding(4, true));
        // The first Fresh was the last section, so erasing it leaves its leading empty line
        // behind, and the new copy follows after that.
        QCOMPARE(F.StoreBytes(), ThreeInTwo + "\r\n" + Jotling("Fresh", "", "Home"));
        F.Dialogs.ExpectMessageBox(QStringLiteral("New Jotling"), NotSaved, TMsgButtons::YesNo, IDNO);
        F.Click("Button17");
    }

    void deleteJotling_data() {
        QTest::addColumn<QString>("Open");
        QTest::addColumn<QString>("Extra");
        QTest::addColumn<int>("Answer");
        QTest::addColumn<QByteArray>("After");
        QTest::addColumn<QString>("Status");
        // Books is the last section of the store, so the empty line before it is what remains at
        // the end of the file.
        QTest::newRow("Yes") << "Books"
                             << "" << int(IDYES)
                             << Jotling("Shopping list", "eggs,milk,\"brown bread\"", "Home") +
                                    Jotling("Work plan", "\"Call Anna\",Report", "Work") + "\r\n"
                             << Holding(2, true);
        QTest::newRow("No") << "Books"
                            << "" << int(IDNO) << ThreeInTwo << Holding(3, false);
        // Delete looks for the title exactly as it stands in the field, where Save would trim it.
        // With a blank added it matches no jotling, so the store and the count stay as they were.
        QTest::newRow("untrimmed title") << "Books"
                                         << " " << int(IDYES) << ThreeInTwo << Holding(3, false);
    }
    void deleteJotling() {
        QFETCH(QString, Open);
        QFETCH(QString, Extra);
        QFETCH(int, Answer);
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.ClickItem("ListBox1", Open);
        F.Type("Edit1", Extra);
        F.Dialogs.ExpectMessageBox(QStringLiteral("Delete a Jotling"), SureDelete, TMsgButtons::YesNo,
                                   Answer);
        F.Click("Button4");
        QTEST(F.StoreBytes(), "After");
        QTEST(F.Status(), "Status");
        // The fields are cleared after Yes even when no jotling matched, and are kept after No.
        QCOMPARE(F.Title().isEmpty(), Answer == IDYES);
    }

    void groupFieldKeepsWhatWasTyped_data() {
        QTest::addColumn<QString>("Typed");
        QTest::newRow("other case of a group") << "work";
        QTest::newRow("start of a group") << "Wor";
        QTest::newRow("a group exactly") << "Work";
    }
    // An editable QComboBox by default completes what is typed without regard to case, which would
    // turn work or Wor into the existing Work. The bytes compared at the end show that the typed
    // spelling is what gets stored.
    void groupFieldKeepsWhatWasTyped() {
        QFETCH(QString, Typed);
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.Type("Edit1", QStringLiteral("Plan"));
        F.Type("ComboBox2", Typed);
        QTest::keyClick(F.Get<QComboBox>("ComboBox2")->lineEdit(), Qt::Key_Return);
        F.Get<QLineEdit>("Edit1")->setFocus(); // leaving the field changes nothing either
        QCOMPARE(F.Group(), Typed);
        F.Click("Button3");
        QCOMPARE(F.StoreBytes(), ThreeInTwo + Jotling("Plan", "", Typed.toUtf8()));
    }

    void longTitleKeptWhole() {
        TWindowFixture& F = Fresh(QByteArray());
        F.Start();
        // These 40,003 characters go beyond QLineEdit's default limit of 32,767, so the title
        // would be cut in the field if that limit were left in place.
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
        // The shown entry is shorter than the title and ends in dots, so opening it must find the
        // jotling by something other than the displayed text.
        QVERIFY(Shown.size() < 2000 && Shown.endsWith(QStringLiteral("...")));
        F.Click("Button5");
        F.ClickItem("ListBox1", Shown);
        QCOMPARE(F.Title(), Title);
    }

    // Titles, groups and lines that are not valid text in the code page keep every byte through the
    // window: opening, replacing and deleting such a jotling touch that jotling and no other.
    void bytesOutsideTheCodePageSurvive() {
        // The bytes FF and FE cannot occur in UTF-8, and E9 with nothing after it is an unfinished
        // sequence, so a plain conversion to text and back would lose them.
        const QByteArray Odd = Jotling("\xff\xfe", "caf\xe9", "gr\xe9");
        TWindowFixture& F = Fresh(ThreeInTwo + Odd);
        F.Start();
        // The group and the title are taken by position, since their shown form depends on how the
        // odd bytes are displayed.
        F.ClickItem("ListBox2", F.Items("ListBox2").value(0));
        F.ClickItem("ListBox1", F.Items("ListBox1").value(0));
        // Five characters are c, a, f, one for the odd byte and the line break: the byte is
        // neither dropped nor expanded into several characters.
        QCOMPARE(F.Memo().size(), 5);
        // The cursor is at the start after opening, so the mark goes in front of the text, as the
        // stored line shows.
        F.Type("Memo1", QStringLiteral("!"));
        F.Dialogs.ExpectMessageBox(QStringLiteral("Save a Jotling"), Replace, TMsgButtons::YesNo, IDYES);
        F.Click("Button3");
        QCOMPARE(F.StoreBytes(), ThreeInTwo + "\r\n" + Jotling("\xff\xfe", "!caf\xe9", "gr\xe9"));
        QCOMPARE(F.Items("ListBox2").size(), 3);
        F.Dialogs.ExpectMessageBox(QStringLiteral("Delete a Jotling"), SureDelete, TMsgButtons::YesNo, IDYES);
        F.Click("Button4");
        // Two empty lines remain, one from the section replaced by the save and one from the
        // section just deleted.
        QCOMPARE(F.StoreBytes(), ThreeInTwo + "\r\n\r\n");
    }

    // A line wider than any window reaches the editor in pieces the editor can lay out at once; no
    // character is lost or moved.
    void veryLongLineOpens() {
        QByteArray Line;
        // The numbered words make every stretch of the line different, so a piece that is lost,
        // doubled or moved shows up in the final comparison.
        for (int I = 0; Line.size() < 100000; ++I)
            Line += "word" + QByteArray::number(I) + ' ';
        Line += "end";
        TWindowFixture& F = Fresh(Jotling("Long", "\"" + Line + "\"", "G"));
        F.Start();
        F.ClickItem("ListBox1", QStringLiteral("Long"));
        const QStringList Paragraphs = F.Memo().split(u'\n', Qt::SkipEmptyParts);
        // The line is over 100,000 characters long, so pieces of at most 8192 make at least 13 of
        // them.
        QVERIFY(Paragraphs.size() > 10);
        for (const QString& P : Paragraphs)
            QVERIFY(P.size() <= 8192);
        // Joining with nothing in between must give back the line exactly, so the breaks are pure
        // additions and do not take the place of a blank.
        QCOMPARE(Paragraphs.join(QString()), QString::fromLatin1(Line));
    }

    // Work plan is the one jotling in Work, so its group goes with it. The position that was
    // selected no longer exists in the shorter list, so no group is selected and no titles are
    // listed.
    void deleteLastOfLastGroup() {
        TWindowFixture& F = Fresh(ThreeInTwo);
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
        TWindowFixture& F = Fresh(QByteArray());
        F.Start();
        // Sixty words of four letters and their blanks make 299 characters after trimming, with no
        // line break typed.
        const QString Paragraph = QStringLiteral("word ").repeated(60).trimmed();
        F.Type("Edit1", QStringLiteral("Long"));
        F.Type("ComboBox2", QStringLiteral("G"));
        F.Type("Memo1", Paragraph);
        F.Click("Button3");
        // The window is widened before reopening, so the breaks found are the ones saved at the
        // old width and not a result of the present one.
        F.Form->resize(F.Form->width() + 400, F.Form->height());
        F.ClickItem("ListBox1", QStringLiteral("Long"));
        const QStringList Shown = F.Memo().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(Shown.size() > 1, qPrintable(F.Memo()));
        // Each saved line keeps the blank it was wrapped at, so joining without a separator
        // restores the paragraph. If the blank were lost, two words would run together here.
        QCOMPARE(Shown.join(QString()).simplified(), Paragraph);
    }
};

// QTEST_MAIN supplies main() with the application object the widgets need. The generated file is
// included after it because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestEdit)
#include "tst_edit.moc"
