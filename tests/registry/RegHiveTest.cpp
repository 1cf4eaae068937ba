// The hive text: what each kind of line means, what is refused, and that untouched lines come back
// byte for byte while changed values are written as regedit writes them.
#include "registry/RegHive.h"

#include "tests/registry/RegistryTestSupport.h"

#include <gtest/gtest.h>

namespace Platform {
// Shown by failing comparisons.
void PrintTo(const TRegValue& Value, std::ostream* Out) {
    *Out << "type " << Value.Type << ", bytes " << testing::PrintToString(Value.Data);
}
} // namespace Platform

namespace {

using namespace Platform;
using RegistryTest::HexBytes;

// The hive is built with this root's name. Keys are passed to it without the root, as in
// FindValue("K", ...), while the text spells out the full path.
const std::string kRoot = "HKEY_CURRENT_USER";

// Line is the text after the key header and may itself contain a line break, for values continued
// on the next line. Data is a std::string because the expected bytes include NULs.
struct TValueCase {
    const char* Line;
    const char* Name;
    std::uint32_t Type;
    std::string Data;
};

class RegHiveValue : public testing::TestWithParam<TValueCase> {};

// Besides the parsed type and bytes, this checks that an unchanged value is given back as it was
// typed. Upper-case digits in dword:FFFFFFFE, the blanks around "=" and a continued hex line must
// survive in Text(), so the hive cannot simply rebuild its lines from the parsed values.
TEST_P(RegHiveValue, LineGivesTypeAndBytes) {
    const auto& C = GetParam();
    TRegHive Hive(kRoot);
    const std::string Text = std::string("REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n") + C.Line + "\n";
    ASSERT_TRUE(Hive.Load(Text).Ok);
    const TRegValue* Value = Hive.FindValue("K", C.Name);
    // Stops the test here, since the next check dereferences the pointer.
    ASSERT_NE(Value, nullptr);
    EXPECT_EQ(*Value, (TRegValue{C.Type, C.Data}));
    EXPECT_EQ(Hive.Text(), Text);
}

// Strings are stored with their closing NUL, so "text" is 5 bytes and "" is 1; the explicit
// lengths keep std::string from stopping at that NUL. A dword is stored low byte first: 0000002a
// gives 2a 00 00 00, and a single digit is enough. A backslash before a letter, as in C:\Windows,
// stands for itself. In a continued hex value the comma may stand before the break or at the start
// of the next line. "@" is the value with the empty name.
INSTANTIATE_TEST_SUITE_P(
    Lines, RegHiveValue,
    testing::Values(TValueCase{R"("s"="text")", "s", REG_SZ, std::string("text\0", 5)},
                    TValueCase{R"("s"="")", "s", REG_SZ, std::string("\0", 1)},
                    TValueCase{R"("q"="a \"b\" c\\d")", "q", REG_SZ, std::string("a \"b\" c\\d\0", 10)},
                    TValueCase{R"("p"="C:\Windows")", "p", REG_SZ, std::string("C:\\Windows\0", 11)},
                    TValueCase{R"(@="default")", "", REG_SZ, std::string("default\0", 8)},
                    TValueCase{R"("a \"b\""="x")", "a \"b\"", REG_SZ, std::string("x\0", 2)},
                    TValueCase{R"("d"=dword:0000002a)", "d", REG_DWORD, HexBytes("2a000000")},
                    TValueCase{R"("d"=dword:FFFFFFFE)", "d", REG_DWORD, HexBytes("feffffff")},
                    TValueCase{R"("d" = dword:1)", "d", REG_DWORD, HexBytes("01000000")},
                    TValueCase{R"("b"=hex:00,ff,7f)", "b", REG_BINARY, HexBytes("00ff7f")},
                    TValueCase{R"("b"=hex:)", "b", REG_BINARY, ""},
                    TValueCase{"\"b\"=hex:01,02,\\\n   03, 04", "b", REG_BINARY, HexBytes("01020304")},
                    TValueCase{"\"b\"=hex:01,02\\\n  ,03,\\\n\t04", "b", REG_BINARY, HexBytes("01020304")},
                    TValueCase{R"("e"=hex(2):25,41,25,00)", "e", REG_EXPAND_SZ, HexBytes("25412500")},
                    TValueCase{R"("m"=hex(7):61,00,00)", "m", 7, HexBytes("610000")},
                    TValueCase{R"("n"=hex(0):)", "n", REG_NONE, ""},
                    TValueCase{R"("w"=hex(b):01,00,00,00,00,00,00,00)", "w", 0xb,
                               HexBytes("0100000000000000")}));

// Line is the number, counted from 1, that the load must report for the refused text.
struct TDamagedCase {
    const char* Name;
    const char* Text;
    std::size_t Line;
};

class RegHiveDamaged : public testing::TestWithParam<TDamagedCase> {};

// A refusal is total. Many cases have a good header for K above the damaged line, yet afterwards
// neither that key nor any text may be left in the hive.
TEST_P(RegHiveDamaged, IsRefusedAtItsLine) {
    const auto& C = GetParam();
    TRegHive Hive(kRoot);
    const TRegHiveLoad R = Hive.Load(C.Text);
    EXPECT_FALSE(R.Ok);
    EXPECT_EQ(R.Line, C.Line) << R.Message;
    EXPECT_FALSE(R.Message.empty());
    EXPECT_EQ(Hive.Text(), "");
    EXPECT_FALSE(Hive.KeyExists("K"));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RegHiveDamaged,
    testing::Values(
        TDamagedCase{"OtherFormat", "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n", 1},
        TDamagedCase{"HeaderLater", "\nREGEDIT4\n", 1},
        TDamagedCase{"Binary",
                     "\x7f"
                     "ELF\x02\x01\x01",
                     1},
        TDamagedCase{"ValueBeforeKey", "REGEDIT4\n\"a\"=\"b\"\n", 2},
        TDamagedCase{"KeyUnclosed", "REGEDIT4\n[HKEY_CURRENT_USER\\K\n", 2},
        TDamagedCase{"KeyRemoval", "REGEDIT4\n[-HKEY_CURRENT_USER\\K]\n", 2},
        TDamagedCase{"StrayText", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\nFont=1\n", 3},
        TDamagedCase{"NameUnclosed", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a=\"b\"\n", 3},
        TDamagedCase{"NoEquals", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\" \"b\"\n", 3},
        TDamagedCase{"StringUnclosed", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=\"b\n", 3},
        TDamagedCase{"AfterString", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=\"b\" x\n", 3},
        TDamagedCase{"DwordLong", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=dword:123456789\n", 3},
        TDamagedCase{"DwordEmpty", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=dword:\n", 3},
        TDamagedCase{"HexDigit", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=hex:0g\n", 3},
        TDamagedCase{"HexWide", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=hex:100\n", 3},
        TDamagedCase{"HexGap", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=hex:01,,02\n", 3},
        TDamagedCase{"HexType", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=hex(x):01\n", 3},
        TDamagedCase{"OtherKind", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=qword:1\n", 3},
        TDamagedCase{"Deletion", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=-\n", 3},
        TDamagedCase{"RunsPastEnd", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=hex:01,\\\n", 3},
        TDamagedCase{"BadContinuation", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=hex:01,\\\n  zz\n", 3}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Text of nothing but blanks and line breaks needs no REGEDIT4 header. The root, named by the
// empty path, exists even then.
TEST(RegHive, BlankTextIsAnEmptyHive) {
    for (const char* Text : {"", "\n", " \r\n\t\n"}) {
        TRegHive Hive(kRoot);
        EXPECT_TRUE(Hive.Load(Text).Ok);
        EXPECT_TRUE(Hive.KeyExists(""));
        EXPECT_FALSE(Hive.KeyExists("Software"));
    }
}

// Only the deepest key has a header line in the text; "Software" and "Software\QXV" exist because
// a key below them does.
TEST(RegHive, KeysExistWithTheirParentsWhateverTheCase) {
    TRegHive Hive(kRoot);
    ASSERT_TRUE(Hive.Load("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\QXV\\Diziravu]\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\Machine]\n[hkey_current_user\\Lower]\n")
                    .Ok);
    EXPECT_TRUE(Hive.KeyExists("Software"));
    EXPECT_TRUE(Hive.KeyExists("software\\qxv"));
    EXPECT_TRUE(Hive.KeyExists("Software\\QXV\\Diziravu"));
    EXPECT_TRUE(Hive.KeyExists("Lower"));
    // Paths are compared by whole components, so the first letters of an existing name are not a
    // key.
    EXPECT_FALSE(Hive.KeyExists("Software\\QX"));
    EXPECT_FALSE(Hive.KeyExists("Software\\QXV\\Diziravu\\More"));
    EXPECT_FALSE(Hive.KeyExists("Software\\Machine")); // a key of the other root
}

// The headers K and k name one key, and "A" and "a" one value, because case is ignored. The later
// line wins on reading, so a write has to change that same line; changing the first would leave
// the old data in force. The replaced line keeps its own spelling, "a".
TEST(RegHive, LastOfTwoValuesCountsAndIsTheOneReplaced) {
    TRegHive Hive(kRoot);
    ASSERT_TRUE(Hive.Load("REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"A\"=\"first\"\n\n"
                          "[HKEY_CURRENT_USER\\k]\n\"a\"=\"second\"\n")
                    .Ok);
    EXPECT_EQ(Hive.FindValue("K", "A")->Data, std::string("second\0", 7));
    Hive.SetValue("k", "A", {REG_BINARY, "\x01"});
    EXPECT_EQ(Hive.Text(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"A\"=\"first\"\n\n"
                           "[HKEY_CURRENT_USER\\k]\n\"a\"=hex:01\n");
}

// Four places for a new value: after K's last value but before the comment that follows it;
// straight below the header of a key without values; below a header that ends the text without a
// line break, which must first be given one; and under a new header, set off by a blank line, at
// the end. Added lines use CR LF like the loaded text.
TEST(RegHive, NewValuesGoAfterTheKeysLastValue) {
    TRegHive Hive(kRoot);
    ASSERT_TRUE(Hive.Load("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n; about a\r\n\"a\"=dword:00000001\r\n"
                          "; end of K\r\n\r\n[HKEY_CURRENT_USER\\Empty]\r\n\r\n[HKEY_CURRENT_USER\\Last]")
                    .Ok);
    Hive.SetValue("K", "b", {REG_BINARY, "\x02"});
    Hive.SetValue("Empty", "", {REG_SZ, std::string("d\0", 2)});
    // The bytes are in stored order, low byte first, so they are written as dword:12345678.
    Hive.SetValue("Last", "c", {REG_DWORD, HexBytes("78563412")});
    Hive.SetValue("New\\Key", "e", {REG_EXPAND_SZ, std::string("%A%\0", 4)});
    EXPECT_EQ(Hive.Text(), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n; about a\r\n\"a\"=dword:00000001\r\n"
                           "\"b\"=hex:02\r\n; end of K\r\n\r\n[HKEY_CURRENT_USER\\Empty]\r\n@=\"d\"\r\n\r\n"
                           "[HKEY_CURRENT_USER\\Last]\r\n\"c\"=dword:12345678\r\n\r\n"
                           "[HKEY_CURRENT_USER\\New\\Key]\r\n\"e\"=hex(2):25,41,25,00\r\n");
}

// Nothing is loaded first, so the write itself must supply the REGEDIT4 line, a blank line and the
// key header. The root in that header is the one given to the constructor.
TEST(RegHive, EmptyHiveGetsHeaderAndKey) {
    TRegHive Hive("HKEY_LOCAL_MACHINE");
    Hive.SetValue("Software\\QXV\\Place\\Zivevide 2", "Placement", {REG_BINARY, HexBytes("2c000000")});
    EXPECT_EQ(Hive.Text(), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\QXV\\Place\\Zivevide 2]\n"
                           "\"Placement\"=hex:2c,00,00,00\n");
}

// A string is quoted only if the quotes can carry it exactly. A line feed inside it, or a missing
// closing NUL, forces hex(1), and a dword that is not 4 bytes long becomes hex(4), so type and
// length are both kept. Quotes and backslashes alone do not force this, as they can be escaped.
TEST(RegHive, ValuesThatNoQuotedFormHoldAreWrittenAsBytes) {
    TRegHive Hive(kRoot);
    Hive.SetValue("K", "line", {REG_SZ, std::string("a\nb\0", 4)});
    // The empty name is written as "@". The key "nul" is created between writes to K, yet K's
    // later values still join K's own section.
    Hive.SetValue("nul", {}, {REG_SZ, "no end"});
    Hive.SetValue("K", "short", {REG_DWORD, "\x01\x02"});
    Hive.SetValue("K", "q\\\"", {REG_SZ, std::string("\\\"\0", 3)});
    EXPECT_EQ(Hive.Text(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"line\"=hex(1):61,0a,62,00\n"
                           "\"short\"=hex(4):01,02\n\"q\\\\\\\"\"=\"\\\\\\\"\"\n\n"
                           "[HKEY_CURRENT_USER\\nul]\n@=hex(1):6e,6f,20,65,6e,64\n");
}

// The sizes sit on both sides of the wrapping limits: 22 bytes fit on one line and 23 need two, 47
// (22 + 25) still fit on two and 48 need three.
TEST(RegHive, LongValuesAreWrappedAsRegeditDoesAndReadBack) {
    for (std::size_t Size : {21u, 22u, 23u, 47u, 48u, 200u}) {
        std::string Bytes;
        for (std::size_t I = 0; I < Size; ++I)
            Bytes += static_cast<char>(I * 37);
        TRegHive Hive(kRoot);
        Hive.SetValue("K", "Font", {REG_BINARY, Bytes});
        const std::string Text = Hive.Text();
        std::size_t Lines = 0;
        for (std::size_t Start = 0, End; Start < Text.size(); Start = End + 1, ++Lines) {
            End = Text.find('\n', Start);
            const std::string Line = Text.substr(Start, End - Start);
            // The first line with 22 bytes takes 11 + 22 * 3 + 1 = 78 characters, counting the
            // commas and the final backslash; one byte more would make 81.
            EXPECT_LE(Line.size(), 80u) << Line;
            if (Line.ends_with('\\')) {
                EXPECT_TRUE(Line.ends_with(",\\")) << Line;
            }
        }
        // "Font"=hex: and 22 bytes fill the first line, 25 bytes each further one.
        const std::size_t ValueLines = Size <= 22 ? 1 : 1 + (Size - 22 + 24) / 25;
        // The 3 other lines are REGEDIT4, the blank line and the key header. For 200 bytes the
        // value takes 1 + (178 + 24) / 25 = 9 lines, so 12 in all.
        EXPECT_EQ(Lines, 3 + ValueLines) << Size;
        TRegHive Again(kRoot);
        ASSERT_TRUE(Again.Load(Text).Ok);
        EXPECT_EQ(Again.FindValue("K", "Font")->Data, Bytes);
    }
}

// The new data takes the place of the whole old value, both lines of the continued "FONT"
// included, while the name keeps the spelling in the text and not the caller's. The last line had
// no line break and must not gain one.
TEST(RegHive, ReplacedValueKeepsItsNameAndLineBreak) {
    TRegHive Hive(kRoot);
    ASSERT_TRUE(
        Hive.Load("REGEDIT4\r\n[HKEY_CURRENT_USER\\K]\r\n\"FONT\"=hex:01,\\\r\n  02\r\n\"x\"=\"y\"").Ok);
    Hive.SetValue("K", "Font", {REG_BINARY, "\x03"});
    Hive.SetValue("K", "X", {REG_BINARY, "\x04"});
    EXPECT_EQ(Hive.Text(), "REGEDIT4\r\n[HKEY_CURRENT_USER\\K]\r\n\"FONT\"=hex:03\r\n\"x\"=hex:04");
}

} // namespace
