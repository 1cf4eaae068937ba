// The registry object over hives in memory: opening keys, value types and sizes, reading and writing
// bytes, its two errors, and hives it must not write.
#include "registry/Registry.h"

#include "tests/fakes/FakeHiveStore.h"
#include "tests/registry/RegistryTestSupport.h"
#include "tests/support/MessageOf.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace Platform;
using RegistryTest::HexBytes;

// One key with a value of each kind the tests need, among them types the registry object has no
// name for (Multi, None), an empty value and the default value. The second key follows so that a
// value added to the first has to be inserted in the middle of the text.
const std::string kUserHive = "REGEDIT4\n\n"
                              "[HKEY_CURRENT_USER\\Software\\QXV\\Diziravu]\n"
                              "\"String\"=\"abc\"\n"
                              "\"Expand\"=hex(2):25,41,25,00\n"
                              "\"Integer\"=dword:00000010\n"
                              "\"Binary\"=hex:01,02,03,04,05\n"
                              "\"Empty\"=hex:\n"
                              "\"Multi\"=hex(7):61,00,00\n"
                              "\"None\"=hex(0):09\n"
                              "@=hex:ee\n\n"
                              "[HKEY_CURRENT_USER\\Software\\Other]\n";

// Each test gets a fixture object of its own, so stored text, counters and failure switches in
// Hives start afresh. Registry objects built on the same Hives share what is stored there.
class RegistryTest : public testing::Test {
  protected:
    RegistryTest() { Hives.Hives[HKEY_CURRENT_USER] = kUserHive; }
    TFakeHiveStore Hives;
};

// Without an open key, reading is no error: it gives 0 bytes, and the size is -1 as for a missing
// value. Writing is different and throws, as WritingWithoutAnOpenKeyOrAStoreFails shows.
TEST_F(RegistryTest, StartsAtTheUserRootWithNoKeyOpen) {
    TRegistry Reg(Hives);
    EXPECT_EQ(Reg.RootKey(), HKEY_CURRENT_USER);
    EXPECT_EQ(HKEY_CURRENT_USER, 0x80000001u);
    EXPECT_EQ(HKEY_LOCAL_MACHINE, 0x80000002u);
    EXPECT_FALSE(Reg.HasCurrentKey());
    std::array<char, 8> Buffer{};
    EXPECT_EQ(Reg.ReadBinaryData("Binary", Buffer.data(), 8), 0);
    EXPECT_FALSE(Reg.ValueExists("Binary"));
    EXPECT_EQ(Reg.GetDataSize("Binary"), -1);
}

struct TOpenCase {
    const char* Name;
    const char* First; // opened before, or "" for none
    // With a leading backslash the path starts at the root, otherwise at the current key, or at
    // the root if none is open.
    const char* Key;
    bool CanCreate;
    bool Opens;
    const char* Path; // the open key afterwards
};

class RegistryOpenKey : public RegistryTest, public testing::WithParamInterface<TOpenCase> {};

// Opens First if there is one, then Key, and compares the state left behind. A failed open must
// keep the earlier key and its path.
TEST_P(RegistryOpenKey, OpensBelowRootOrCurrentKey) {
    const auto& C = GetParam();
    TRegistry Reg(Hives);
    if (*C.First) {
        ASSERT_TRUE(Reg.OpenKey(C.First, false));
    }
    EXPECT_EQ(Reg.OpenKey(C.Key, C.CanCreate), C.Opens);
    EXPECT_EQ(Reg.CurrentPath(), C.Path);
    // A key is open if this call succeeded or if First had been opened before it.
    EXPECT_EQ(Reg.HasCurrentKey(), C.Opens || *C.First);
    // Only creating a key that did not exist writes the hive.
    const bool Created = C.Opens && C.CanCreate && std::string(C.Name).starts_with("Create");
    // The expected count depends on the case's name: a new case that creates a key must have a
    // name starting with "Create", and no other successful case with CanCreate may.
    EXPECT_EQ(Hives.Saves, Created ? 1 : 0);
}

// MissingKeepsCurrent fails because "Software" is looked up below the current key, as
// Software\QXV\Software. DoubleBackslash is refused although it may create, since a path cannot
// have an empty component. CurrentPath drops leading and trailing backslashes but keeps the
// caller's spelling, as in "SOFTWARE\qxv". ExistingWithCreate opens without a save.
INSTANTIATE_TEST_SUITE_P(
    Keys, RegistryOpenKey,
    testing::Values(
        TOpenCase{"Relative", "", "Software\\QXV\\Diziravu", false, true, "Software\\QXV\\Diziravu"},
        TOpenCase{"Absolute", "", "\\Software\\QXV\\Diziravu", false, true, "Software\\QXV\\Diziravu"},
        TOpenCase{"TrailingBackslash", "", "\\Software\\QXV\\", false, true, "Software\\QXV"},
        TOpenCase{"OtherCase", "", "SOFTWARE\\qxv", false, true, "SOFTWARE\\qxv"},
        TOpenCase{"Parent", "", "Software", false, true, "Software"},
        TOpenCase{"Root", "", "\\", false, true, ""},
        TOpenCase{"BelowCurrent", "Software\\QXV", "Diziravu", false, true, "Software\\QXV\\Diziravu"},
        TOpenCase{"AbsoluteFromCurrent", "Software\\QXV", "\\Software\\Other", false, true,
                  "Software\\Other"},
        TOpenCase{"Missing", "", "Software\\QXV\\Place", false, false, ""},
        TOpenCase{"MissingKeepsCurrent", "Software\\QXV", "Software", false, false, "Software\\QXV"},
        TOpenCase{"DoubleBackslash", "", "Software\\\\QXV", true, false, ""},
        TOpenCase{"CreateMissing", "", "\\Software\\QXV\\Place\\Zivevide 2", true, true,
                  "Software\\QXV\\Place\\Zivevide 2"},
        TOpenCase{"CreateBelowCurrent", "Software\\QXV", "New", true, true, "Software\\QXV\\New"},
        TOpenCase{"ExistingWithCreate", "", "Software\\Other", true, true, "Software\\Other"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The new header reaches the store before any value is written, so a second registry object on the
// same store can open the key.
TEST_F(RegistryTest, CreatedKeyIsStoredAtOnce) {
    TRegistry Reg(Hives);
    ASSERT_TRUE(Reg.OpenKey("Software\\QXV\\Place", true));
    EXPECT_EQ(Hives.Hives[HKEY_CURRENT_USER], kUserHive + "\n[HKEY_CURRENT_USER\\Software\\QXV\\Place]\n");
    TRegistry Other(Hives);
    EXPECT_TRUE(Other.OpenKey("Software\\QXV\\Place", false));
}

struct TTypeCase {
    const char* Name;
    TRegDataType Type;
    // The size in bytes, or -1 if there is no such value; the test derives the expected
    // ValueExists from its sign.
    int Size;
};

class RegistryValueType : public RegistryTest, public testing::WithParamInterface<TTypeCase> {};

TEST_P(RegistryValueType, TypeAndSize) {
    const auto& C = GetParam();
    TRegistry Reg(Hives);
    ASSERT_TRUE(Reg.OpenKey("Software\\QXV\\Diziravu", false));
    EXPECT_EQ(Reg.GetDataType(C.Name), C.Type);
    EXPECT_EQ(Reg.GetDataSize(C.Name), C.Size);
    EXPECT_EQ(Reg.ValueExists(C.Name), C.Size >= 0);
}

// Sizes count stored bytes: "abc" is 4 with its closing NUL, and an Integer is 4. Empty has size 0
// and exists, while Missing has -1 and does not. An rdUnknown type alone does not mean a missing
// value, as Multi and None have it too. The empty name reaches the default value.
INSTANTIATE_TEST_SUITE_P(Values, RegistryValueType,
                         testing::Values(TTypeCase{"String", TRegDataType::rdString, 4},
                                         TTypeCase{"string", TRegDataType::rdString, 4},
                                         TTypeCase{"Expand", TRegDataType::rdExpandString, 4},
                                         TTypeCase{"Integer", TRegDataType::rdInteger, 4},
                                         TTypeCase{"Binary", TRegDataType::rdBinary, 5},
                                         TTypeCase{"Empty", TRegDataType::rdBinary, 0},
                                         TTypeCase{"Multi", TRegDataType::rdUnknown, 3},
                                         TTypeCase{"None", TRegDataType::rdUnknown, 1},
                                         TTypeCase{"", TRegDataType::rdBinary, 1},
                                         TTypeCase{"Missing", TRegDataType::rdUnknown, -1}));

// The result is the number of bytes copied, and a buffer of exactly that size will do. Empty and
// Missing both give 0, so a caller that must tell them apart has to ask ValueExists or
// GetDataSize.
TEST_F(RegistryTest, ReadsBytesIntoABufferLargeEnough) {
    TRegistry Reg(Hives);
    ASSERT_TRUE(Reg.OpenKey("Software\\QXV\\Diziravu", false));
    std::array<char, 8> Buffer;
    Buffer.fill('*');
    EXPECT_EQ(Reg.ReadBinaryData("Binary", Buffer.data(), 8), 5);
    // The asterisks show that the buffer beyond the 5 bytes read is left alone.
    EXPECT_EQ(std::string(Buffer.data(), 8), "\x01\x02\x03\x04\x05***");
    Buffer.fill('*');
    EXPECT_EQ(Reg.ReadBinaryData("Binary", Buffer.data(), 5), 5);
    EXPECT_EQ(Reg.ReadBinaryData("Empty", Buffer.data(), 8), 0);
    EXPECT_EQ(Reg.ReadBinaryData("Missing", Buffer.data(), 8), 0);
    // Types the registry object has no name for are read as bytes.
    EXPECT_EQ(Reg.ReadBinaryData("Multi", Buffer.data(), 8), 3);
    EXPECT_EQ(std::string(Buffer.data(), 3), std::string("a\0\0", 3));
    EXPECT_EQ(Reg.ReadBinaryData("None", Buffer.data(), 8), 1);
    EXPECT_EQ(Reg.ReadBinaryData("", Buffer.data(), 8), 1);
    EXPECT_EQ(Buffer[0], '\xee');
}

// A buffer that is too small gets the same message as a wrong type. Named types other than binary
// are refused even when the buffer has room, and Multi, readable as bytes, still needs space for
// all 3.
TEST_F(RegistryTest, ReadingTheWrongTypeOrTooMuchFails) {
    TRegistry Reg(Hives);
    ASSERT_TRUE(Reg.OpenKey("Software\\QXV\\Diziravu", false));
    std::array<char, 8> Buffer;
    Buffer.fill('*');
    for (const char* Name : {"String", "Expand", "Integer"}) {
        EXPECT_EQ(MessageOf([&] { Reg.ReadBinaryData(Name, Buffer.data(), 8); }),
                  "Invalid data type for '" + std::string(Name) + "'");
    }
    EXPECT_EQ(MessageOf([&] { Reg.ReadBinaryData("Binary", Buffer.data(), 4); }),
              "Invalid data type for 'Binary'");
    EXPECT_THROW(Reg.ReadBinaryData("Multi", Buffer.data(), 2), ERegistryException);
    // No failed read has copied even part of a value, and the key remains open.
    EXPECT_EQ(std::string(Buffer.data(), 8), "********");
    EXPECT_TRUE(Reg.HasCurrentKey());
}

// Writing turns "String" into a binary value at its old place in the text, before "Expand", while
// "New" goes below the key's last value and before the blank line. A length of 0 stores an
// existing, empty value.
TEST_F(RegistryTest, WritesBinaryValuesReplacingAnyType) {
    TRegistry Reg(Hives);
    ASSERT_TRUE(Reg.OpenKey("Software\\QXV\\Diziravu", false));
    Reg.WriteBinaryData("String", "\x10\x20", 2);
    Reg.WriteBinaryData("New", "", 0);
    EXPECT_EQ(Reg.GetDataType("String"), TRegDataType::rdBinary);
    EXPECT_EQ(Reg.GetDataSize("New"), 0);
    // A second object opened after the writes proves that they reached the store and not just the
    // first object's own reading of it.
    TRegistry Later(Hives);
    ASSERT_TRUE(Later.OpenKey("\\Software\\QXV\\Diziravu", false));
    std::array<char, 4> Buffer{};
    EXPECT_EQ(Later.ReadBinaryData("STRING", Buffer.data(), 4), 2);
    EXPECT_EQ(std::string(Buffer.data(), 2), "\x10\x20");
    // One save for each write; opening an existing key adds none.
    EXPECT_EQ(Hives.Saves, 2);
    const std::string& Text = Hives.Hives[HKEY_CURRENT_USER];
    EXPECT_NE(Text.find("\"String\"=hex:10,20\n\"Expand\""), std::string::npos) << Text;
    EXPECT_NE(Text.find("@=hex:ee\n\"New\"=hex:\n\n[HKEY_CURRENT_USER\\Software\\Other]"), std::string::npos)
        << Text;
}

// Three ways to have nowhere to write: no key opened yet, the key closed again, and a store that
// refuses the save. They all end in ERegistryException.
TEST_F(RegistryTest, WritingWithoutAnOpenKeyOrAStoreFails) {
    TRegistry Reg(Hives);
    EXPECT_EQ(MessageOf([&] { Reg.WriteBinaryData("Font", "\x01", 1); }), "Failed to set data for 'Font'");
    ASSERT_TRUE(Reg.OpenKey("Software\\QXV\\Diziravu", true));
    Reg.CloseKey();
    EXPECT_THROW(Reg.WriteBinaryData("Font", "\x01", 1), ERegistryException);

    ASSERT_TRUE(Reg.OpenKey("Software\\QXV\\Diziravu", true));
    Hives.FailSave = true; // the disk fills after the key was opened
    EXPECT_EQ(MessageOf([&] { Reg.WriteBinaryData("Binary", "\x01", 1); }),
              "Failed to set data for 'Binary'");
    EXPECT_EQ(Hives.Hives[HKEY_CURRENT_USER], kUserHive);
    // The open key must also go back to the old value when the save fails: 5 bytes as stored, not
    // the 1 byte that could not be written.
    EXPECT_EQ(Reg.GetDataSize("Binary"), 5);
    EXPECT_EQ(Hives.Saves, 0);
}

TEST_F(RegistryTest, EachRootHasItsOwnHive) {
    TRegistry Reg(Hives);
    ASSERT_TRUE(Reg.OpenKey("Software\\QXV\\Diziravu", false));
    // Changing the root closes the open key, since its path belongs to the other hive.
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(Reg.HasCurrentKey());
    EXPECT_FALSE(Reg.OpenKey("Software\\QXV\\Diziravu", false));
    ASSERT_TRUE(Reg.OpenKey("Software\\QXV\\Diziravu", true));
    Reg.WriteBinaryData("Binary", "\x07", 1);
    // The first key created under a root that had no text also brings the REGEDIT4 header.
    EXPECT_EQ(Hives.Hives[HKEY_LOCAL_MACHINE],
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\QXV\\Diziravu]\n\"Binary\"=hex:07\n");
    EXPECT_EQ(Hives.Hives[HKEY_CURRENT_USER], kUserHive);

    Reg.SetRootKey(0x80000000); // a root without a hive here
    EXPECT_FALSE(Reg.OpenKey("Software", true));
}

// A hive that cannot be written, read or understood opens no key, so nothing reads from it and
// nothing replaces it.
struct TLockedCase {
    const char* Name;
    // Run on the store before a registry object uses it, to set a failure switch or spoil the
    // stored text.
    std::function<void(TFakeHiveStore&)> Lock;
};

class RegistryLockedHive : public RegistryTest, public testing::WithParamInterface<TLockedCase> {};

// Opening has to fail even for a key that exists and is only to be read. With no key open the
// write throws, and the store's text and save count stay as they were.
TEST_P(RegistryLockedHive, OpensNothingAndWritesNothing) {
    GetParam().Lock(Hives);
    // Taken after Lock, because two of the cases change the text themselves.
    const std::string Before = Hives.Hives[HKEY_CURRENT_USER];
    TRegistry Reg(Hives);
    EXPECT_FALSE(Reg.OpenKey("Software\\QXV\\Diziravu", false));
    EXPECT_FALSE(Reg.OpenKey("Software\\QXV\\Diziravu", true));
    EXPECT_FALSE(Reg.OpenKey("Software\\QXV\\New", true));
    EXPECT_FALSE(Reg.HasCurrentKey());
    EXPECT_THROW(Reg.WriteBinaryData("Font", "\x01", 1), ERegistryException);
    EXPECT_EQ(Hives.Saves, 0);
    EXPECT_EQ(Hives.Hives[HKEY_CURRENT_USER], Before);
}

INSTANTIATE_TEST_SUITE_P(
    Hives, RegistryLockedHive,
    testing::Values(TLockedCase{"ReadOnly", [](TFakeHiveStore& H) { H.ReadOnly = true; }},
                    TLockedCase{"Unreadable", [](TFakeHiveStore& H) { H.FailLoad = true; }},
                    TLockedCase{"Unparsable",
                                [](TFakeHiveStore& H) {
                                    // The bad line lands under Software\Other, the last key of the
                                    // text, yet it locks Software\QXV\Diziravu as well: a hive is
                                    // understood as a whole or not at all.
                                    H.Hives[HKEY_CURRENT_USER] = kUserHive + "\"Stray\"=hex:zz\n";
                                }},
                    TLockedCase{"OtherFormat",
                                [](TFakeHiveStore& H) {
                                    // Cuts off the 8 characters of "REGEDIT4", so only the header
                                    // differs from a good hive.
                                    H.Hives[HKEY_CURRENT_USER] =
                                        "Windows Registry Editor Version 5.00\n" + kUserHive.substr(8);
                                }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The hive is read once, when the key opens; the key's reads and writes work on that reading, and each
// write stores the whole hive with its change.
TEST_F(RegistryTest, AnOpenKeyWorksOnTheHiveReadWhenItOpened) {
    TRegistry Reg(Hives);
    ASSERT_TRUE(Reg.OpenKey("Software\\QXV\\Diziravu", false));
    Reg.WriteBinaryData("Font", "\x01", 1);
    Reg.WriteBinaryData("Other", "\x02", 1);
    std::array<char, 8> Buffer{};
    EXPECT_EQ(Reg.ReadBinaryData("Font", Buffer.data(), 8), 1);
    // Checked before Again opens its key, which reads the hive anew. Two writes and a read so far
    // have needed just the load made by OpenKey.
    EXPECT_EQ(Hives.Loads, 1);
    EXPECT_EQ(Hives.Saves, 2);
    TRegistry Again(Hives);
    ASSERT_TRUE(Again.OpenKey("Software\\QXV\\Diziravu", false));
    EXPECT_EQ(Again.ReadBinaryData("Other", Buffer.data(), 8), 1);
    EXPECT_EQ(Buffer[0], '\x02');
}

} // namespace
