/*
 * Converts fonts and colours between their Windows records and Qt's types, in both directions.
 * Pitch and family bits become style hints and back, heights become pixel sizes, and system colour
 * indexes are looked up in a palette. The way back is not exact: a cell height returns as a
 * character height, and a system colour as the plain RGB value it had.
 */
#include "platform/qt/QtFont.h"

#include "platform/qt/QtText.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace Platform {
namespace {

// The high four bits hold the family; the pitch in the low two is handled by FontFromLogFont.
QFont::StyleHint StyleHintOf(std::uint8_t PitchAndFamily) {
    switch (PitchAndFamily & 0xF0) {
    case FF_ROMAN:
        return QFont::Serif;
    case FF_SWISS:
        return QFont::SansSerif;
    case FF_MODERN:
        return QFont::TypeWriter;
    case FF_SCRIPT:
        return QFont::Cursive;
    case FF_DECORATIVE:
        return QFont::Decorative;
    default:
        return QFont::AnyStyle;
    }
}

// Several hints share a family, so Monospace returns from StyleHintOf as TypeWriter and Fantasy as
// Decorative. With no telling hint, a fixed pitch still suggests FF_MODERN.
std::uint8_t FamilyOf(QFont::StyleHint Hint, bool FixedPitch) {
    switch (Hint) {
    case QFont::Serif:
        return FF_ROMAN;
    case QFont::SansSerif:
        return FF_SWISS;
    case QFont::TypeWriter:
    case QFont::Monospace:
        return FF_MODERN;
    case QFont::Cursive:
        return FF_SCRIPT;
    case QFont::Decorative:
    case QFont::Fantasy:
        return FF_DECORATIVE;
    default:
        return FixedPitch ? FF_MODERN : FF_DONTCARE;
    }
}

// The system colours by their index, as the palette roles that play their parts.
struct TSystemColour {
    int Index;
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};
// Indexes left out, such as 25, get the window text colour in QColorFromColor.
constexpr TSystemColour SystemColours[] = {
    {0, QPalette::Active, QPalette::Mid},                // scroll bar
    {1, QPalette::Active, QPalette::Dark},               // desktop
    {2, QPalette::Active, QPalette::Highlight},          // active caption
    {3, QPalette::Inactive, QPalette::Highlight},        // inactive caption
    {4, QPalette::Active, QPalette::Window},             // menu
    {5, QPalette::Active, QPalette::Base},               // window background
    {6, QPalette::Active, QPalette::Shadow},             // window frame
    {7, QPalette::Active, QPalette::WindowText},         // menu text
    {8, QPalette::Active, QPalette::Text},               // window text
    {9, QPalette::Active, QPalette::HighlightedText},    // caption text
    {10, QPalette::Active, QPalette::Window},            // active border
    {11, QPalette::Inactive, QPalette::Window},          // inactive border
    {12, QPalette::Active, QPalette::Dark},              // application workspace
    {13, QPalette::Active, QPalette::Highlight},         // highlight
    {14, QPalette::Active, QPalette::HighlightedText},   // highlighted text
    {15, QPalette::Active, QPalette::Button},            // button face
    {16, QPalette::Active, QPalette::Dark},              // button shadow
    {17, QPalette::Disabled, QPalette::Text},            // grey text
    {18, QPalette::Active, QPalette::ButtonText},        // button text
    {19, QPalette::Inactive, QPalette::HighlightedText}, // inactive caption text
    {20, QPalette::Active, QPalette::Light},             // button highlight
    {21, QPalette::Active, QPalette::Shadow},            // dark shadow
    {22, QPalette::Active, QPalette::Midlight},          // light
    {23, QPalette::Active, QPalette::ToolTipText},       // tool-tip text
    {24, QPalette::Active, QPalette::ToolTipBase},       // tool-tip background
    {26, QPalette::Active, QPalette::Link},              // hot-tracked item
    {29, QPalette::Active, QPalette::Highlight},         // highlighted menu item
    {30, QPalette::Active, QPalette::Window},            // menu bar
};

// The system makes no font taller than this; neither do we, so that a damaged record cannot ask the
// font engine for glyphs of millions of pixels.
constexpr std::int64_t kMaxPixelHeight = 16384;

// Takes 64 bits so that callers can negate any 32-bit height first. The lower limit of 1 matters
// because Qt refuses a pixel size of zero or less.
int LimitedHeight(std::int64_t Pixels) {
    return static_cast<int>(std::clamp<std::int64_t>(Pixels, 1, kMaxPixelHeight));
}

} // namespace

QFont FontFromLogFont(const LOGFONTA& LogFont, const TLocale& Locale) {
    QFont Font;
    const char* Face = LogFont.lfFaceName.data();
    // A name that fills the whole array has no terminator, so the search is bounded by the array's
    // size.
    const std::string_view Name(Face, std::find(Face, Face + LogFont.lfFaceName.size(), '\0') - Face);
    // With an empty name the font keeps the application's default family.
    if (!Name.empty()) Font.setFamily(AnsiToQString(Locale, Name));
    // Weight 0 means "don't care" and becomes Normal; other values are held to 1 to 1000, the
    // range Qt accepts.
    Font.setWeight(LogFont.lfWeight == 0 ? QFont::Normal
                                         : static_cast<QFont::Weight>(std::clamp(LogFont.lfWeight, 1, 1000)));
    Font.setItalic(LogFont.lfItalic != 0);
    Font.setUnderline(LogFont.lfUnderline != 0);
    Font.setStrikeOut(LogFont.lfStrikeOut != 0);
    Font.setStyleHint(StyleHintOf(LogFont.lfPitchAndFamily));
    // The low two bits hold the pitch. A default pitch matches neither test and leaves the font's
    // setting alone.
    if ((LogFont.lfPitchAndFamily & 3) == FIXED_PITCH) Font.setFixedPitch(true);
    if ((LogFont.lfPitchAndFamily & 3) == VARIABLE_PITCH) Font.setFixedPitch(false);
    // A negative height is the character height without leading and maps directly to the pixel
    // size; zero leaves Qt's default size.
    if (LogFont.lfHeight < 0) {
        // Widened before negating, since the lowest 32-bit value has no positive counterpart.
        Font.setPixelSize(LimitedHeight(-static_cast<std::int64_t>(LogFont.lfHeight)));
    } else if (LogFont.lfHeight > 0) {
        // A cell height holds the character and the leading above it: scale by what the face gives.
        Font.setPixelSize(LimitedHeight(LogFont.lfHeight));
        // Measured at the requested height as a first try. For a height of 20 whose cell comes out
        // at 25, the size becomes 20 * 20 / 25 = 16, whose cell is about 20.
        const int Cell = QFontMetrics(Font).height();
        if (Cell > 0)
            Font.setPixelSize(
                LimitedHeight(std::llround(double(Font.pixelSize()) * Font.pixelSize() / Cell)));
    }
    return Font;
}

LOGFONTA LogFontFromFont(const QFont& Font, int PixelsPerInch, std::uint8_t CharSet, const TLocale& Locale) {
    TFontDesc Desc;
    Desc.Name = QStringToAnsi(Locale, Font.family());
    // pixelSize() is -1 for a font set in points, which is then converted: 10 points at 96 per
    // inch is 13.33, stored as -13. The minus sign marks a character height, so FontFromLogFont
    // reads back 13 pixels unscaled.
    Desc.Height = Font.pixelSize() > 0
                      ? -Font.pixelSize()
                      : -static_cast<std::int32_t>(std::lround(Font.pointSizeF() * PixelsPerInch / 72));
    Desc.Weight = Font.weight();
    // Oblique counts as italic, as the record has just one flag for both.
    Desc.Italic = Font.style() != QFont::StyleNormal;
    Desc.Underline = Font.underline();
    Desc.StrikeOut = Font.strikeOut();
    Desc.CharSet = CharSet;
    // QFontInfo describes the font actually matched, whereas Font itself tells only what was
    // requested.
    const bool Fixed = QFontInfo(Font).fixedPitch();
    Desc.Pitch = Fixed ? TFontPitch::fpFixed : TFontPitch::fpVariable;
    LOGFONTA LogFont = FontRecordFromDesc(Desc).LogFont;
    // The description is given no family here, so its bits are added once the record exists.
    LogFont.lfPitchAndFamily |= FamilyOf(Font.styleHint(), Fixed);
    return LogFont;
}

// A flagged value is a system colour only if nothing but the index remains without the flag: 5
// gives the window background, while 0x105 has the same low byte but falls through to the window
// text colour.
QColor QColorFromColor(TColor Color, const QPalette& Palette) {
    if (Color & SystemColorFlag) {
        const int Index = static_cast<int>(Color & 0xFF);
        for (const TSystemColour& S : SystemColours)
            if (S.Index == Index && (Color & ~SystemColorFlag) == static_cast<TColor>(Index))
                return Palette.color(S.Group, S.Role);
        return Palette.color(QPalette::Active, QPalette::WindowText);
    }
    // Red is in the lowest byte, the reverse of QRgb: 0xFF8040 means red 0x40, green 0x80 and blue
    // 0xFF.
    return QColor(static_cast<int>(Color & 0xFF), static_cast<int>(Color >> 8 & 0xFF),
                  static_cast<int>(Color >> 16 & 0xFF));
}

// Converted first, as the colour may be held in another form such as HSV. Alpha is dropped, having
// no place in the result.
TColor ColorFromQColor(const QColor& Color) {
    const QColor Rgb = Color.toRgb();
    return RGB(static_cast<std::uint8_t>(Rgb.red()), static_cast<std::uint8_t>(Rgb.green()),
               static_cast<std::uint8_t>(Rgb.blue()));
}

} // namespace Platform
