// The program's dialogs on a virtual display managed by openbox: each tells the window manager that it
// is a dialog, with a title and a close button but no minimise or maximise.
#include "platform/qt/QtDialogs.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/Programs.h"
#include "tests/support/UnderXvfb.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QTest>
#include <QWidget>

#include <functional>

// Opens the dialogs one by one and asks xprop which hints their windows carry on the X server, so
// the checks see what the window manager sees, not Qt's own flags. The display and platform are
// settled before the application exists; then the window manager and a main window are started
// once for all rows. In each row a handler is set up first, and the blocking call that opens the
// dialog follows; the handler stores the hints and closes the dialog, which lets the call return
// to the checks.
class TestDialogs : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TWindowManager> m_windowManager;
    std::unique_ptr<QWidget> m_main;
    TQtDialogs m_dialogs;

  private slots:
    void initTestCase() {
        // On another platform winId() would not be an X window that xprop can query.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_windowManager = std::make_unique<TWindowManager>();
        QVERIFY(m_windowManager->Ready());
        m_main = std::make_unique<QWidget>();
        m_main->resize(400, 300);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        m_dialogs.SetMainWindow(m_main.get());
    }

    void cleanupTestCase() {
        // The window goes while its window manager still runs.
        m_main.reset();
        m_windowManager.reset();
    }

    void noMinimiseOrMaximise_data() {
        QTest::addColumn<std::function<void(TQtDialogs&, QWidget*)>>("Open");
        using TOpen = std::function<void(TQtDialogs&, QWidget*)>;
        // The row's value must have exactly the column's type, so each lambda is wrapped in TOpen.
        QTest::newRow("question") << TOpen([](TQtDialogs& D, QWidget* Main) {
            D.MessageBox(Main, QStringLiteral("Save?"), QStringLiteral("Diziravu"), TMsgButtons::YesNo);
        });
        QTest::newRow("question of the program") << TOpen([](TQtDialogs& D, QWidget*) {
            D.MessageBox(nullptr, QStringLiteral("Save?"), QStringLiteral("Diziravu"), TMsgButtons::YesNoCancel);
        });
        QTest::newRow("message") << TOpen([](TQtDialogs& D, QWidget*) { D.ShowMessage(QStringLiteral("Said.")); });
        QTest::newRow("error") << TOpen([](TQtDialogs& D, QWidget*) { D.ShowError(QStringLiteral("Failed")); });
        QTest::newRow("information")
            << TOpen([](TQtDialogs& D, QWidget*) { D.ShowInformation(QStringLiteral("Known.")); });
        QTest::newRow("prompt") << TOpen([](TQtDialogs& D, QWidget*) {
            QString Value;
            D.InputQuery(QStringLiteral("Password"), QStringLiteral("Enter"), Value);
        });
        QTest::newRow("font") << TOpen([](TQtDialogs& D, QWidget*) {
            QFont Font;
            QColor Colour;
            D.ChooseFont(Font, Colour);
        });
    }
    void noMinimiseOrMaximise() {
        QFETCH(std::function<void(TQtDialogs&, QWidget*)>, Open);
        QString Type;
        QList<quint32> Motif;
        // This must come before Open, which returns only once the dialog is closed.
        WhenModal([&Type, &Motif](QWidget* Dialog) {
            const QString Id = QString::number(Dialog->winId());
            Type = QString::fromUtf8(Run(QStringLiteral("xprop"), {"-id", Id, "_NET_WM_WINDOW_TYPE"}));
            // "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = flags, functions, decorations, ...": what the window
            // manager draws and offers.
            const QString Hints = QString::fromUtf8(Run(QStringLiteral("xprop"), {"-id", Id, "_MOTIF_WM_HINTS"}));
            // "= 0x3, 0x24" gives 3 and 36. Without the property there is no "=", so the list
            // stays empty and the size check fails.
            for (const QString& Field : Hints.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
                Motif << Field.trimmed().toUInt(nullptr, 16);
            Dialog->close();
        });
        Open(m_dialogs, m_main.get());
        QVERIFY2(Type.contains(QLatin1String("_NET_WM_WINDOW_TYPE_DIALOG")), qPrintable(Type));
        QVERIFY(Motif.size() >= 3);
        const quint32 Flags = Motif[0], Functions = Motif[1], Decorations = Motif[2];
        constexpr quint32 HasFunctions = 1, HasDecorations = 2, All = 1, Close = 0x20;
        constexpr quint32 MinimiseFunction = 0x8, MaximiseFunction = 0x10, MinimiseButton = 0x20,
                          MaximiseButton = 0x40;
        // Unless these two bits are set, the other fields don't count and their zeros would prove
        // nothing.
        QCOMPARE(Flags & (HasFunctions | HasDecorations), HasFunctions | HasDecorations);
        // The mask is 0x19: 0x24 passes, 0x2c fails on minimise. All must be clear because it
        // turns the other bits into exceptions.
        QCOMPARE(Functions & (All | MinimiseFunction | MaximiseFunction), 0u);
        QCOMPARE(Functions & Close, Close);
        QCOMPARE(Decorations & (All | MinimiseButton | MaximiseButton), 0u);
    }
};

int main(int argc, char** argv) {
    RunUnderXvfb(argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication App(argc, argv);
    // Declared after App, so its widgets are gone before the application is.
    TestDialogs Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "tst_dialogs_qt.moc"
