// The main window around the note, driven like a user (offscreen, controls found by their names): the
// hints, the order of Tab, disabled controls that look disabled, and hiding to the tray.
#include "tests/support/StoreText.h"
#include "tests/support/WindowTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>

class TestWindow : public TWindowTestOf<TWindowFixture> {
    Q_OBJECT

  private slots:
    // The designed grey text must not hide that a control is disabled: the disabled "Autosave" box is
    // drawn differently from the same box enabled.
    void disabledControlLooksDisabled() {
        TWindowFixture& F = Fresh(QByteArray());
        F.Start();
        auto* Autosave = F.Get<QCheckBox>("CheckBox2");
        QVERIFY(!Autosave->isEnabled());
        const QImage Disabled = Autosave->grab().toImage();
        QVERIFY(Autosave->palette().color(QPalette::Disabled, QPalette::WindowText) !=
                Autosave->palette().color(QPalette::Active, QPalette::WindowText));
        Autosave->setEnabled(true);
        QVERIFY(Autosave->grab().toImage() != Disabled);
    }

    void hints_data() {
        QTest::addColumn<QString>("Control");
        QTest::addColumn<QString>("Hint");
        QTest::newRow("button") << "Button3"
                                << "Save - will overwrite or save new";
        QTest::newRow("editor") << "Memo1"
                                << "Main window";
        QTest::newRow("no hint") << "Button2"
                                 << "";
        QTest::newRow("disabled control") << "CheckBox2"
                                          << "Information pasted from clipboard when Watch Clipboard active "
                                             "automatically saved ";
        QTest::newRow("list, through its viewport") << "ListBox1"
                                                    << "Jotling Titles";
        QTest::newRow("status line") << "Label1"
                                     << "";
    }
    void hints() {
        QFETCH(QString, Control);
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        QTest::mouseMove(F.Get<QWidget>("Button4"));
        QTRY_COMPARE(F.Get<QPlainTextEdit>("Memo2")->toPlainText(), QStringLiteral("Delete current jotling"));
        QTest::mouseMove(F.Get<QWidget>(Control.toLatin1().constData()));
        QFETCH(QString, Hint);
        QTRY_COMPARE(F.Get<QPlainTextEdit>("Memo2")->toPlainText(), Hint);
    }

    // Every control that takes the keyboard focus shows that it has it, from the start on: the focus
    // starts on EXIT, where a press of Space would end the program. Each is drawn apart with and without
    // the focus, the focus having come there as the start puts it, not by Tab.
    void focusIsVisible() {
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F.Form.get()));
        QCOMPARE(QApplication::focusWidget(), F.Get<QWidget>("Button2"));
        QStringList Unmarked;
        for (QWidget* Control : F.Form->findChildren<QWidget*>()) {
            if (Control->focusPolicy() == Qt::NoFocus || !Control->isVisible() || !Control->isEnabled() ||
                Control->focusProxy() || Control->objectName().startsWith(QLatin1String("qt_")))
                continue;
            QWidget* Elsewhere = F.Get<QWidget>(Control->objectName() == QLatin1String("Button3") ? "Button2" : "Button3");
            Elsewhere->setFocus(Qt::OtherFocusReason);
            const QImage Without = Control->grab().toImage();
            Control->setFocus(Qt::OtherFocusReason);
            QVERIFY(Control->hasFocus());
            if (Control->grab().toImage() == Without) Unmarked << Control->objectName();
        }
        QVERIFY2(Unmarked.isEmpty(), qPrintable(Unmarked.join(QLatin1Char(' '))));
    }

    void tabOrder() {
        // The search panel is hidden and "Autosave" disabled, so Tab passes them by.
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Start();
        F.Form->activateWindow();
        F.Get<QWidget>("Button2")->setFocus();
        QStringList Order;
        for (int I = 0; I < 26 && Order.size() < 26; ++I) {
            QWidget* Focus = QApplication::focusWidget();
            if (Focus && Focus->parentWidget() && qobject_cast<QComboBox*>(Focus->parentWidget()))
                Focus = Focus->parentWidget();
            Order << (Focus ? Focus->objectName() : QStringLiteral("<none>"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        const QStringList Designed{"Button2",   "Button4",   "Button5",   "Button6",  "Button7",  "Button8",
                                   "Button9",   "Button14",  "CheckBox3", "Button16", "Button10", "Button11",
                                   "Button12",  "Button13",  "Button1",   "ListBox2", "ListBox1", "CheckBox1",
                                   "CheckBox4", "ComboBox2", "Edit1",     "Memo2",    "Button17", "Button3",
                                   "Memo1",     "Button2"};
        QCOMPARE(Order, Designed);
    }

    void hideAndTray() {
        TWindowFixture& F = Fresh(ThreeInTwo);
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
        TWindowFixture& F = Fresh(ThreeInTwo);
        F.Tray.SetAvailable(false);
        F.Start();
        F.Click("Button14");
        QVERIFY(F.Form->isVisible());
        QTRY_VERIFY(F.Form->isMinimized());
        F.Form->BringToFront();
        QTRY_VERIFY(!F.Form->isMinimized());
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
