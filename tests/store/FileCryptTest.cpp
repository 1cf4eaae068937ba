// The encrypted store file. The fixture encrypted_secret.ini was made outside this code base from the
// published algorithms (SHA-1 of "secret" as the RC4 key, standard RC4, standard Base64), so it pins the
// exact layout: "enc", the ELF hash of the password, the Base64 cipher text, CR LF.
#include "store/FileCrypt.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace StoreTest;

// What the two WriteString calls of the first test leave in the store, starting with an empty
// line.
const TLineList kLines = {"", "[Shopping list]", "Data=eggs,milk,\"brown bread\"", "Group=Home"};

// ZV_FIXTURES must be set for these tests; there is no default folder here.
std::string Fixture() {
    return std::string(std::getenv("ZV_FIXTURES")) + "/store/encrypted_secret.ini";
}

// The hash is written as eight upper-case digits with leading zeros, so "a" (0x61) gives 00000061.
// The empty password gives empty text, not eight zeros.
TEST(FileCrypt, ElfHashOfThePassword) {
    const std::pair<std::string, std::string> Cases[] = {
        {"", ""},
        {"a", "00000061"},
        {"secret", "079BA8C4"},
        {"Zivevide 2", "0CC9B7F2"},
        {"\xFF\xFE\xFD\xFC\xFB\xFA\xF9\xF8", "0EDCCA78"}, // high bytes count as 0 to 255
    };
    for (const auto& [Text, Hex] : Cases)
        EXPECT_EQ(ElfHashHex(Text), Hex) << Text;
}

// The same password and lines must give the same bytes each time, so opening and closing the store
// unchanged leaves the file as it was.
TEST(FileCrypt, StoreWithPasswordWritesTheKnownFileAndTheSameBytesAgain) {
    TTempFolder Dir;
    const std::string Path = Dir.File("s.ini");
    {
        TIniFile32 Store(Path, "secret", StoreTest::Files(), StoreTest::Locale());
        Store.WriteString("Shopping list", "Data", "eggs,milk,\"brown bread\"");
        Store.WriteString("Shopping list", "Group", "Home");
        Store.Destroy();
    }
    const std::string Written = ReadBytes(Path);
    EXPECT_EQ(Written, ReadBytes(Fixture()));
    {
        TIniFile32 Again(Path, "secret", StoreTest::Files(), StoreTest::Locale());
        EXPECT_EQ(Again.Lines().ToList(), kLines);
        Again.Destroy();
    }
    EXPECT_EQ(ReadBytes(Path), Written);
}

// The passwords differ from "secret" by being empty, by case and by a trailing blank. The refusal
// comes from the constructor and leaves the file untouched.
TEST(FileCrypt, WrongOrEmptyPasswordIsRefused) {
    TTempFolder Dir;
    std::filesystem::copy_file(Fixture(), Dir.File("s.ini"));
    for (const char* Password : {"", "Secret", "secret "}) {
        EXPECT_EQ(MessageOf([&] {
                      TIniFile32 S(Dir.File("s.ini"), Password, StoreTest::Files(), StoreTest::Locale());
                  }),
                  "Incorrect key to decrypt data")
            << Password;
    }
    EXPECT_EQ(ReadBytes(Dir.File("s.ini")), ReadBytes(Fixture()));
    // The marker alone, with no hash after it, is refused in the same way.
    EXPECT_EQ(MessageOf([] { DecryptFileText("enc", "x"); }), "Incorrect key to decrypt data");
}

// An empty store is not encrypted and carries no "enc" marker, so a different password opens it
// too.
TEST(FileCrypt, PasswordWithoutLinesWritesAnEmptyPlainFile) {
    TTempFolder Dir;
    const std::string Path = Dir.File("s.ini");
    TIniFile32(Path, "secret", StoreTest::Files(), StoreTest::Locale()).Destroy();
    EXPECT_EQ(ReadBytes(Path), "");
    TIniFile32 Other(Path, "another", StoreTest::Files(), StoreTest::Locale());
    EXPECT_TRUE(Other.Lines().empty());
}

// As 7 is odd, I * 7 runs through all 256 byte values.
TEST(FileCrypt, RoundTripsEveryByte) {
    std::string Plain;
    for (int I = 0; I < 1000; ++I)
        Plain.push_back(static_cast<char>(I * 7));
    std::string Encrypted = EncryptFileText(Plain, "pw");
    EXPECT_EQ(Encrypted.substr(0, 11), "enc" + ElfHashHex("pw"));
    // 11 is "enc" plus the 8 hash digits. The 1000 bytes make 334 groups of 4 characters, the last
    // one padded, so 1347 in all.
    EXPECT_EQ(Encrypted.size(), 11u + 4 * ((Plain.size() + 2) / 3));
    EXPECT_EQ(Encrypted.find_first_of("\r\n"), std::string::npos);
    // The encrypted text has no line break of its own, but decryption must accept the one that
    // ends the file.
    EXPECT_EQ(DecryptFileText(Encrypted + "\r\n", "pw"), Plain);
}

} // namespace
