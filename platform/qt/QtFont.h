// The window font between the registry's font record and Qt: the Qt font a LOGFONTA describes (what
// CreateFontIndirect makes of it), the LOGFONTA of a Qt font (what GetObject gives for a font the font
// dialog chose), and the toolkit's colour numbers.
#pragma once

#include "registry/FontRecord.h"

#include <QColor>
#include <QFont>

#include <cstdint>

class QPalette;

namespace Platform {

class TLocale;

inline constexpr std::uint8_t FF_DONTCARE = 0x00;
inline constexpr std::uint8_t FF_ROMAN = 0x10;
inline constexpr std::uint8_t FF_SWISS = 0x20;
inline constexpr std::uint8_t FF_MODERN = 0x30;
inline constexpr std::uint8_t FF_SCRIPT = 0x40;
inline constexpr std::uint8_t FF_DECORATIVE = 0x50;

/// The Qt font LogFont describes: its typeface (8-bit text in Locale's code page), height (negative:
/// character height in pixels; positive: cell height, turned into the character height that fills it; 0:
/// Qt's default size; at most 16384 pixels), weight (0: normal), italic, underline, strike-out, fixed pitch
/// and family (as the style hint). Width, angles, character set, precisions and quality have no part in a Qt
/// font and are left out. Throws Exception when Locale cannot convert the typeface.
QFont FontFromLogFont(const LOGFONTA& LogFont, const TLocale& Locale);

/// The LOGFONTA of Font at PixelsPerInch: the character height in pixels as a negative number, weight,
/// italic, underline, strike-out, the character set CharSet, fixed or variable pitch (as the font that
/// Font finds on this system has) and the family of its style hint (a fixed-pitch font without one is
/// FF_MODERN); default width, angles, precisions and quality; the typeface in Locale's code page, cut to
/// 31 bytes. Throws Exception when Locale cannot convert the typeface.
LOGFONTA LogFontFromFont(const QFont& Font, int PixelsPerInch, std::uint8_t CharSet, const TLocale& Locale);

/// The colour Color names: 0x00BBGGRR, or a system colour index with the top bit set, looked up in
/// Palette (the system's colours); an unknown index gives Palette's window text colour. Throws nothing.
QColor QColorFromColor(TColor Color, const QPalette& Palette);

/// The toolkit's number of an RGB colour, 0x00BBGGRR; transparency is dropped. Throws nothing.
TColor ColorFromQColor(const QColor& Color);

} // namespace Platform
