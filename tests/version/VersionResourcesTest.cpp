// The version library: the program's block as the build embeds it, blocks in PE and ELF files of each
// kind, files without one, and blocks or files that are cut short or malformed.
#include "tests/support/TempFolder.h"
#include "tests/version/VersionTestFiles.h"
#include "version/FileVersionResources.h"
#include "version/VersionBlock.h"
#include "version/VersionBlockWriter.h"

#include "text/LocaleText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The locale is built on the first call and then shared by the tests of this file. Its const
// methods write to scratch buffers inside it, so it serves one thread at a time.
const Platform::TLocale& TestLocale() {
    static const Platform::TLocale Locale;
    return Locale;
}

using namespace Platform;
using namespace VersionTestFiles;

// ZV_VERSION_FIXTURES has to be a string literal, because the slash is joined to it as an adjacent
// literal.
std::string Fixture(const std::string& Name) {
    return std::string(ZV_VERSION_FIXTURES "/") + Name;
}

// The span is a view of Text, so the bytes are copied into the returned vector before Text goes
// out of scope.
std::vector<std::byte> FileBytes(const std::string& Path) {
    const std::string Text = ReadBytes(Path);
    const auto Bytes = std::as_bytes(std::span(Text));
    return {Bytes.begin(), Bytes.end()};
}

// Both prefixes end in a backslash so that an entry name can be appended directly. The eight hex
// digits are a language and a code page: 0809 is UK English and 04E4 is 1252, while 0409 is US
// English and 04B0 is 1200, UTF-16.
const std::string Uk = "\\StringFileInfo\\080904E4\\";
const std::string Us = "\\StringFileInfo\\040904B0\\";

/// The answer of VerQueryValue: the value's bytes (for text, without the NUL) and the length it gave.
struct TAnswer {
    std::string Bytes;
    // For text this counts the NUL, so "QXV" has length 4 while Bytes holds 3 characters. A node
    // without text gives 0.
    std::uint32_t Length = 0;
};

/// Asks the version library for SubBlock of a buffer, and checks that the answer lies inside it.
std::optional<TAnswer> Ask(TVersionResources& Resources, std::span<std::byte> Buffer,
                           const std::string& SubBlock, bool Text = true) {
    const void* Value = &Buffer; // anything but nullptr, to see it reset
    // A value other than zero, so that a failed query passes the check below only if the call
    // itself set the length to 0.
    std::uint32_t Length = 99;
    if (!Resources.VerQueryValue(Buffer, SubBlock, Value, Length)) {
        EXPECT_EQ(Length, 0u) << SubBlock;
        return std::nullopt;
    }
    const auto* P = static_cast<const char*>(Value);
    const auto* Begin = reinterpret_cast<const char*>(Buffer.data());
    // EXPECT is used throughout this helper because the fatal ASSERT forms need a function that
    // returns void.
    EXPECT_TRUE(P >= Begin && P + Length <= Begin + Buffer.size()) << SubBlock;
    // Binary values may hold zero bytes anywhere, so they leave here with their full length,
    // before the checks on the closing NUL.
    if (!Text) return TAnswer{std::string(P, Length), Length};
    // This case must come before the ones below: Length is unsigned, and Length - 1 would wrap
    // round to 4294967295.
    if (Length == 0) {
        EXPECT_EQ(*P, '\0') << SubBlock;
        return TAnswer{"", 0};
    }
    EXPECT_EQ(P[Length - 1], '\0') << SubBlock;
    // Together with the check above, this shows that the one NUL is the last byte. For "QXV" the
    // length is 4, P[3] is the NUL and strlen gives 3.
    EXPECT_EQ(std::strlen(P), Length - 1) << SubBlock;
    return TAnswer{std::string(P, Length - 1), Length};
}

/// The file's version buffer as the program gets it, or empty when the file has none.
std::vector<std::byte> BufferOf(TVersionResources& Resources, const std::string& FileName) {
    // A size of 0 stands for a file without a block. The buffer then stays empty and
    // GetFileVersionInfo is not called, so a test that needs a block has to check for an empty
    // buffer itself.
    std::vector<std::byte> Buffer(Resources.GetFileVersionInfoSize(FileName));
    if (!Buffer.empty()) {
        EXPECT_TRUE(Resources.GetFileVersionInfo(FileName, Buffer));
    }
    return Buffer;
}

// Keeps a missing entry apart from an empty one: nullopt means the query failed, while "" means
// the entry exists without text, as LegalCopyright does in the program's table.
std::optional<std::string> TextOf(TVersionResources& Resources, std::span<std::byte> Buffer,
                                  const std::string& SubBlock) {
    const std::optional<TAnswer> Answer = Ask(Resources, Buffer, SubBlock);
    return Answer ? std::optional(Answer->Bytes) : std::nullopt;
}

// Reads four bytes, lowest first, by starting at the highest: 10 00 03 00 gives 0x00030010. The
// cast to unsigned char stops a byte such as 0xBD from being sign-extended over the bytes already
// gathered, and at() throws when the bytes end too early.
std::uint32_t DoubleWordAt(const std::string& Bytes, std::size_t At) {
    std::uint32_t Value = 0;
    for (int I = 3; I >= 0; --I)
        Value = Value << 8 | static_cast<unsigned char>(Bytes.at(At + I));
    return Value;
}

// The version table of the program, as its resource names the entries.
const std::vector<std::pair<std::string, std::string>> ProgramTable = {
    {"CompanyName", "QXV"},      {"FileDescription", "Note taker"},
    {"FileVersion", "2.2.3.16"}, {"InternalName", ""},
    {"LegalCopyright", ""},      {"LegalTrademarks", ""},
    {"OriginalFilename", ""},    {"ProductName", "Zivevide 2"},
    {"ProductVersion", "2.0"},   {"Comments", "FREEWARE"},
};

// The comparison is byte for byte, so lengths, padding and the order of entries must agree as well
// as the texts.
TEST(ProgramVersionBlock, IsTheBlockTheResourceCompilerMakesOfTheSameTable) {
    EXPECT_EQ(ExtractFrom(FileBytes(ZV_VERSION_PROBE)), FileBytes(Fixture("zivevide_llvm_rc.block")));
}

TEST(ProgramVersionBlock, GivesTheEntriesTheFixedPartAndTheTranslation) {
    TFileVersionResources Resources{TestLocale()};
    std::vector<std::byte> Buffer = BufferOf(Resources, ZV_VERSION_PROBE);
    ASSERT_FALSE(Buffer.empty());
    for (const auto& [Name, Value] : ProgramTable)
        EXPECT_EQ(TextOf(Resources, Buffer, Uk + Name), Value) << Name;

    // A lone backslash names the root node, whose value is the binary fixed part, hence no text
    // checks.
    const std::optional<TAnswer> Fixed = Ask(Resources, Buffer, "\\", false);
    ASSERT_TRUE(Fixed);
    ASSERT_EQ(Fixed->Length, 52u);
    EXPECT_EQ(DoubleWordAt(Fixed->Bytes, 0), 0xFEEF04BDu); // signature
    // Two 16-bit numbers share a double word, the more significant one in the high half: 2.2
    // becomes 0x00020002 and 3.16 becomes 0x00030010, as 16 is 0x10.
    EXPECT_EQ(DoubleWordAt(Fixed->Bytes, 8), 0x00020002u); // file version 2.2.3.16
    EXPECT_EQ(DoubleWordAt(Fixed->Bytes, 12), 0x00030010u);
    // The binary product version is independent of the ProductVersion text, which is "2.0" in the
    // same block.
    EXPECT_EQ(DoubleWordAt(Fixed->Bytes, 16), 0x00020002u); // product version 2.2.3.16
    EXPECT_EQ(DoubleWordAt(Fixed->Bytes, 20), 0x00030010u);
    EXPECT_EQ(DoubleWordAt(Fixed->Bytes, 32), 0x4u); // 32-bit Windows
    EXPECT_EQ(DoubleWordAt(Fixed->Bytes, 36), 0x1u); // application

    const std::optional<TAnswer> Translation = Ask(Resources, Buffer, "\\VarFileInfo\\Translation", false);
    ASSERT_TRUE(Translation);
    // Two words, each low byte first: 0x0809 and 0x04E4, the same numbers that spell the table's
    // key 080904E4.
    EXPECT_EQ(Translation->Bytes, std::string("\x09\x08\xE4\x04", 4));
}

// FileVersion differs between the two tables, which shows that the key in the path picks the
// table. The accented letters, the check mark and the clef take two, three and four bytes in
// UTF-8, and the clef needs a surrogate pair in UTF-16.
TEST(ProgramVersionBlock, AnotherDescriptionGivesAnotherBlock) {
    TFileVersionResources Resources{TestLocale()};
    std::vector<std::byte> Buffer = BufferOf(Resources, ZV_VERSION_PROBE_TWO_TABLES);
    ASSERT_FALSE(Buffer.empty());
    EXPECT_EQ(TextOf(Resources, Buffer, Uk + "CompanyName"), "Café Ünïcode");
    EXPECT_EQ(TextOf(Resources, Buffer, Uk + "FileDescription"), "✓ marks, 𝄞 music");
    EXPECT_EQ(TextOf(Resources, Buffer, Uk + "FileVersion"), "7.0.0.1");
    EXPECT_EQ(TextOf(Resources, Buffer, Uk + "ProductName"), std::nullopt);
    EXPECT_EQ(TextOf(Resources, Buffer, Us + "FileVersion"), "7.0.0.1 (US)");
    const std::optional<TAnswer> Translation = Ask(Resources, Buffer, "\\VarFileInfo\\Translation", false);
    ASSERT_TRUE(Translation);
    // The US pair comes first and the UK pair second, so the order of the translations is checked
    // too.
    EXPECT_EQ(Translation->Bytes, std::string("\x09\x04\xB0\x04\x09\x08\xE4\x04", 8));
}

// Every kind of executable the library reads, made by the test around a UK English and a US English
// table.
struct TKind {
    const char* Name;
    // A plain function pointer is enough, since the lambdas in the table below capture nothing.
    TImage (*Make)(std::span<const std::byte> Block);
};

// The resource named 7 with language 0x0409 shows that the block is found without relying on
// MakePe's defaults, 1 and 0x0809. The ManySections kinds still have four sections; they merely
// store the count and the names' index in section 0, as a file with very many would.
const TKind Kinds[] = {
    {"Pe32", [](std::span<const std::byte> B) { return MakePe(B, false); }},
    {"Pe32Plus", [](std::span<const std::byte> B) { return MakePe(B, true); }},
    {"Pe32PlusResourceNamedSeven", [](std::span<const std::byte> B) { return MakePe(B, true, 7, 0x0409); }},
    {"Elf32LittleEndian", [](std::span<const std::byte> B) { return MakeElf(B, false, false); }},
    {"Elf32BigEndian", [](std::span<const std::byte> B) { return MakeElf(B, false, true); }},
    {"Elf64LittleEndian", [](std::span<const std::byte> B) { return MakeElf(B, true, false); }},
    {"Elf64BigEndian", [](std::span<const std::byte> B) { return MakeElf(B, true, true); }},
    {"Elf32ManySections", [](std::span<const std::byte> B) { return MakeElf(B, false, false, true); }},
    {"Elf64ManySections", [](std::span<const std::byte> B) { return MakeElf(B, true, true, true); }},
};

// GoogleTest finds this overload through the namespace of TKind, so it must stay beside the type.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const TKind& Kind, std::ostream* Out) {
    *Out << Kind.Name;
}

class ExecutableKind : public testing::TestWithParam<TKind> {
  protected:
    // The stream inside WriteFile is closed before this returns, so the path names a complete
    // file. GoogleTest makes a new fixture object for each test, and a second call within one test
    // would overwrite the first file.
    std::string Write(const TVersionDescription& Description) {
        const std::string Path = m_folder.File("file");
        WriteFile(Path, GetParam().Make(WriteVersionBlock(Description)).Bytes);
        return Path;
    }
    TTempFolder m_folder;
    TFileVersionResources m_resources{TestLocale()};
};

TEST_P(ExecutableKind, UkEnglishTableIsRead) {
    const std::string Path = Write(Table("080904E4", {{"FileVersion", "3.1.4.1"}, {"Comments", "pi"}}));
    std::vector<std::byte> Buffer = BufferOf(m_resources, Path);
    EXPECT_EQ(TextOf(m_resources, Buffer, Uk + "FileVersion"), "3.1.4.1");
    EXPECT_EQ(TextOf(m_resources, Buffer, Uk + "Comments"), "pi");
    EXPECT_EQ(TextOf(m_resources, Buffer, Uk + "ProductName"), std::nullopt);
}

TEST_P(ExecutableKind, UsEnglishTableIsNotTheUkOne) {
    const std::string Path = Write(Table("040904B0", {{"FileVersion", "3.1.4.1"}}));
    std::vector<std::byte> Buffer = BufferOf(m_resources, Path);
    // Without this check the test could pass for the wrong reason, since a file in which no block
    // was found has no UK entry either.
    ASSERT_FALSE(Buffer.empty());
    EXPECT_EQ(TextOf(m_resources, Buffer, Uk + "FileVersion"), std::nullopt);
    EXPECT_EQ(TextOf(m_resources, Buffer, Us + "FileVersion"), "3.1.4.1");
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(All, ExecutableKind, testing::ValuesIn(Kinds),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(VersionResources, ReadsADllALinkerMade) {
    TFileVersionResources Resources{TestLocale()};
    std::vector<std::byte> Buffer = BufferOf(Resources, Fixture("uk_english.dll"));
    EXPECT_EQ(TextOf(Resources, Buffer, Uk + "FileVersion"), "9.8.7.6");
    EXPECT_EQ(TextOf(Resources, Buffer, Uk + "LegalTrademarks"), "None claimed");
    EXPECT_EQ(TextOf(Resources, Buffer, Uk + "Comments"), "Made by lld-link");
}

TEST(VersionResources, FilesWithoutABlockHaveNone) {
    TTempFolder Folder;
    WriteBytes(Folder.File("notes.txt"), "[zivevide2]\r\nlatest_version=2.2.3.16\r\n");
    WriteBytes(Folder.File("empty"), "");
    WriteBytes(Folder.File("mz.txt"), "MZ is not enough");
    // Nothing ever writes to this fifo, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo(Folder.File("fifo").c_str(), 0600), 0);
    std::vector<std::byte> NoVersion = MakePe(WriteVersionBlock(Table("080904E4", {})), false).Bytes;
    // MakePe puts the section at 0x200, and the first directory's entry begins 16 bytes into it
    // with its type number. Changing the low byte from 16, RT_VERSION, to 3 leaves a complete
    // block in the file under the wrong type.
    NoVersion[0x200 + 16] = std::byte{3}; // the only resource type is RT_ICON
    WriteFile(Folder.File("icons.dll"), NoVersion);

    TFileVersionResources Resources{TestLocale()};
    for (const std::string& Path :
         {Folder.File("notes.txt"), Folder.File("empty"), Folder.File("mz.txt"), Folder.File("missing"),
          Folder.Path(), Folder.File("fifo"), Folder.File("icons.dll"), std::string("/proc/self/exe")}) {
        EXPECT_EQ(Resources.GetFileVersionInfoSize(Path), 0u) << Path;
        // The filler makes a write visible: after the refused call all 4096 bytes must still be
        // 0xAB.
        std::vector<std::byte> Buffer(4096, std::byte{0xAB});
        EXPECT_FALSE(Resources.GetFileVersionInfo(Path, Buffer)) << Path;
        EXPECT_EQ(std::count(Buffer.begin(), Buffer.end(), std::byte{0xAB}), 4096) << Path;
    }
}

TEST(VersionResources, CopiesOnlyIntoABufferLargeEnough) {
    TFileVersionResources Resources{TestLocale()};
    const std::uint32_t Size = Resources.GetFileVersionInfoSize(ZV_VERSION_PROBE);
    // Must be fatal, because with a size of 0 the Size - 1 below would wrap round and ask for
    // about 4 GB.
    ASSERT_GT(Size, 0u);
    std::vector<std::byte> Short(Size - 1, std::byte{0xAB});
    EXPECT_FALSE(Resources.GetFileVersionInfo(ZV_VERSION_PROBE, Short));
    EXPECT_EQ(std::count(Short.begin(), Short.end(), std::byte{0xAB}), Size - 1);
    std::vector<std::byte> Exact(Size);
    EXPECT_TRUE(Resources.GetFileVersionInfo(ZV_VERSION_PROBE, Exact));
}

// Paths as the version library takes them: any letter case, extra separators ignored.
TEST(VersionResources, PathsIgnoreLetterCaseAndExtraSeparators) {
    TFileVersionResources Resources{TestLocale()};
    std::vector<std::byte> Buffer = BufferOf(Resources, ZV_VERSION_PROBE);
    EXPECT_EQ(TextOf(Resources, Buffer, "stringfileinfo\\080904e4\\COMPANYNAME"), "QXV");
    EXPECT_EQ(TextOf(Resources, Buffer, "\\\\StringFileInfo\\\\080904E4\\CompanyName\\"), "QXV");
    EXPECT_EQ(TextOf(Resources, Buffer, Uk + "LegalTradeMarks"),
              ""); // the resource spells it LegalTrademarks
    // A table has no text of its own, so the query succeeds with length 0 and passes through the
    // empty branch of Ask.
    const std::optional<TAnswer> Table = Ask(Resources, Buffer, "StringFileInfo\\080904E4");
    ASSERT_TRUE(Table);
    EXPECT_EQ(Table->Length, 0u);
    // The next three paths must fail: a key matches as a whole and not by its beginning, an entry
    // has nothing below it, and the table level cannot be left out.
    EXPECT_EQ(TextOf(Resources, Buffer, Uk + "Company"), std::nullopt);
    EXPECT_EQ(TextOf(Resources, Buffer, Uk + "CompanyName\\More"), std::nullopt);
    EXPECT_EQ(TextOf(Resources, Buffer, "\\StringFileInfo\\CompanyName"), std::nullopt);
    const std::optional<TAnswer> Root = Ask(Resources, Buffer, "", false);
    ASSERT_TRUE(Root);
    EXPECT_EQ(Root->Length, 52u);
}

TEST(VersionResources, TextNeedsTheBufferGetFileVersionInfoFills) {
    TFileVersionResources Resources{TestLocale()};
    std::vector<std::byte> Block = FileBytes(Fixture("zivevide_llvm_rc.block")); // no room for 8-bit text
    EXPECT_EQ(TextOf(Resources, Block, Uk + "CompanyName"), std::nullopt);
    // The translation is binary and needs no converted copy, so it is found in the same buffer
    // that has no room for text.
    EXPECT_TRUE(Ask(Resources, Block, "\\VarFileInfo\\Translation", false));
}

// A file cut anywhere: the block is the whole one, the whole one with its missing end zero, or none.
TEST(VersionResources, FilesCutShort) {
    const std::vector<std::byte> Block = WriteVersionBlock(Table("080904E4", {{"FileVersion", "3.1.4.1"}}));
    for (const bool Pe : {true, false}) {
        const TImage Image = Pe ? MakePe(Block, false) : MakeElf(Block, true, false);
        // The upper bound is inclusive, so the last round takes the uncut file.
        for (std::size_t Cut = 0; Cut <= Image.Bytes.size(); ++Cut) {
            SCOPED_TRACE((Pe ? "PE cut at " : "ELF cut at ") + std::to_string(Cut));
            const std::vector<std::byte> Found = ExtractFrom(std::span(Image.Bytes).first(Cut));
            // MakePe needs 0x200 + 0x58 + 6 = 606 bytes, up to the end of the block's header.
            // MakeElf puts its section headers last, so there the block is found only in the whole
            // file.
            EXPECT_EQ(Found.empty(), Cut < Image.Needed);
            if (Found.empty()) continue;
            ASSERT_EQ(Found.size(), Block.size());
            // How much of the block lies before the cut. In the PE file the block starts at 600,
            // so a cut at 610 keeps 10 bytes and the rest must be zero.
            const std::size_t Kept = std::min(Block.size(), Cut - Image.BlockAt);
            EXPECT_TRUE(std::equal(Found.begin(), Found.begin() + Kept, Block.begin()));
            EXPECT_EQ(std::count(Found.begin() + Kept, Found.end(), std::byte{0}), Found.size() - Kept);
        }
    }
}

// A block cut anywhere, alone in a buffer of exactly its bytes (the sanitizers watch every read) and
// in a buffer with room for text: what is found lies inside, and text is a beginning of the real text.
TEST(VersionResources, BlocksCutShort) {
    TFileVersionResources Resources{TestLocale()};
    const std::vector<std::byte> Block = FileBytes(Fixture("zivevide_llvm_rc.block"));
    for (std::size_t Cut = 0; Cut <= Block.size(); ++Cut) {
        SCOPED_TRACE("cut at " + std::to_string(Cut));
        std::vector<std::byte> Alone(Block.begin(), Block.begin() + static_cast<std::ptrdiff_t>(Cut));
        // Sized for the whole block and filled with zeros, so the part after the cut reads as
        // zeros while the lengths in the headers still promise the full block.
        std::vector<std::byte> Padded(VersionInfoBufferSize(Block.size()));
        std::copy(Alone.begin(), Alone.end(), Padded.begin());
        for (const auto& [Name, Value] : ProgramTable) {
            // This holds even for the uncut block, as a buffer of just the block's size has no
            // room for text.
            EXPECT_EQ(TextOf(Resources, Alone, Uk + Name), std::nullopt);
            const std::optional<std::string> Text = TextOf(Resources, Padded, Uk + Name);
            if (Text) {
                // A cut may shorten a text, so "Note" would pass for "Note taker". A text longer
                // than the real one fails, because substr then gives no more than the whole value.
                EXPECT_EQ(Value.substr(0, Text->size()), *Text) << Name;
            }
            if (Cut == Block.size()) {
                EXPECT_EQ(Text, Value);
            }
        }
        const std::optional<TAnswer> Translation = Ask(Resources, Alone, "\\VarFileInfo\\Translation", false);
        if (Translation) {
            EXPECT_EQ(Translation->Bytes, std::string("\x09\x08\xE4\x04", 4).substr(0, Translation->Length));
        }
    }
}

// Malformed blocks: the program's block with one field changed, and what each query then finds.
struct TMalformed {
    const char* Name;
    void (*Break)(std::vector<std::byte>& Block);
    // A nullopt means the query must fail. Entries of the table that a case does not list are not
    // checked.
    std::map<std::string, std::optional<std::string>> Expected; // entry of the UK table: its text or none
    bool FixedPart = true;
};

// The offset of the node whose key is Key (its header comes just before it).
std::size_t NodeAt(const std::vector<std::byte>& Block, std::u16string_view Key) {
    std::vector<std::byte> Pattern;
    // The pattern holds UTF-16 units, low byte first, and includes the closing NUL, so a longer
    // key that merely starts with Key does not match.
    for (const char16_t C : std::u16string(Key) + u'\0') {
        Pattern.push_back(static_cast<std::byte>(C & 0xFF));
        Pattern.push_back(static_cast<std::byte>(C >> 8));
    }
    const auto At = std::search(Block.begin(), Block.end(), Pattern.begin(), Pattern.end());
    if (At == Block.end()) throw std::logic_error("no such key");
    // The header is three 16-bit words: the node's length, its value's length and its type. That
    // is why the cases below write at offset 0 for the node and at offset 2 for its value.
    return static_cast<std::size_t>(At - Block.begin()) - 6;
}

void SetWord(std::vector<std::byte>& Block, std::size_t At, std::uint16_t Value) {
    Block[At] = static_cast<std::byte>(Value & 0xFF);
    Block[At + 1] = static_cast<std::byte>(Value >> 8);
}

// CompanyName and FileDescription come before FileVersion and Comments comes last, so the
// expectations show how far the walk gets. A node length of 0 or past its table hides the entries
// after it, while a wrong value length leaves Comments reachable. In KeyWithoutItsNul, 6 + 22
// covers the header and the eleven characters of the key but not its NUL.
const TMalformed MalformedBlocks[] = {
    {"RootShorterThanAHeader",
     [](auto& B) { SetWord(B, 0, 5); },
     {{"CompanyName", std::nullopt}, {"Comments", std::nullopt}},
     false},
    {"EntryOfLengthZero",
     [](auto& B) { SetWord(B, NodeAt(B, u"FileVersion"), 0); },
     {{"CompanyName", "QXV"},
      {"FileDescription", "Note taker"},
      {"FileVersion", std::nullopt},
      {"Comments", std::nullopt}}},
    {"EntryLongerThanItsTable",
     [](auto& B) { SetWord(B, NodeAt(B, u"FileVersion"), 0xFFF0); },
     {{"CompanyName", "QXV"}, {"FileVersion", "2.2.3.16"}, {"Comments", std::nullopt}}},
    {"KeyWithoutItsNul",
     [](auto& B) { SetWord(B, NodeAt(B, u"FileVersion"), 6 + 22); },
     {{"CompanyName", "QXV"}, {"FileVersion", std::nullopt}, {"Comments", std::nullopt}}},
    {"TextLengthPastItsEntry",
     [](auto& B) { SetWord(B, NodeAt(B, u"FileVersion") + 2, 0x7FFF); },
     {{"FileVersion", "2.2.3.16"}, {"Comments", "FREEWARE"}}},
    {"TextWithoutItsNul",
     [](auto& B) {
         const std::size_t At = NodeAt(B, u"FileVersion");
         // The entry is 50 bytes long: 6 of header, 24 of key, 2 of padding and 18 of text, so the
         // low byte of its length is enough. Its last word, at 48, is the text's NUL, and
         // replacing it makes the text run to the end of the entry.
         SetWord(B, At + std::to_integer<std::size_t>(B[At]) - 2, u'Z');
     },
     {{"FileVersion", "2.2.3.16Z"}, {"ProductName", "Zivevide 2"}}},
    {"FixedPartLongerThanTheBlock",
     [](auto& B) { SetWord(B, 2, 0xFFFF); },
     {{"CompanyName", std::nullopt}, {"Comments", std::nullopt}}},
    {"TableLengthZero",
     [](auto& B) { SetWord(B, NodeAt(B, u"080904E4"), 0); },
     {{"CompanyName", std::nullopt}, {"Comments", std::nullopt}}},
    {"RootLongerThanTheBuffer",
     [](auto& B) { SetWord(B, 0, 0xFFFF); },
     {{"CompanyName", std::nullopt}, {"Comments", std::nullopt}}}, // no room for text left
};

void PrintTo(const TMalformed& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class MalformedBlock : public testing::TestWithParam<TMalformed> {};

TEST_P(MalformedBlock, FindsOnlyWhatIsWellFormed) {
    std::vector<std::byte> Block = FileBytes(Fixture("zivevide_llvm_rc.block"));
    GetParam().Break(Block);
    // The room for text matters here: without it every text query would fail, and the cases that
    // still expect a text could not be told from the others.
    std::vector<std::byte> Buffer(VersionInfoBufferSize(Block.size()));
    std::copy(Block.begin(), Block.end(), Buffer.begin());
    TFileVersionResources Resources{TestLocale()};
    for (const auto& [Name, Text] : GetParam().Expected)
        EXPECT_EQ(TextOf(Resources, Buffer, Uk + Name), Text) << Name;
    EXPECT_EQ(Ask(Resources, Buffer, "\\", false).has_value(), GetParam().FixedPart);
}

INSTANTIATE_TEST_SUITE_P(All, MalformedBlock, testing::ValuesIn(MalformedBlocks),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace

namespace {

// The build refuses a description it cannot read, naming the line.
TEST(VersionDescription, MistakesNameTheirLine) {
    // Each pair is a description and the start of the message it must cause. Comments and blank
    // lines count, so the third line is reported as 3, and 65536 is one more than a 16-bit version
    // number can hold.
    const std::pair<const char*, const char*> Cases[] = {
        {"FILEVERSION 2.2.3\n", "line 1: "},
        {"# comment\n\nFILEVERSION 2.2.3.65536\n", "line 3: "},
        {"VALUE CompanyName = QXV\n", "line 1: VALUE outside a BLOCK"},
        {"BLOCK 080904E4\nVALUE CompanyName QXV\n", "line 2: "},
        {"BLOCK 080904E4\nVALUE Comments = \xC3\n", "line 2: "}, // cut UTF-8, refused when written
        {"TRANSLATION 0x0809\n", "line 1: "},
        {"FILEOS 4 5\n", "line 1: "},
        {"ICON zivevide.svg\n", "line 1: unknown statement"},
    };
    for (const auto& [Text, Message] : Cases) {
        try {
            // Parsing and writing share one try block because some mistakes, such as the cut
            // UTF-8, come to light only when the block is written.
            WriteVersionBlock(ParseVersionDescription(Text));
            ADD_FAILURE() << "accepted: " << Text;
        } catch (const std::invalid_argument& Error) {
            // Only the start is compared, so the rest of the wording may change. An exception of
            // another type is not caught here and fails the test.
            EXPECT_TRUE(std::string(Error.what()).starts_with(Message)) << Text << " gave " << Error.what();
        }
    }
}

} // namespace
