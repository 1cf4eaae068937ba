// The window font as the registry keeps it: a 64-byte record of the font's colour followed by the
// system's LOGFONTA description of the font, little-endian. Also the conversions between a font's
// size in points and its height in pixels.
#pragma once

#include "registry/Registry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Platform {

/// A colour as the toolkit keeps it: 0x00BBGGRR, or a system colour index with the top bit set.
using TColor = std::uint32_t;
inline constexpr TColor SystemColorFlag = 0x80000000;
constexpr TColor RGB(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue) {
    return static_cast<TColor>(Red) | static_cast<TColor>(Green) << 8 | static_cast<TColor>(Blue) << 16;
}

inline constexpr std::int32_t FW_NORMAL = 400;
inline constexpr std::int32_t FW_BOLD = 700;
inline constexpr std::uint8_t ANSI_CHARSET = 0;
inline constexpr std::uint8_t DEFAULT_CHARSET = 1;
inline constexpr std::uint8_t DEFAULT_PITCH = 0;
inline constexpr std::uint8_t FIXED_PITCH = 1;
inline constexpr std::uint8_t VARIABLE_PITCH = 2;

/// The system's description of a font, 60 bytes when stored.
struct LOGFONTA {
    std::int32_t lfHeight = 0; ///< negative: character height in pixels; positive: cell height
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    std::array<char, 32> lfFaceName{}; ///< 8-bit, NUL-terminated
    bool operator==(const LOGFONTA&) const = default;
};

inline constexpr std::size_t FontRecordSize = 64;

/// The registry's font record: the colour, then the font's LOGFONTA.
struct TFontRecord {
    TColor Color = 0;
    LOGFONTA LogFont;
    bool operator==(const TFontRecord&) const = default;
};

using TFontRecordBytes = std::array<std::byte, FontRecordSize>;

/// The record's 64 bytes.
TFontRecordBytes EncodeFontRecord(const TFontRecord& Record);
/// The record held in 64 bytes; every field as stored.
TFontRecord DecodeFontRecord(std::span<const std::byte, FontRecordSize> Bytes);

enum class TFontPitch { fpDefault, fpVariable, fpFixed };

/// A window font as the program uses it: what a font takes from a stored record.
struct TFontDesc {
    std::string Name;        ///< typeface, 8-bit; at most 31 bytes are stored
    std::int32_t Height = 0; ///< negative: character height in pixels; positive: cell height
    std::int32_t Weight = FW_NORMAL;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    std::uint8_t CharSet = DEFAULT_CHARSET;
    TFontPitch Pitch = TFontPitch::fpDefault;
    TColor Color = 0;
    bool operator==(const TFontDesc&) const = default;
};

/// The record of Font: default width, angles, precisions and quality; the typeface cut to 31 bytes
/// (never inside a UTF-8 character) and padded with NULs.
TFontRecord FontRecordFromDesc(const TFontDesc& Font);
/// The font a record describes: its typeface, height, weight, italic, underline, strike-out,
/// character set, pitch and colour.
TFontDesc FontDescFromRecord(const TFontRecord& Record);

/// Number * Numerator / Denominator, rounded half away from zero; -1 when Denominator is 0
/// or the result does not fit.
std::int32_t MulDiv(std::int32_t Number, std::int32_t Numerator, std::int32_t Denominator);
/// The height (negative, character height in pixels) of a font of Points points at PixelsPerInch.
std::int32_t PointsToHeight(std::int32_t Points, std::int32_t PixelsPerInch);
/// The size in points of a font of Height (as in LOGFONTA) at PixelsPerInch.
std::int32_t HeightToPoints(std::int32_t Height, std::int32_t PixelsPerInch);

/// Reads the font record stored as the value Name of the key Key (opened without creating it, relative
/// to the registry's root) into Font, and closes the key again. Font is unchanged when the key or the
/// value is missing or the value is not exactly 64 bytes. Throws ERegistryException "Invalid data type
/// for 'Name'" for a string, expandable string or 32-bit integer value, or one longer than 64 bytes.
void ReadFontFromRegistry(TRegistry& Registry, const std::string& Key, const std::string& Name,
                          TFontRecord& Font);

/// Stores Font as the 64-byte REG_BINARY value Name of the key Key (created when missing) and closes the
/// key again; stores nothing when the key cannot be opened or created. Throws ERegistryException "Failed
/// to set data for 'Name'" when the value cannot be stored.
void WriteFontToRegistry(TRegistry& Registry, const std::string& Key, const std::string& Name,
                         const TFontRecord& Font);

} // namespace Platform
