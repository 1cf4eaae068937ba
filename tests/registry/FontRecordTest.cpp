// The 64-byte font record: its bytes for known fonts (worked out from the field table by hand), what a
// font takes from a record, the size conversions, and reading and writing it in the registry.
#include "registry/FontRecord.h"

#include "tests/fakes/FakeHiveStore.h"
#include "tests/registry/RegistryTestSupport.h"
#include "tests/support/MessageOf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

using namespace Platform;
using RegistryTest::HexBytes;

// The size is passed along, because the record holds NUL bytes that would otherwise end the string
// early.
std::string AsString(const TFontRecordBytes& Bytes) {
    return std::string(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
}

// Copies a full record's worth of bytes without looking at the length, so the text passed in must
// hold at least 64.
TFontRecord FromString(const std::string& Bytes) {
    TFontRecordBytes B{};
    std::memcpy(B.data(), Bytes.data(), B.size());
    return DecodeFontRecord(B);
}

// Arial, 12 pixels, grey (0x808080), normal weight, ANSI character set.
const std::string kArialBytes =
    HexBytes("80808000 f4ffffff 00000000 00000000 00000000 90010000"
             "00000000 00000000"
             "417269616c000000 0000000000000000 0000000000000000 0000000000000000");
// The three flags are italic, underline and strike-out, in that order; the 0 after them is the
// character set.
const TFontDesc kArial{"Arial", -12, 400, false, false, false, 0, TFontPitch::fpDefault, 0x00808080};

// Times New Roman, bold, 14 points at 96 pixels per inch (19 pixels), dark red (0x000080).
const std::string kTimesBytes =
    HexBytes("80000000 edffffff 00000000 00000000 00000000 bc020000"
             "00000000 00000000"
             "54696d6573204e65 7720526f6d616e00 0000000000000000 0000000000000000");
// In the bytes above, numbers are stored lowest byte first: -19 is ed ff ff ff, and 700 (0x2bc) is
// bc 02 00 00.
const TFontDesc kTimes{"Times New Roman",     -19,       700, false, false, false, 0,
                       TFontPitch::fpDefault, 0x00000080};

TEST(FontRecord, KnownFontsGiveTheirBytesAndBack) {
    EXPECT_EQ(AsString(EncodeFontRecord(FontRecordFromDesc(kArial))), kArialBytes);
    EXPECT_EQ(AsString(EncodeFontRecord(FontRecordFromDesc(kTimes))), kTimesBytes);
    EXPECT_EQ(FontDescFromRecord(FromString(kArialBytes)), kArial);
    EXPECT_EQ(FontDescFromRecord(FromString(kTimesBytes)), kTimes);
    // RGB puts red in the lowest byte, so dark red is 0x80 and not 0x800000.
    EXPECT_EQ(RGB(128, 128, 128), 0x00808080u);
    EXPECT_EQ(RGB(128, 0, 0), 0x00000080u);
    EXPECT_EQ(PointsToHeight(14, 96), kTimes.Height);
    EXPECT_EQ(PointsToHeight(9, 96), kArial.Height);
}

// Neighbouring fields get different bytes, so a field that is swapped, shifted or written in the
// wrong byte order changes the expected text.
TEST(FontRecord, EveryFieldAtItsOffset) {
    TFontRecord R;
    R.Color = 0x8000000F; // a system colour: button face
    R.LogFont = {0x01020304, 0x11121314, -2,   0x21222324, 0x31323334, 0x41, 0x42,
                 0x43,       0x44,       0x45, 0x46,       0x47,       0x48, {}};
    // The letters start again after 26, so the 32 bytes run from a to z and then from a to f.
    for (std::size_t I = 0; I < 32; ++I)
        R.LogFont.lfFaceName[I] = static_cast<char>('a' + I % 26);
    const std::string Expected =
        HexBytes("0f000080 04030201 14131211 feffffff 24232221 34333231"
                 "41424344 45464748"
                 "6162636465666768 696a6b6c6d6e6f70 7172737475767778 797a616263646566");
    EXPECT_EQ(AsString(EncodeFontRecord(R)), Expected);
    EXPECT_EQ(DecodeFontRecord(EncodeFontRecord(R)), R);
    // A name that fills all 32 bytes, with no NUL, is read whole.
    EXPECT_EQ(FontDescFromRecord(R).Name, "abcdefghijklmnopqrstuvwxyzabcdef");
}

TEST(FontRecord, FontTakesStyleCharSetPitchAndColour) {
    TFontRecord R = FromString(kArialBytes);
    R.LogFont.lfWidth = 7;        // not kept by a font
    R.LogFont.lfEscapement = 900; // not kept by a font
    // Any non-zero byte counts as set: 0xFF here and 1 for strike-out both become true.
    R.LogFont.lfItalic = 0xFF;
    R.LogFont.lfStrikeOut = 1;
    R.LogFont.lfCharSet = 204;
    R.LogFont.lfPitchAndFamily = 0x31; // modern family, fixed pitch
    R.Color = 0x80000008;
    const TFontDesc Font = FontDescFromRecord(R);
    EXPECT_EQ(Font, (TFontDesc{"Arial", -12, 400, true, false, true, 204, TFontPitch::fpFixed, 0x80000008}));
    // The low two bits decide the pitch: 0x22 is variable despite its family bits, and 0x03, which
    // is neither fixed nor variable, falls back to default.
    for (auto [Bits, Pitch] :
         {std::pair{0x00, TFontPitch::fpDefault}, std::pair{0x01, TFontPitch::fpFixed},
          std::pair{0x22, TFontPitch::fpVariable}, std::pair{0x03, TFontPitch::fpDefault}}) {
        R.LogFont.lfPitchAndFamily = static_cast<std::uint8_t>(Bits);
        EXPECT_EQ(FontDescFromRecord(R).Pitch, Pitch) << Bits;
    }
    const TFontDesc Styled{"Courier New", 20, 600, true, true, true, 1, TFontPitch::fpVariable, 0x00123456};
    EXPECT_EQ(FontDescFromRecord(FontRecordFromDesc(Styled)), Styled);
    // A font has no family, so a record made from it carries the pitch bits alone.
    EXPECT_EQ(FontRecordFromDesc(Styled).LogFont.lfPitchAndFamily, VARIABLE_PITCH);
}

TEST(FontRecord, LongFaceNamesAreCutBeforeTheClosingNul) {
    const std::string Long(40, 'x');
    const TFontRecord R = FontRecordFromDesc({Long, -12});
    EXPECT_EQ(R.LogFont.lfFaceName[31], '\0');
    // Of the 40 characters 31 remain, as the last of the 32 bytes is kept for the NUL.
    EXPECT_EQ(FontDescFromRecord(R).Name, std::string(31, 'x'));
    // "é" would straddle the cut: it is left out whole.
    const std::string Accented = std::string(30, 'a') + "\xc3\xa9";
    // 30 letters and the two bytes of "é" make 32, one more than fits. Cutting at 31 would leave
    // half a character, so 30 bytes remain.
    EXPECT_EQ(FontDescFromRecord(FontRecordFromDesc({Accented, -12})).Name, std::string(30, 'a'));
    // With 29 letters the name is exactly 31 bytes, and "é" stays.
    EXPECT_EQ(FontDescFromRecord(FontRecordFromDesc({std::string(29, 'a') + "\xc3\xa9", -12})).Name,
              std::string(29, 'a') + "\xc3\xa9");
}

TEST(FontRecord, PointsAndPixels) {
    struct TCase {
        std::int32_t Points, Ppi, Height;
    };
    // The height is -(points * ppi / 72), rounded to the nearest: 8 * 96 / 72 = 10.67 gives -11,
    // and 10 * 96 / 72 = 13.33 gives -13.
    for (auto C : {TCase{9, 96, -12}, TCase{14, 96, -19}, TCase{10, 96, -13}, TCase{8, 96, -11},
                   TCase{12, 120, -20}, TCase{9, 72, -9}}) {
        EXPECT_EQ(PointsToHeight(C.Points, C.Ppi), C.Height) << C.Points << "pt at " << C.Ppi;
    }
    // The way back absorbs the first rounding: 13 * 72 / 96 = 9.75 gives 10 points again, and 11 *
    // 72 / 96 = 8.25 gives 8.
    for (auto C : {TCase{9, 96, -12}, TCase{14, 96, -19}, TCase{10, 96, -13}, TCase{8, 96, -11},
                   TCase{12, 120, -20}}) {
        EXPECT_EQ(HeightToPoints(C.Height, C.Ppi), C.Points) << C.Height << "px at " << C.Ppi;
    }
    // Halves are rounded away from zero: 1.5 becomes 2 and -1.5 becomes -2.
    EXPECT_EQ(MulDiv(3, 1, 2), 2);
    EXPECT_EQ(MulDiv(-3, 1, 2), -2);
    EXPECT_EQ(MulDiv(3, -1, 2), -2);
    // A zero divisor gives -1, and so does a result beyond 32 bits, as 2^30 * 4 = 2^32 below.
    EXPECT_EQ(MulDiv(5, 1, 0), -1);
    EXPECT_EQ(MulDiv(1 << 30, 4, 1), -1);
}

class FontRecordRegistry : public testing::Test {
  protected:
    // Replaces the whole hive text with one key holding this one line, so nothing remains from an
    // earlier case.
    void SetValue(const std::string& Line) {
        Hives.Hives[HKEY_CURRENT_USER] =
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\QXV\\Diziravu]\n" + Line + "\n";
    }
    // The font read, or nothing when reading left the font as it was.
    std::optional<TFontRecord> Read() {
        // Starts from a marker record. Reading reports no result of its own, so a font still equal
        // to the marker means that nothing was read.
        TFontRecord Font = Unchanged;
        ReadFontFromRegistry(Reg, "Software\\QXV\\Diziravu", "Font", Font);
        if (Font == Unchanged) return std::nullopt;
        return Font;
    }
    void Write(const TFontDesc& Font) {
        WriteFontToRegistry(Reg, "Software\\QXV\\Diziravu", "Font", FontRecordFromDesc(Font));
    }

    const TFontRecord Unchanged{0x12345678, {}};

    // Must be declared before Reg, which is built on it: members are initialised in the order of
    // their declaration.
    TFakeHiveStore Hives;
    TRegistry Reg{Hives};
};

// Writes the bytes as one unbroken registry line, so a test can choose a record's exact length.
std::string HexLine(const std::string& Bytes) {
    std::string Line = "\"Font\"=hex:";
    for (std::size_t I = 0; I < Bytes.size(); ++I) {
        char Pair[4];
        // Without the cast a byte such as ed could be widened as a negative number and print as
        // ffffffed, which does not fit in Pair.
        std::snprintf(Pair, sizeof Pair, "%02x", static_cast<unsigned char>(Bytes[I]));
        Line += (I ? "," : "") + std::string(Pair);
    }
    return Line;
}

TEST_F(FontRecordRegistry, ReadsExactly64Bytes) {
    SetValue(HexLine(kTimesBytes));
    auto R = Read();
    ASSERT_TRUE(R);
    EXPECT_EQ(Hives.Loads, 1);
    EXPECT_EQ(FontDescFromRecord(*R), kTimes);
    // The key must be closed again after reading, so that the registry object can be used for the
    // next one.
    EXPECT_FALSE(Reg.HasCurrentKey());
}

TEST_F(FontRecordRegistry, NothingToReadLeavesTheFont) {
    EXPECT_FALSE(Read()); // no hive at all
    // A missing value, 63 bytes, an empty value and a single byte all leave the font alone without
    // an exception.
    for (const std::string& Line : {std::string("\"Other\"=hex:01"), HexLine(kTimesBytes.substr(0, 63)),
                                    std::string("\"Font\"=hex:"), std::string("\"font\"=hex:00")}) {
        SetValue(Line);
        EXPECT_FALSE(Read()) << Line;
        EXPECT_FALSE(Reg.HasCurrentKey());
    }
}

TEST_F(FontRecordRegistry, WrongTypeOrSizeFails) {
    // The first two values are also shorter than 64 bytes, yet they fail: the wrong type is not
    // passed over as a short record is. The last has the right type but 65 bytes.
    for (const std::string& Line : {std::string("\"Font\"=\"Arial\""), std::string("\"Font\"=hex(2):41,00"),
                                    std::string("\"Font\"=dword:00000001"), HexLine(kTimesBytes + "\x01")}) {
        SetValue(Line);
        EXPECT_EQ(MessageOf([&] { Read(); }), "Invalid data type for 'Font'") << Line;
        // The key is closed even when the reading ends in an exception.
        EXPECT_FALSE(Reg.HasCurrentKey());
    }
}

TEST_F(FontRecordRegistry, WritesTheRecordInAKeyItCreates) {
    Write(kArial);
    EXPECT_FALSE(Reg.HasCurrentKey());
    EXPECT_EQ(Hives.Loads, 1); // one reading of the hive for the whole write
    // The hive was empty, so the header, the key and the value all come from this write. The long
    // value is folded with a backslash at the line ends, and the reading below must join it again.
    EXPECT_EQ(Hives.Hives[HKEY_CURRENT_USER],
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\QXV\\Diziravu]\n"
              "\"Font\"=hex:80,80,80,00,f4,ff,ff,ff,00,00,00,00,00,00,00,00,00,00,00,00,90,01,\\\n"
              "  00,00,00,00,00,00,00,00,00,00,41,72,69,61,6c,00,00,00,00,00,00,00,00,00,00,\\\n"
              "  00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00\n");
    auto R = Read();
    ASSERT_TRUE(R);
    EXPECT_EQ(FontDescFromRecord(*R), kArial);

    // A string under the same name, which reading refuses, does not hinder writing: it is replaced
    // by the record.
    SetValue("\"Font\"=\"Arial\"");
    Write(kTimes);
    EXPECT_EQ(FontDescFromRecord(*Read()), kTimes);
}

// A hive that cannot be written is no error here: Write returns normally, and neither a save nor a
// hive entry results.
TEST_F(FontRecordRegistry, UnwritableHiveStoresNothingSilently) {
    Hives.ReadOnly = true;
    Write(kArial);
    EXPECT_EQ(Hives.Saves, 0);
    EXPECT_TRUE(Hives.Hives.empty());
}

// Unlike a read-only hive, a save that fails raises an exception. The stored text must still hold
// the old value, so a failed write loses nothing.
TEST_F(FontRecordRegistry, FailedWriteFailsAndClosesTheKey) {
    SetValue("\"Font\"=hex:01");
    Hives.FailSave = true;
    EXPECT_EQ(MessageOf([&] { Write(kArial); }), "Failed to set data for 'Font'");
    EXPECT_FALSE(Reg.HasCurrentKey());
    EXPECT_EQ(Hives.Hives[HKEY_CURRENT_USER],
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\QXV\\Diziravu]\n\"Font\"=hex:01\n");
}

} // namespace
