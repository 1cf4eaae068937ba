// The window font between font records and Qt: what a record's LOGFONTA makes of a Qt font, what a Qt
// font gives as a LOGFONTA at a resolution, and the toolkit's colour numbers.
#include "platform/qt/QtFont.h"
#include "text/LocaleText.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QTest>

#include <cstring>

namespace {

using namespace Platform;

// Builds a test record with the given fields; the others keep the values LOGFONTA starts with.
LOGFONTA LogFont(const char* Face, std::int32_t Height, std::int32_t Weight = FW_NORMAL,
                 std::uint8_t PitchAndFamily = DEFAULT_PITCH) {
    LOGFONTA F;
    // At most 31 bytes are copied, and a shorter name is padded with NULs, so the face names used
    // here end properly.
    std::strncpy(F.lfFaceName.data(), Face, F.lfFaceName.size() - 1);
    F.lfHeight = Height;
    F.lfWeight = Weight;
    F.lfPitchAndFamily = PitchAndFamily;
    return F;
}

// Folds the properties under test into one string, so one comparison covers them and a failure
// shows them together. Set effects are added in a fixed order, which the expected texts must
// follow; a clear effect adds nothing.
QString Describe(const QFont& F) {
    QString Text = QStringLiteral("%1 %2px weight %3").arg(F.family()).arg(F.pixelSize()).arg(F.weight());
    if (F.italic()) Text += QStringLiteral(" italic");
    if (F.underline()) Text += QStringLiteral(" underline");
    if (F.strikeOut()) Text += QStringLiteral(" strike-out");
    if (F.fixedPitch()) Text += QStringLiteral(" fixed");
    // The hint is the number of Qt's StyleHint: 0 sans serif, 1 serif, 2 typewriter, 3 decorative,
    // 5 any style, 6 cursive.
    return Text + QStringLiteral(" hint %1").arg(F.styleHint());
}

} // namespace

// Lets a LOGFONTA travel in a QVariant, which the test table's columns and QFETCH need. It has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Platform::LOGFONTA)

class TestQtFont : public QObject {
    Q_OBJECT

  private:
    TLocale m_locale; // the test's own locale: UTF-8

  private slots:
    void fontFromLogFont_data() {
        QTest::addColumn<LOGFONTA>("Record");
        QTest::addColumn<QString>("Expected");
        // The default family depends on the machine, so it is asked for here instead of being
        // written into the expected text.
        const QString Default = QFont().family();
        // A negative height is the character height in pixels: -12 gives 12px. With no family bits
        // the hint stays at 5, any style.
        QTest::newRow("Arial 12 pixels") << LogFont("Arial", -12) << "Arial 12px weight 400 hint 5";
        QTest::newRow("weight 0 is normal") << LogFont("Arial", -12, 0) << "Arial 12px weight 400 hint 5";
        QTest::newRow("bold roman, variable pitch")
            << LogFont("Times New Roman", -19, FW_BOLD, VARIABLE_PITCH | FF_ROMAN)
            << "Times New Roman 19px weight 700 hint 1";
        QTest::newRow("fixed pitch, modern")
            << LogFont("Courier New", -16, FW_NORMAL, FIXED_PITCH | FF_MODERN)
            << "Courier New 16px weight 400 fixed hint 2";
        // The family bits alone choose the hint; no pitch bits are set here. Weight 300 passes
        // through unchanged.
        QTest::newRow("swiss") << LogFont("Arial", -12, 300, FF_SWISS) << "Arial 12px weight 300 hint 0";
        QTest::newRow("script") << LogFont("Script", -12, 900, FF_SCRIPT) << "Script 12px weight 900 hint 6";
        // Qt 6 weights end at 1000, so 1200 is brought down to that limit.
        QTest::newRow("decorative") << LogFont("Deco", -12, 1200, FF_DECORATIVE)
                                    << "Deco 12px weight 1000 hint 3";
        QTest::newRow("no face name") << LogFont("", -12) << Default + " 12px weight 400 hint 5";
        QTest::newRow("taller than any font")
            << LogFont("Arial", -100000) << "Arial 16384px weight 400 hint 5";
        // INT32_MIN has no positive counterpart in 32 bits, so a plain negation would overflow. It
        // must end at the same 16384 limit as the row before.
        QTest::newRow("most negative height")
            << LogFont("Arial", INT32_MIN) << "Arial 16384px weight 400 hint 5";
        LOGFONTA Effects = LogFont("Arial", -12);
        Effects.lfItalic = 1;
        Effects.lfUnderline = 0xFF;
        Effects.lfStrikeOut = 2;
        QTest::newRow("any non-zero byte sets an effect")
            << Effects << "Arial 12px weight 400 italic underline strike-out hint 5";
    }

    void fontFromLogFont() {
        QFETCH(LOGFONTA, Record);
        QFETCH(QString, Expected);
        QCOMPARE(Describe(FontFromLogFont(Record, m_locale)), Expected);
    }

    // A positive height is the cell, which holds the character and its leading: the character is smaller.
    void cellHeight() {
        // The same number with both signs: 40 is the height of the cell, -40 that of the character
        // alone.
        const QFont Cell = FontFromLogFont(LogFont("DejaVu Sans", 40), m_locale);
        const QFont Character = FontFromLogFont(LogFont("DejaVu Sans", -40), m_locale);
        QVERIFY(Cell.pixelSize() < Character.pixelSize());
        // Font sizes are whole pixels and metrics are rounded, so the cell may miss the 40 asked
        // for by up to two pixels.
        QVERIFY(qAbs(QFontMetrics(Cell).height() - 40) <= 2);
        // Height 0 asks for the default size, so the result must agree with a plain QFont, whose
        // pixelSize() is -1 when it is sized in points.
        QCOMPARE(FontFromLogFont(LogFont("DejaVu Sans", 0), m_locale).pixelSize(), QFont().pixelSize());
    }

    void logFontFromFont_data() {
        QTest::addColumn<QFont>("Font");
        QTest::addColumn<int>("Dpi");
        QTest::addColumn<int>("Height");
        QTest::addColumn<int>("PitchAndFamily");
        // The height is points * dpi / 72, rounded and negated: 9 * 96 / 72 = 12 gives -12, and 14
        // * 96 / 72 = 18.67 gives -19. The 0x02 is variable pitch with no family.
        QTest::newRow("9 points at 96 dpi") << QFont(QStringLiteral("DejaVu Sans"), 9) << 96 << -12 << 0x02;
        QTest::newRow("14 points at 96 dpi") << QFont(QStringLiteral("DejaVu Sans"), 14) << 96 << -19 << 0x02;
        QTest::newRow("14 points at 120 dpi")
            << QFont(QStringLiteral("DejaVu Sans"), 14) << 120 << -23 << 0x02;
        QFont Half(QStringLiteral("DejaVu Sans"));
        // A fractional size must not be cut to whole points first: 10.5 * 96 / 72 is 14, while 10
        // points would give 13.
        Half.setPointSizeF(10.5);
        QTest::newRow("10.5 points at 96 dpi") << Half << 96 << -14 << 0x02;
        QFont Pixels(QStringLiteral("DejaVu Sans"));
        // A size set in pixels is taken as it is, so 144 dpi does not change it.
        Pixels.setPixelSize(20);
        QTest::newRow("20 pixels at any resolution") << Pixels << 144 << -20 << 0x02;
        // The QFont carries no fixed-pitch flag or hint of its own, so 0x31 (modern family 0x30,
        // fixed pitch 0x01) has to come from the face.
        QTest::newRow("fixed-pitch face")
            << QFont(QStringLiteral("DejaVu Sans Mono"), 10) << 96 << -13 << 0x31;
        // Here the family comes from the style hint: roman 0x10 with variable pitch 0x02 gives
        // 0x12.
        QFont Serif(QStringLiteral("DejaVu Serif"), 10);
        Serif.setStyleHint(QFont::Serif);
        QTest::newRow("serif hint") << Serif << 96 << -13 << 0x12;
    }

    // A chosen font as its LOGFONTA, and back: the same font.
    void logFontFromFont() {
        QFETCH(QFont, Font);
        QFETCH(int, Dpi);
        QFETCH(int, Height);
        QFETCH(int, PitchAndFamily);
        // The styles are set here and not in the table, so they apply to the rows alike.
        // Strike-out stays off, to show that the effects are not mixed up.
        Font.setWeight(QFont::DemiBold);
        Font.setItalic(true);
        Font.setUnderline(true);
        const LOGFONTA Record = LogFontFromFont(Font, Dpi, 204, m_locale);
        QCOMPARE(Record.lfHeight, Height);
        QCOMPARE(Record.lfWeight, 600);
        QCOMPARE(Record.lfItalic, 1);
        QCOMPARE(Record.lfUnderline, 1);
        QCOMPARE(Record.lfStrikeOut, 0);
        QCOMPARE(Record.lfCharSet, 204);
        QCOMPARE(int(Record.lfPitchAndFamily), PitchAndFamily);
        QCOMPARE(QString::fromUtf8(Record.lfFaceName.data()), Font.family());
        QCOMPARE(Record.lfWidth + Record.lfEscapement + Record.lfOrientation, 0);

        const QFont Back = FontFromLogFont(Record, m_locale);
        QCOMPARE(Back.family(), Font.family());
        // The font made from a record is sized in pixels, whatever unit the first font used.
        QCOMPARE(Back.pixelSize(), -Height);
        QCOMPARE(Back.weight(), QFont::DemiBold);
        QVERIFY(Back.italic() && Back.underline() && !Back.strikeOut());
        // Converting once more must give an equal record, so repeated loading and saving does not
        // drift.
        QCOMPARE(LogFontFromFont(Back, Dpi, 204, m_locale), Record);
    }

    // The face name is 8-bit text in the code page, as every other text of the program.
    void faceNameInTheCodePage() {
        TLocale Western("windows-1252");
        LOGFONTA Record = LogFontFromFont(QFont(QStringLiteral("Fönt")), 96, ANSI_CHARSET, Western);
        // In windows-1252 "ö" is the single byte F6; in UTF-8, below, it is the two bytes C3 B6.
        QCOMPARE(QByteArray(Record.lfFaceName.data()), QByteArray("F\xf6nt"));
        QCOMPARE(FontFromLogFont(Record, Western).family(), QStringLiteral("Fönt"));
        Record = LogFontFromFont(QFont(QStringLiteral("Fönt")), 96, ANSI_CHARSET, m_locale);
        QCOMPARE(QByteArray(Record.lfFaceName.data()), QByteArray("F\xc3\xb6nt"));
    }

    void colours_data() {
        QTest::addColumn<quint32>("Number");
        QTest::addColumn<QColor>("Colour");
        // The roles get different colours, so a system colour taken from the wrong role shows up
        // as a mismatch.
        QPalette System;
        System.setColor(QPalette::Active, QPalette::Text, QColor(1, 2, 3));
        System.setColor(QPalette::Active, QPalette::WindowText, QColor(4, 5, 6));
        System.setColor(QPalette::Active, QPalette::Base, QColor(7, 8, 9));
        System.setColor(QPalette::Active, QPalette::ButtonText, QColor(10, 11, 12));
        System.setColor(QPalette::Active, QPalette::Highlight, QColor(13, 14, 15));
        // The palette is set for the whole application, and colours() reads it back from there; Qt
        // Test runs this function before the rows.
        QGuiApplication::setPalette(System);
        QTest::newRow("dark red") << quint32(0x00000080) << QColor(128, 0, 0);
        // Red is in the lowest byte: 0x00563412 is red 0x12, green 0x34, blue 0x56.
        QTest::newRow("blue green red") << quint32(0x00563412) << QColor(0x12, 0x34, 0x56);
        QTest::newRow("window text") << quint32(0x80000008) << QColor(1, 2, 3);
        QTest::newRow("window") << quint32(0x80000005) << QColor(7, 8, 9);
        QTest::newRow("button text") << quint32(0x80000012) << QColor(10, 11, 12);
        QTest::newRow("highlight") << quint32(0x8000000D) << QColor(13, 14, 15);
        // An unknown index falls back to the palette's WindowText colour.
        QTest::newRow("no such system colour") << quint32(0x80000019) << QColor(4, 5, 6);
        // Cut to a byte, 0x108 would become 8, window text, and give (1, 2, 3). The fallback
        // colour shows that the whole index counts.
        QTest::newRow("index beyond a byte") << quint32(0x80000108) << QColor(4, 5, 6);
    }

    void colours() {
        QFETCH(quint32, Number);
        QFETCH(QColor, Colour);
        QCOMPARE(QColorFromColor(Number, QGuiApplication::palette()), Colour);
        // The way back is checked for plain colours alone: a system colour has become plain RGB,
        // and its index cannot be recovered from that.
        if (!(Number & SystemColorFlag)) QCOMPARE(ColorFromQColor(Colour), Number);
    }

    void colourNumberDropsTransparencyAndModel() {
        QCOMPARE(ColorFromQColor(QColor(0x12, 0x34, 0x56, 0x78)), TColor(0x00563412));
        // A colour held as hue, saturation and value is turned into RGB before its bytes are
        // taken.
        QCOMPARE(ColorFromQColor(QColor(0x80, 0, 0).toHsv()), TColor(0x00000080));
    }
};

QTEST_MAIN(TestQtFont)
#include "tst_qtfont.moc"
