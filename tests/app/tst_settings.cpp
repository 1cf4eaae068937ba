// The window's settings driven offscreen with hives in memory: the font chosen with "Font", stored in the
// user's hive and shown again at the next start, and "Save place" deciding whether the placement is
// stored at close. The placement on a real display is in tst_placement.cpp.
#include "app/unit2.h"
#include "platform/qt/QtDialogs.h"
#include "registry/Registry.h"
#include "tests/fakes/FakeServices.h"
#include "tests/support/HiveText.h"
#include "tests/support/WindowTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

using Platform::HKEY_CURRENT_USER;
using Platform::HKEY_LOCAL_MACHINE;

const char* const Followers[] = {"ListBox2", "ListBox1", "ComboBox2", "Edit1", "Memo1", "Button17"};

// Records made by hand from the font record's table: colour, height, width, escapement, orientation,
// weight, italic, underline, strike-out, character set, out precision, clip precision, quality, pitch and
// family, face name.
const char* const ArialGrey = "80 80 80 00  f4 ff ff ff  00 00 00 00  00 00 00 00  00 00 00 00  90 01 00 00"
                              "  00 00 00 00 00 00 00 00"
                              "  41 72 69 61 6c 00 00 00 00 00 00 00 00 00 00 00"
                              "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
// Times New Roman, bold, 14 points at 96 pixels per inch, dark red, as the system's font dialog makes
// it (stroke precisions, proof quality, variable pitch, roman family), with what the system left after
// the name's NUL.
const char* const TimesDarkRed =
    "80 00 00 00  ed ff ff ff  00 00 00 00  00 00 00 00  00 00 00 00  bc 02 00 00"
    "  00 00 00 00 03 02 01 12"
    "  54 69 6d 65 73 20 4e 65 77 20 52 6f 6d 61 6e 00"
    "  cc cc cc cc cc cc cc cc cc cc cc cc cc cc cc cc";
// Courier New, 16 pixels, italic, underlined, struck out, fixed pitch, in the window text colour.
const char* const CourierSystemColour = "08 00 00 80  f0 ff ff ff  00 00 00 00  00 00 00 00  00 00 00 00"
                                        "  90 01 00 00  01 01 01 00 00 00 00 31"
                                        "  43 6f 75 72 69 65 72 20 4e 65 77 00 00 00 00 00"
                                        "  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

QByteArray Bytes(const char* Hex) {
    return QByteArray::fromHex(QByteArray(Hex).replace(' ', ""));
}

// How a control shows its font: the parts a font record keeps.
QString Describe(const QFont& Font, const QColor& Colour) {
    QString Text =
        QStringLiteral("%1 %2px weight %3").arg(Font.family()).arg(Font.pixelSize()).arg(Font.weight());
    if (Font.italic()) Text += QStringLiteral(" italic");
    if (Font.underline()) Text += QStringLiteral(" underline");
    if (Font.strikeOut()) Text += QStringLiteral(" strike-out");
    return Text + u' ' + Colour.name();
}

// A 32-bit number as the record stores it.
QByteArray LE32(qint32 Number) {
    QByteArray Out;
    for (int I = 0; I < 4; ++I)
        Out += static_cast<char>(static_cast<quint32>(Number) >> (8 * I) & 0xFF);
    return Out;
}

// A window on a store file of its own, with scripted dialogs and hives in memory; it can be closed and
// started again on the same hives.
struct TFixture : TWindowFixture {
    TFakeHiveStore& Hives = Services.FakeHives;

    void Start() {
        TPlace::SharedPlacement() = {};
        TWindowFixture::Start();
    }
    void CloseAndForget() {
        Form->close();
        QVERIFY(!Form->isVisible());
        Form.reset();
    }
    // How the control Name shows the window font.
    QString Shown(const char* Name) const {
        QWidget* W = Get<QWidget>(Name);
        const auto Role = qobject_cast<QAbstractButton*>(W) ? QPalette::ButtonText : QPalette::Text;
        return Describe(W->font(), W->palette().color(QPalette::Active, Role));
    }
    // The value Name under Key of Root as the registry reads it, or nothing.
    std::optional<QByteArray> Value(Platform::HKEY Root, const std::string& Key, const std::string& Name) {
        Platform::TRegistry Reg(Hives);
        Reg.SetRootKey(Root);
        if (!Reg.OpenKey(Key, false) || !Reg.ValueExists(Name)) return std::nullopt;
        QByteArray Data(Reg.GetDataSize(Name), '\0');
        Data.resize(Reg.ReadBinaryData(Name, Data.data(), static_cast<int>(Data.size())));
        return Data;
    }
    std::optional<QByteArray> StoredFont() {
        return Value(HKEY_CURRENT_USER, "Software\\QXV\\Diziravu", "Font");
    }
    std::optional<QByteArray> StoredPlacement() {
        return Value(HKEY_LOCAL_MACHINE, "\\Software\\QXV\\Place\\Zivevide 2", "Placement");
    }
};

const QString Designed = QStringLiteral("Arial 12px weight 400 #808080");

} // namespace

class TestSettings : public TWindowTestOf<TFixture> {
    Q_OBJECT

  private:
    void VerifyFollowers(const QString& Expected) {
        for (const char* Name : Followers)
            QCOMPARE(Current().Shown(Name), Expected);
        QCOMPARE(Describe(Current().Form->WindowFont(), Current().Form->WindowFontColour()), Expected);
    }

  private slots:
    // No stored font: the designed one, and nothing is written by starting or closing.
    void firstStartKeepsTheDesignedFont() {
        TFixture& F = Fresh();
        F.Start();
        VerifyFollowers(Designed);
        F.CloseAndForget();
        QVERIFY(!F.StoredFont());
        QVERIFY(!F.Hives.Hives.count(HKEY_CURRENT_USER));
    }

    void storedRecordGivesItsFont_data() {
        QTest::addColumn<QByteArray>("Record");
        QTest::addColumn<QString>("Expected");
        QTest::newRow("Arial 12 pixels grey") << Bytes(ArialGrey) << Designed;
        QTest::newRow("Times New Roman bold 14 points dark red")
            << Bytes(TimesDarkRed) << QStringLiteral("Times New Roman 19px weight 700 #800000");
        const QString WindowText = QGuiApplication::palette().color(QPalette::Active, QPalette::Text).name();
        QTest::newRow("Courier New with effects in a system colour")
            << Bytes(CourierSystemColour)
            << QStringLiteral("Courier New 16px weight 400 italic underline strike-out ") + WindowText;
    }

    // Only the controls without a font of their own follow: the other buttons, the check boxes and the
    // hint display keep the designed font.
    void storedRecordGivesItsFont() {
        QFETCH(QByteArray, Record);
        QFETCH(QString, Expected);
        TFixture& F = Fresh();
        F.Hives.Hives[HKEY_CURRENT_USER] = FontHive(HexValue("Font", Record)).toStdString();
        F.Start();
        VerifyFollowers(Expected);
        for (const char* Own : {"Button2", "Button9", "Button3", "CheckBox3", "Memo2"}) {
            const QFont Font = F.Get<QWidget>(Own)->font();
            QCOMPARE(Font.family(), QStringLiteral("Arial"));
            QCOMPARE(Font.pointSize(), 9);
            QCOMPARE(Font.weight(), QFont::Normal);
            QVERIFY(!Font.italic() && !Font.underline() && !Font.strikeOut());
        }
    }

    void valuesThatAreIgnored_data() {
        QTest::addColumn<QByteArray>("UserHive");
        const QByteArray Times = Bytes(TimesDarkRed);
        QTest::newRow("63 bytes") << FontHive(HexValue("Font", Times.left(63)));
        QTest::newRow("empty") << FontHive(HexValue("Font", {}));
        QTest::newRow("other value") << FontHive(HexValue("Fonts", Times));
        QTest::newRow("other key") << HiveText("HKEY_CURRENT_USER", "Software\\QXV", HexValue("Font", Times));
        QTest::newRow("machine hive")
            << HiveText("HKEY_LOCAL_MACHINE", "Software\\QXV\\Diziravu", HexValue("Font", Times));
    }

    // Missing, short or misplaced values change nothing and show nothing.
    void valuesThatAreIgnored() {
        QFETCH(QByteArray, UserHive);
        TFixture& F = Fresh();
        F.Hives.Hives[HKEY_CURRENT_USER] = UserHive.toStdString();
        F.Start();
        VerifyFollowers(Designed);
        QCOMPARE(F.Status(), WindowText::Holding(0, false));
    }

    void wrongTypeShowsItsBoxAndTheStartGoesOn_data() {
        QTest::addColumn<QByteArray>("UserHive");
        QTest::addColumn<QByteArray>("MachineHive");
        QTest::addColumn<QString>("Error");
        QTest::addColumn<QString>("Font");
        const QByteArray Times = Bytes(TimesDarkRed);
        const QString Font = QStringLiteral("Invalid data type for 'Font'");
        QTest::newRow("string") << FontHive("\"Font\"=\"Times New Roman\"") << QByteArray() << Font
                                << Designed;
        QTest::newRow("expandable string")
            << FontHive("\"Font\"=hex(2):41,00") << QByteArray() << Font << Designed;
        QTest::newRow("32-bit integer")
            << FontHive("\"Font\"=dword:00000001") << QByteArray() << Font << Designed;
        QTest::newRow("65 bytes") << FontHive(HexValue("Font", Times + '\0')) << QByteArray() << Font
                                  << Designed;
        // The font is loaded before the placement is restored.
        QTest::newRow("placement as a string")
            << FontHive(HexValue("Font", Times)) << PlaceHive("\"Placement\"=\"maximised\"")
            << QStringLiteral("Invalid data type for 'Placement'")
            << QStringLiteral("Times New Roman 19px weight 700 #800000");
    }

    // The error reaches the error box at start-up; that setting counts as absent, and every other step
    // of the start still runs: the status line, the tray icon, the placement.
    void wrongTypeShowsItsBoxAndTheStartGoesOn() {
        QFETCH(QByteArray, UserHive);
        QFETCH(QByteArray, MachineHive);
        QFETCH(QString, Error);
        QFETCH(QString, Font);
        TFixture& F = Fresh();
        F.Hives.Hives[HKEY_CURRENT_USER] = UserHive.toStdString();
        if (!MachineHive.isEmpty()) F.Hives.Hives[HKEY_LOCAL_MACHINE] = MachineHive.toStdString();
        F.Dialogs.ExpectError(Error); // no full stop after a quote
        F.Start();
        QVERIFY(F.Form->isVisible());
        VerifyFollowers(Font);
        QCOMPARE(F.Status(), WindowText::Holding(0, false));
        QVERIFY(F.Services.TrayIcon.Shown());
        QVERIFY(F.Services.FakePlacements.Window.Applied.empty());
    }

    void chosenFontIsShownStoredAndComesBack_data() {
        QTest::addColumn<QFont>("Choice");
        QTest::addColumn<QColor>("Colour");
        QTest::addColumn<QString>("Expected");
        QTest::addColumn<QByteArray>("ColourBytes");
        QTest::addColumn<int>("Points");
        QTest::addColumn<QByteArray>("Flags"); // italic, underline, strike-out, character set
        QFont Times(QStringLiteral("Times New Roman"), 14, QFont::Bold);
        QTest::newRow("Times New Roman bold 14 points dark red")
            << Times << QColor(128, 0, 0) << QStringLiteral("Times New Roman %1px weight 700 #800000")
            << QByteArray("\x80\x00\x00\x00", 4) << 14 << QByteArray(4, '\0');
        QFont Courier(QStringLiteral("Courier New"), 10);
        Courier.setItalic(true);
        Courier.setUnderline(true);
        Courier.setStrikeOut(true);
        QTest::newRow("Courier New with every effect, blue")
            << Courier << QColor(0, 0, 255)
            << QStringLiteral("Courier New %1px weight 400 italic underline strike-out #0000ff")
            << QByteArray("\x00\x00\xff\x00", 4) << 10 << QByteArray("\x01\x01\x01\x00", 4);
        QFont Light(QStringLiteral("DejaVu Sans"), 20, QFont::Light);
        QTest::newRow("DejaVu Sans light 20 points green")
            << Light << QColor(0, 128, 0) << QStringLiteral("DejaVu Sans %1px weight 300 #008000")
            << QByteArray("\x00\x80\x00\x00", 4) << 20 << QByteArray(4, '\0');
    }

    // The record holds the font at the screen's resolution; the next start reads it back into the same font.
    void chosenFontIsShownStoredAndComesBack() {
        QFETCH(QFont, Choice);
        QFETCH(QColor, Colour);
        QFETCH(QString, Expected);
        QFETCH(QByteArray, ColourBytes);
        QFETCH(int, Points);
        QFETCH(QByteArray, Flags);
        TFixture& F = Fresh();
        F.Start();
        const int Dpi = F.Form->logicalDpiY();
        const int Pixels = qRound(Points * Dpi / 72.0);
        Expected = Expected.arg(Pixels);
        F.Dialogs.ExpectFontDialog(Choice, Colour);
        F.Click("Button9");
        QCOMPARE(Describe(F.Dialogs.SeedFont, F.Dialogs.SeedColour), Designed);
        VerifyFollowers(Expected);

        const std::optional<QByteArray> Stored = F.StoredFont();
        QVERIFY(Stored);
        QCOMPARE(Stored->size(), 64);
        QCOMPARE(Stored->left(4), ColourBytes);
        QCOMPARE(Stored->mid(4, 4), LE32(-Pixels));
        QCOMPARE(Stored->mid(8, 12), QByteArray(12, '\0')); // width, escapement, orientation
        QCOMPARE(Stored->mid(20, 4), LE32(Choice.weight()));
        QCOMPARE(Stored->mid(24, 4), Flags);
        const QByteArray Face = Choice.family().toUtf8();
        QCOMPARE(Stored->mid(32, Face.size() + 1), Face + '\0');

        F.CloseAndForget();
        F.Start();
        VerifyFollowers(Expected);
        F.Dialogs.ExpectFontDialogCancelled();
        F.Click("Button9");
        QCOMPARE(Describe(F.Dialogs.SeedFont, F.Dialogs.SeedColour), Expected);
        QCOMPARE(F.StoredFont(), Stored);
    }

    void cancelChangesAndWritesNothing() {
        TFixture& F = Fresh();
        F.Hives.Hives[HKEY_CURRENT_USER] = FontHive(HexValue("Font", Bytes(TimesDarkRed))).toStdString();
        F.Start();
        F.Dialogs.ExpectFontDialogCancelled();
        F.Click("Button9");
        VerifyFollowers(QStringLiteral("Times New Roman 19px weight 700 #800000"));
        QCOMPARE(F.Hives.Saves, 0);
        QCOMPARE(F.StoredFont(), Bytes(TimesDarkRed));
    }

    // A kept system colour stays a system colour; a new one is stored as RGB.
    void systemColourKeptUntilChanged() {
        TFixture& F = Fresh();
        F.Hives.Hives[HKEY_CURRENT_USER] =
            FontHive(HexValue("Font", Bytes(CourierSystemColour))).toStdString();
        F.Start();
        const QColor WindowText = QGuiApplication::palette().color(QPalette::Active, QPalette::Text);
        F.Dialogs.ExpectFontDialog(QFont(QStringLiteral("Courier New"), 12), WindowText);
        F.Click("Button9");
        QCOMPARE(F.StoredFont()->left(4), QByteArray("\x08\x00\x00\x80", 4));
        F.Dialogs.ExpectFontDialog(QFont(QStringLiteral("Courier New"), 12), QColor(0x12, 0x34, 0x56));
        F.Click("Button9");
        QCOMPARE(F.StoredFont()->left(4), QByteArray("\x12\x34\x56\x00", 4));
    }

    void unstorableFont_data() {
        QTest::addColumn<bool>("ReadOnly");
        QTest::addColumn<QString>("Error");
        QTest::newRow("value cannot be written") << false << QStringLiteral("Failed to set data for 'Font'");
        QTest::newRow("key cannot be opened") << true << QString();
    }

    // The window shows the chosen font whether or not it could be stored; only a failed write of the
    // value is reported, a key that cannot be opened stores nothing silently.
    void unstorableFont() {
        QFETCH(bool, ReadOnly);
        QFETCH(QString, Error);
        TFixture& F = Fresh();
        const std::string KeyOnly = FontHive("").toStdString();
        F.Hives.Hives[HKEY_CURRENT_USER] = KeyOnly;
        F.Start();
        F.Hives.ReadOnly = ReadOnly;
        F.Hives.FailSave = !ReadOnly;
        F.Dialogs.ExpectFontDialog(QFont(QStringLiteral("Times New Roman"), 14, QFont::Bold),
                                   QColor(128, 0, 0));
        if (!Error.isEmpty()) F.Dialogs.ExpectError(Error);
        F.Click("Button9");
        QCOMPARE(F.Shown("Memo1"), QStringLiteral("Times New Roman %1px weight 700 #800000")
                                       .arg(qRound(14 * F.Form->logicalDpiY() / 72.0)));
        QCOMPARE(F.Hives.Hives[HKEY_CURRENT_USER], KeyOnly);
    }

    void savePlace_data() {
        QTest::addColumn<int>("Clicks");
        QTest::addColumn<int>("SpaceKeys");
        QTest::addColumn<bool>("Ticked");
        QTest::addColumn<bool>("Saved");
        QTest::newRow("never touched") << 0 << 0 << false << true;
        QTest::newRow("clicked once") << 1 << 0 << true << true;
        QTest::newRow("clicked twice") << 2 << 0 << false << false;
        QTest::newRow("clicked three times") << 3 << 0 << true << true;
        QTest::newRow("ticked and unticked from the keyboard") << 0 << 2 << false << true;
        QTest::newRow("clicked, then unticked from the keyboard") << 1 << 1 << false << true;
        QTest::newRow("clicked twice, then ticked from the keyboard") << 2 << 1 << true << false;
    }

    // Only mouse clicks on "Save place" switch the saving; it starts on while the box starts unticked.
    void savePlace() {
        QFETCH(int, Clicks);
        QFETCH(int, SpaceKeys);
        QFETCH(bool, Ticked);
        QFETCH(bool, Saved);
        TFixture& F = Fresh();
        F.Start();
        auto* Box = F.Get<QCheckBox>("CheckBox3");
        QVERIFY(!Box->isChecked());
        for (int I = 0; I < Clicks; ++I)
            QTest::mouseClick(Box, Qt::LeftButton);
        Box->setFocus();
        for (int I = 0; I < SpaceKeys; ++I)
            QTest::keyClick(Box, Qt::Key_Space);
        QCOMPARE(Box->isChecked(), Ticked);
        F.Services.FakePlacements.Window.Current.rcNormalPosition = {10, 20, 890, 620};
        F.CloseAndForget();
        QCOMPARE(F.StoredPlacement().has_value(), Saved);
        if (Saved)
            QCOMPARE(*F.StoredPlacement(),
                     Bytes("2c000000 00000000 01000000 ffffffff ffffffff ffffffff ffffffff"
                           "0a000000 14000000 7a030000 6c020000"));
    }

    // The stored placement is applied at start; a window hidden at close is stored minimised.
    void placementRestoredAndStoredHidden() {
        TFixture& F = Fresh();
        const QByteArray Maximised = Bytes("2c000000 00000000 03000000 ffffffff ffffffff ffffffff ffffffff"
                                           "c8000000 64000000 20030000 58020000");
        F.Hives.Hives[HKEY_LOCAL_MACHINE] = PlaceHive(HexValue("Placement", Maximised)).toStdString();
        F.Start();
        TFakeWindowPlacement& Window = F.Services.FakePlacements.Window;
        QCOMPARE(Window.Applied.size(), std::size_t{1});
        QCOMPARE(Window.Applied.front().showCmd, Platform::SW_SHOWMAXIMIZED);
        QCOMPARE(Window.Applied.front().rcNormalPosition, (Platform::RECT{200, 100, 800, 600}));
        Window.Visible = false;
        F.CloseAndForget();
        QByteArray Hidden = Maximised;
        Hidden[8] = 2;
        QCOMPARE(F.StoredPlacement(), Hidden);
    }

    // A placement that cannot be stored at close is reported and keeps the window open, its store
    // already written; with "Save place" switched off it closes.
    void unstorablePlacementKeepsTheWindowOpen() {
        TFixture& F = Fresh();
        F.Hives.Hives[HKEY_LOCAL_MACHINE] = PlaceHive("").toStdString();
        F.Start();
        F.Hives.FailSave = true;
        F.Dialogs.ExpectError(QStringLiteral("Failed to set data for 'Placement'"));
        F.Click("Button2");
        QVERIFY(F.Form->isVisible());
        QVERIFY(!F.Form->Store());
        QVERIFY(QFile::exists(F.Dir.filePath(QStringLiteral("zivevide.ini"))));
        QTest::mouseClick(F.Get<QCheckBox>("CheckBox3"), Qt::LeftButton);
        QTest::mouseClick(F.Get<QCheckBox>("CheckBox3"), Qt::LeftButton);
        F.Click("Button2");
        QVERIFY(!F.Form->isVisible());
    }

    void fontDialog_data() {
        QTest::addColumn<int>("Key");
        QTest::addColumn<bool>("InList");
        QTest::addColumn<bool>("Accepted");
        QTest::newRow("OK") << 0 << false << true;
        QTest::newRow("Return in the chooser") << int(Qt::Key_Return) << false << true;
        QTest::newRow("Escape in the chooser") << int(Qt::Key_Escape) << false << false;
        QTest::newRow("Return in the typeface list") << int(Qt::Key_Return) << true << true;
        QTest::newRow("Escape in the typeface list") << int(Qt::Key_Escape) << true << false;
    }

    // The program's font dialog: Qt's font chooser with a colour list, seeded with the font and colour;
    // Return and Escape anywhere in it answer the whole dialog.
    void fontDialog() {
        QFETCH(int, Key);
        QFETCH(bool, InList);
        QFETCH(bool, Accepted);
        TQtDialogs Dialogs;
        QFont Font(QStringLiteral("DejaVu Sans"));
        Font.setPixelSize(12);
        QColor Colour(128, 128, 128);
        QString SeenColour;
        QFont SeenFont;
        QString Trouble;
        QTimer::singleShot(0, this, [&] {
            auto* Dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* Chooser = Dialog ? Dialog->findChild<QFontDialog*>(QStringLiteral("FontChooser")) : nullptr;
            auto* Colours = Dialog ? Dialog->findChild<QComboBox*>(QStringLiteral("FontColour")) : nullptr;
            // One of its fields, or its typeface list, which answers Return by itself.
            QWidget* Inside = !Chooser ? nullptr
                              : InList ? static_cast<QWidget*>(Chooser->findChild<QListView*>())
                                       : Chooser->findChild<QLineEdit*>();
            if (!Dialog || Dialog->objectName() != QStringLiteral("FD") || !Chooser || !Colours || !Inside) {
                Trouble = QStringLiteral("no font dialog with a font chooser and a colour list");
                if (Dialog) Dialog->reject();
                return;
            }
            SeenFont = Chooser->currentFont();
            SeenColour = Colours->currentText();
            QFont Choice(QStringLiteral("DejaVu Serif"), 14, QFont::Bold);
            Choice.setUnderline(true);
            Choice.setStrikeOut(true);
            Chooser->setCurrentFont(Choice);
            Colours->setCurrentIndex(Colours->findText(QStringLiteral("Maroon")));
            if (Key)
                QTest::keyClick(Inside, static_cast<Qt::Key>(Key));
            else
                Dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            if (Dialog->isVisible()) {
                Trouble = QStringLiteral("the dialog did not close");
                Dialog->reject();
            }
        });
        QCOMPARE(Dialogs.ChooseFont(Font, Colour), Accepted);
        QVERIFY2(Trouble.isEmpty(), qPrintable(Trouble));
        QCOMPARE(SeenFont.family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(SeenColour, QStringLiteral("Gray"));
        if (Accepted) {
            QCOMPARE(Font.family(), QStringLiteral("DejaVu Serif"));
            QCOMPARE(Font.pointSize(), 14);
            QCOMPARE(Font.weight(), QFont::Bold);
            QVERIFY(Font.underline() && Font.strikeOut() && !Font.italic());
            QCOMPARE(Colour, QColor(128, 0, 0));
        } else {
            QCOMPARE(Font.family(), QStringLiteral("DejaVu Sans"));
            QCOMPARE(Font.pixelSize(), 12);
            QCOMPARE(Colour, QColor(128, 128, 128));
        }
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
