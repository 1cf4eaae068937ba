/*
 * Turns a window font into the registry's fixed 64-byte record and back, and moves that record in
 * and out of a registry value. Saving runs from TFontDesc through TFontRecord to bytes, and
 * loading runs the other way. The step between TFontRecord and bytes keeps each field, while the
 * step to TFontDesc drops the width, angles, precisions, quality and font family. The registry
 * functions open the key, do one transfer and close the key before they return.
 */
#include "registry/FontRecord.h"

#include "registry/LittleEndian.h"

#include <algorithm>
#include <cstdlib>

namespace Platform {
namespace {

// Offsets in the record; the LOGFONTA starts at 4.
constexpr std::size_t kColor = 0, kHeight = 4, kWidth = 8, kEscapement = 12, kOrientation = 16, kWeight = 20,
                      kItalic = 24, kUnderline = 25, kStrikeOut = 26, kCharSet = 27, kOutPrecision = 28,
                      kClipPrecision = 29, kQuality = 30, kPitchAndFamily = 31, kFaceName = 32;
// The face name fills bytes 32 to 63, so this size has to agree with both the lfFaceName array and
// the end of the record.
constexpr std::size_t kFaceNameSize = 32;

// Closes the registry's key when the step that opened it ends, also by an exception.
class TKeyCloser {
  public:
    // Build it only after OpenKey has succeeded; the registry object must outlive it.
    explicit TKeyCloser(TRegistry& Registry) : m_registry(Registry) {}
    ~TKeyCloser() { m_registry.CloseKey(); }
    // A copy would close the key a second time.
    TKeyCloser(const TKeyCloser&) = delete;
    TKeyCloser& operator=(const TKeyCloser&) = delete;

  private:
    TRegistry& m_registry;
};

} // namespace

TFontRecordBytes EncodeFontRecord(const TFontRecord& Record) {
    const LOGFONTA& F = Record.LogFont;
    TFontRecordBytes B{};
    // The colour takes the unsigned overload and the LOGFONTA numbers the signed one. Both store
    // the same bit pattern: a height of -13 becomes F3 FF FF FF.
    StoreLE32(&B[kColor], Record.Color);
    StoreLE32(&B[kHeight], F.lfHeight);
    StoreLE32(&B[kWidth], F.lfWidth);
    StoreLE32(&B[kEscapement], F.lfEscapement);
    StoreLE32(&B[kOrientation], F.lfOrientation);
    StoreLE32(&B[kWeight], F.lfWeight);
    B[kItalic] = std::byte{F.lfItalic};
    B[kUnderline] = std::byte{F.lfUnderline};
    B[kStrikeOut] = std::byte{F.lfStrikeOut};
    B[kCharSet] = std::byte{F.lfCharSet};
    B[kOutPrecision] = std::byte{F.lfOutPrecision};
    B[kClipPrecision] = std::byte{F.lfClipPrecision};
    B[kQuality] = std::byte{F.lfQuality};
    B[kPitchAndFamily] = std::byte{F.lfPitchAndFamily};
    std::memcpy(&B[kFaceName], F.lfFaceName.data(), kFaceNameSize);
    return B;
}

TFontRecord DecodeFontRecord(std::span<const std::byte, FontRecordSize> B) {
    TFontRecord Record;
    LOGFONTA& F = Record.LogFont;
    Record.Color = LoadLE32(&B[kColor]);
    F.lfHeight = LoadSignedLE32(&B[kHeight]);
    F.lfWidth = LoadSignedLE32(&B[kWidth]);
    F.lfEscapement = LoadSignedLE32(&B[kEscapement]);
    F.lfOrientation = LoadSignedLE32(&B[kOrientation]);
    F.lfWeight = LoadSignedLE32(&B[kWeight]);
    F.lfItalic = std::to_integer<std::uint8_t>(B[kItalic]);
    F.lfUnderline = std::to_integer<std::uint8_t>(B[kUnderline]);
    F.lfStrikeOut = std::to_integer<std::uint8_t>(B[kStrikeOut]);
    F.lfCharSet = std::to_integer<std::uint8_t>(B[kCharSet]);
    F.lfOutPrecision = std::to_integer<std::uint8_t>(B[kOutPrecision]);
    F.lfClipPrecision = std::to_integer<std::uint8_t>(B[kClipPrecision]);
    F.lfQuality = std::to_integer<std::uint8_t>(B[kQuality]);
    F.lfPitchAndFamily = std::to_integer<std::uint8_t>(B[kPitchAndFamily]);
    // Copies the 32 bytes as they are, so a stored name may lack a closing NUL; FontDescFromRecord
    // allows for that.
    std::memcpy(F.lfFaceName.data(), &B[kFaceName], kFaceNameSize);
    return Record;
}

TFontRecord FontRecordFromDesc(const TFontDesc& Font) {
    TFontRecord Record;
    Record.Color = Font.Color;
    LOGFONTA& F = Record.LogFont;
    F.lfHeight = Font.Height;
    F.lfWeight = Font.Weight;
    F.lfItalic = Font.Italic;
    F.lfUnderline = Font.Underline;
    F.lfStrikeOut = Font.StrikeOut;
    F.lfCharSet = Font.CharSet;
    F.lfPitchAndFamily = Font.Pitch == TFontPitch::fpFixed      ? FIXED_PITCH
                         : Font.Pitch == TFontPitch::fpVariable ? VARIABLE_PITCH
                                                                : DEFAULT_PITCH;
    // Room for 31 bytes and the closing NUL; a cut goes back to the start of a UTF-8 character.
    std::size_t Length = std::min(Font.Name.size(), kFaceNameSize - 1);
    if (Length < Font.Name.size()) {
        // Name[Length] is the first byte left out. If it continues a character, the cut would
        // split that character: with 30 ASCII letters and a two-byte character, Length goes from
        // 31 to 30 and the whole character is dropped.
        while (Length > 0 && (static_cast<unsigned char>(Font.Name[Length]) & 0xC0) == 0x80)
            --Length;
    }
    // LogFont starts zeroed, so the bytes after the copy are already the NUL padding.
    std::memcpy(F.lfFaceName.data(), Font.Name.data(), Length);
    return Record;
}

TFontDesc FontDescFromRecord(const TFontRecord& Record) {
    const LOGFONTA& F = Record.LogFont;
    TFontDesc Font;
    const char* Face = F.lfFaceName.data();
    // The search stops after 32 bytes, so a name without a NUL is taken whole and nothing past the
    // array is read.
    Font.Name.assign(Face, std::find(Face, Face + kFaceNameSize, '\0'));
    Font.Height = F.lfHeight;
    Font.Weight = F.lfWeight;
    Font.Italic = F.lfItalic != 0;
    Font.Underline = F.lfUnderline != 0;
    Font.StrikeOut = F.lfStrikeOut != 0;
    Font.CharSet = F.lfCharSet;
    // The low two bits hold the pitch and the higher ones the font family. The value 3 matches
    // neither case and becomes the default pitch.
    switch (F.lfPitchAndFamily & 3) {
    case FIXED_PITCH:
        Font.Pitch = TFontPitch::fpFixed;
        break;
    case VARIABLE_PITCH:
        Font.Pitch = TFontPitch::fpVariable;
        break;
    default:
        Font.Pitch = TFontPitch::fpDefault;
    }
    Font.Color = Record.Color;
    return Font;
}

std::int32_t MulDiv(std::int32_t Number, std::int32_t Numerator, std::int32_t Denominator) {
    if (Denominator == 0) return -1;
    // The product of two 32-bit numbers fits in 64 bits, so only the quotient needs a range check.
    const std::int64_t Product = static_cast<std::int64_t>(Number) * Numerator;
    std::int64_t Quotient = Product / Denominator;
    const std::int64_t Remainder = Product % Denominator;
    // Division cuts towards zero, so a remainder of at least half the divisor moves the quotient
    // one step away from zero. The sign comes from the operands because the quotient may be 0: -1
    // * 1 / 2 gives 0 with remainder -1, and the result is -1.
    if (2 * std::llabs(Remainder) >= std::llabs(Denominator))
        Quotient += (Product < 0) != (Denominator < 0) ? -1 : 1;
    if (Quotient < INT32_MIN || Quotient > INT32_MAX) return -1;
    return static_cast<std::int32_t>(Quotient);
}

std::int32_t PointsToHeight(std::int32_t Points, std::int32_t PixelsPerInch) {
    // 10 points at 96 pixels per inch is 960 / 72 = 13.33, so the height is -13.
    return -MulDiv(Points, PixelsPerInch, 72);
}

std::int32_t HeightToPoints(std::int32_t Height, std::int32_t PixelsPerInch) {
    // A height of -13 at 96 pixels per inch is -936 / 96 = -9.75, rounded to -10, which gives back
    // 10 points.
    return -MulDiv(Height, 72, PixelsPerInch);
}

void ReadFontFromRegistry(TRegistry& Registry, const std::string& Key, const std::string& Name,
                          TFontRecord& Font) {
    if (!Registry.OpenKey(Key, false)) return;
    TKeyCloser Closer(Registry);
    // Reading into a separate buffer keeps a value of the wrong size from overwriting part of
    // Font.
    TFontRecordBytes Bytes{};
    if (Registry.ReadBinaryData(Name, Bytes.data(), static_cast<int>(Bytes.size())) ==
        static_cast<int>(Bytes.size())) {
        Font = DecodeFontRecord(Bytes);
    }
}

void WriteFontToRegistry(TRegistry& Registry, const std::string& Key, const std::string& Name,
                         const TFontRecord& Font) {
    if (!Registry.OpenKey(Key, true)) return;
    TKeyCloser Closer(Registry);
    const TFontRecordBytes Bytes = EncodeFontRecord(Font);
    Registry.WriteBinaryData(Name, Bytes.data(), static_cast<int>(Bytes.size()));
}

} // namespace Platform
