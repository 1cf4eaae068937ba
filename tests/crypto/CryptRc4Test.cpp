// RC4: standard key schedule and key stream, the key size rules, the state carried between calls
// (permutation kept, indices restarted), Rewind, wiping, and the Base64 text layer.
#include "crypto/CryptRc4.h"

#include "crypto/CryptSha1.h"
#include "tests/crypto/CryptTestSupport.h"

#include <algorithm>
#include <new>
#include <random>

namespace {

// The value both permutation accessors show while a cipher holds no key: before the first
// InitWithKey, after Wipe and after a refused key. It can't be mistaken for keyed state, because a
// real permutation holds each byte value once, not 0xFF in all 256 places.
const std::array<std::uint8_t, 256> AllFF = [] {
    std::array<std::uint8_t, 256> Bytes;
    Bytes.fill(0xFF);
    return Bytes;
}();

// Runs one EncryptBuffer call into a new buffer of the input's size. The call also advances the
// cipher's working permutation, so the order and sizes of calls to this helper matter, and some
// tests call it only for that effect.
std::vector<std::byte> Encrypt(TCryptRc4& Cipher, std::span<const std::byte> Input) {
    std::vector<std::byte> Output(Input.size());
    Cipher.EncryptBuffer(Input, Output);
    return Output;
}

// All three fields are hex text, so a string of 64 '0' characters is 32 zero bytes. XOR with zeros
// leaves the key stream itself, which is how the key stream vectors fit the same form as the text
// ones.
struct TStreamCase {
    std::string Key;
    std::string Plain;
    std::string Cipher;
    friend void PrintTo(const TStreamCase& Case, std::ostream* Out) { *Out << "key " << Case.Key; }
};

class Rc4KnownAnswer : public testing::TestWithParam<TStreamCase> {};

// RFC 6229, section 2: key streams (zero plain text) at offsets 0 to 31 for the 40-bit key
// 0x0102030405 and offsets 0 to 15 for the 40-bit key 0x833222772a, the 128-bit key 0x0102...10 and the
// 256-bit key 0x0102...20. Then the three classic vectors ("Key"/"Plaintext", "Wiki"/"pedia",
// "Secret"/"Attack at dawn") published with the cipher's description.
INSTANTIATE_TEST_SUITE_P(
    Published, Rc4KnownAnswer,
    testing::Values(TStreamCase{"0102030405", std::string(64, '0'),
                                "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919"},
                    TStreamCase{"833222772a", std::string(32, '0'), "80ad97bdc973df8a2e879e92a497efda"},
                    TStreamCase{"0102030405060708090a0b0c0d0e0f10", std::string(32, '0'),
                                "9ac7cc9a609d1ef7b2932899cde41b97"},
                    TStreamCase{"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20",
                                std::string(32, '0'), "eaa6bd25880bf93d3f5d1e4ca2611d91"},
                    TStreamCase{Hex("Key"), Hex("Plaintext"), "bbf316e8d940af0ad3"},
                    TStreamCase{Hex("Wiki"), Hex("pedia"), "1021bf0420"},
                    TStreamCase{Hex("Secret"), Hex("Attack at dawn"), "4543cb48deea40ac797757fb1333"}));

// The size passed to InitWithKey is in bits: the 5-byte key 0102030405 gives 40.
TEST_P(Rc4KnownAnswer, EnciphersAndDeciphers) {
    const auto Key = FromHex(GetParam().Key);
    const auto Plain = FromHex(GetParam().Plain);
    TCryptRc4 Cipher(nullptr);
    Cipher.InitWithKey(Key, static_cast<std::uint32_t>(Key.size() * 8));
    const auto Enciphered = Encrypt(Cipher, Plain);
    EXPECT_EQ(Hex(Enciphered), GetParam().Cipher);

    // Deciphered by a second object keyed alike, and by the same object after Rewind, in place.
    TCryptRc4 Other(nullptr);
    Other.InitWithKey(Key, static_cast<std::uint32_t>(Key.size() * 8));
    auto Data = Enciphered;
    // Input and output are the same area here, so the cipher must read each byte before
    // overwriting it.
    Other.DecryptBuffer(Data, Data);
    EXPECT_EQ(Hex(Data), GetParam().Plain);
    // Enciphering has already changed the working permutation. Without the rewind, the next call
    // would use a different key stream and not give the plain text back.
    Cipher.Rewind();
    Data = Enciphered;
    Cipher.DecryptBuffer(Data, Data);
    EXPECT_EQ(Hex(Data), GetParam().Plain);
}

// The setters are called with values that differ from the class's own, and the queries must still
// give the class's answers. The largest key, 2048 bits, is 256 bytes, one for each entry of the
// permutation.
TEST(Rc4, PassesItsSelfTestAndAnswersItsClassQueries) {
    EXPECT_TRUE(TCryptRc4::RunSelfTest());
    TCryptRc4 Cipher(nullptr);
    Cipher.SetId(1);
    Cipher.SetAlgorithm("DES");
    Cipher.SetMaxKeySize(64);
    EXPECT_EQ(Cipher.Id(), 19);
    EXPECT_EQ(Cipher.Algorithm(), "RC4");
    EXPECT_EQ(Cipher.MaxKeySize(), 2048);
    EXPECT_EQ(TCryptRc4::Class().ClassMaxKeySize(), 2048);
}

// One key size in bits and whether InitWithKey should take it. Refused sizes include 2052, a
// multiple of 4 that is just too large, and 2, which is below the limit but not a multiple of 4.
struct TKeySizeCase {
    std::uint32_t Bits;
    bool Accepted;
    friend void PrintTo(const TKeySizeCase& Case, std::ostream* Out) { *Out << Case.Bits << " bits"; }
};

class Rc4KeySize : public testing::TestWithParam<TKeySizeCase> {};

// Sizes are refused when 0, not a multiple of 4, above 2048 bits, or 4 bits (no whole key byte).
INSTANTIATE_TEST_SUITE_P(Sizes, Rc4KeySize,
                         testing::Values(TKeySizeCase{0, false}, TKeySizeCase{2, false},
                                         TKeySizeCase{4, false}, TKeySizeCase{7, false},
                                         TKeySizeCase{2049, false}, TKeySizeCase{2052, false},
                                         TKeySizeCase{0xFFFFFFFC, false}, TKeySizeCase{8, true},
                                         TKeySizeCase{12, true}, TKeySizeCase{160, true},
                                         TKeySizeCase{2048, true}));

TEST_P(Rc4KeySize, IsCheckedAndARefusalLeavesTheCipherWiped) {
    // 300 bytes cover the largest accepted size (256 bytes) and also the 257 bytes that 2052 bits
    // would touch, so that case is refused for its size and not because the key data runs out.
    const std::vector<std::byte> Key(300, std::byte{0x5A});
    TCryptRc4 Cipher(nullptr);
    Cipher.InitWithKey(Key, 40); // keyed before, so that a refusal must also drop the old key
    if (GetParam().Accepted) {
        Cipher.InitWithKey(Key, GetParam().Bits);
        EXPECT_TRUE(Cipher.Initialized());
        // Right after keying, the working permutation equals the kept copy; they part only once
        // data is processed.
        EXPECT_EQ(Cipher.Permutation(), Cipher.KeyedPermutation());
    } else {
        ExpectFailure<ECryptCipher>([&] { Cipher.InitWithKey(Key, GetParam().Bits); }, "Invalid key size");
        EXPECT_FALSE(Cipher.Initialized());
        EXPECT_EQ(Cipher.Permutation(), AllFF);
        EXPECT_EQ(Cipher.KeyedPermutation(), AllFF);
    }
}

// 40 bits is a valid size but needs 5 bytes, and only 4 are given. The failure has the same
// message as a bad size.
TEST(Rc4, RefusesAKeyShorterThanItsSize) {
    const std::array<std::byte, 4> Key{};
    TCryptRc4 Cipher(nullptr);
    ExpectFailure<ECryptCipher>([&] { Cipher.InitWithKey(Key, 40); }, "Invalid key size");
    EXPECT_FALSE(Cipher.Initialized());
}

TEST(Rc4, UsesOnlyTheWholeBytesOfAKey) {
    // A 12-bit key is its first byte repeated; the vector is ignored.
    const std::array<std::byte, 2> Key{std::byte{0xAB}, std::byte{0xCD}};
    const std::array<std::byte, 3> Vector{std::byte{1}, std::byte{2}, std::byte{3}};
    TCryptRc4 Twelve(nullptr), Eight(nullptr);
    // 12 / 8 is 1 in whole numbers, so only 0xAB enters the key schedule, and the remaining 4
    // bits, which would come from 0xCD, have no effect.
    Twelve.InitWithKey(Key, 12, Vector);
    Eight.InitWithKey(std::span(Key).first(1), 8);
    EXPECT_EQ(Twelve.KeyedPermutation(), Eight.KeyedPermutation());
}

// Ten bytes in one call and the same ten in two calls of five agree only on the first five. The
// second call starts its indices again over a permutation the first has already stirred, so it
// doesn't continue with 3dc027ccc3. Callers must therefore decipher in the same pieces as they
// enciphered.
TEST(Rc4, RestartsItsIndicesButKeepsThePermutationBetweenCalls) {
    const auto Key = FromHex("0102030405");
    const std::vector<std::byte> Plain(10, std::byte{0});
    TCryptRc4 Whole(nullptr), Halves(nullptr);
    Whole.InitWithKey(Key, 40);
    Halves.InitWithKey(Key, 40);
    const auto One = Encrypt(Whole, Plain);
    const auto First = Encrypt(Halves, std::span(Plain).first(5));
    const auto Second = Encrypt(Halves, std::span(Plain).last(5));
    EXPECT_EQ(Hex(One), "b2396305f03dc027ccc3");
    EXPECT_EQ(Hex(First), "b2396305f0");
    EXPECT_NE(Hex(Second), "3dc027ccc3");
    EXPECT_NE(Hex(Second), Hex(First)); // not a restart from the keyed permutation either

    // Calls of the same sizes in the same order on an object keyed alike undo it.
    TCryptRc4 Reader(nullptr);
    Reader.InitWithKey(Key, 40);
    // The plain text was all zeros, so success shows as five zero bytes. Reading Second before
    // First would fail, since each call depends on the permutation left by the one before.
    EXPECT_EQ(Hex(Encrypt(Reader, First)), "0000000000");
    EXPECT_EQ(Hex(Encrypt(Reader, Second)), "0000000000");
}

TEST(Rc4, RewindGoesBackToTheKeyedState) {
    const auto Key = FromHex("0102030405");
    const std::vector<std::byte> Plain(5, std::byte{0x42});
    TCryptRc4 Cipher(nullptr);
    Cipher.InitWithKey(Key, 40);
    const auto First = Encrypt(Cipher, Plain);
    // Makes sure the call really moved the permutation; otherwise the equality after Rewind would
    // prove nothing.
    EXPECT_NE(Cipher.Permutation(), Cipher.KeyedPermutation());
    Cipher.Rewind();
    EXPECT_TRUE(Cipher.Initialized());
    EXPECT_EQ(Cipher.Permutation(), Cipher.KeyedPermutation());
    EXPECT_EQ(Encrypt(Cipher, Plain), First);
}

TEST(Rc4, AnEmptyCallChangesNothing) {
    TCryptRc4 Cipher(nullptr);
    Cipher.InitWithKey(FromHex("0102030405"), 40);
    // Moves the working permutation away from its keyed state first, so that an empty call which
    // wrongly went back to that state would be noticed.
    Encrypt(Cipher, FromHex("00000000"));
    const auto Before = Cipher.Permutation();
    Cipher.EncryptBuffer({}, {});
    EXPECT_EQ(Cipher.Permutation(), Before);
}

TEST(Rc4, RefusesToWorkUnlessKeyed) {
    const std::array<std::byte, 4> Input{};
    std::array<std::byte, 4> Output{std::byte{9}, std::byte{9}, std::byte{9}, std::byte{9}};
    TCryptRc4 Cipher(nullptr);
    EXPECT_EQ(Cipher.Permutation(), AllFF);
    EXPECT_EQ(Cipher.KeyedPermutation(), AllFF);
    ExpectFailure<ECryptCipher>([&] { Cipher.EncryptBuffer(Input, Output); }, "Cipher not initialized");
    ExpectFailure<ECryptCipher>([&] { Cipher.DecryptBuffer(Input, Output); }, "Cipher not initialized");
    // Even a call with no data is refused, so the check for a key comes before any shortcut for
    // empty input.
    ExpectFailure<ECryptCipher>([&] { Cipher.EncryptBuffer({}, {}); }, "Cipher not initialized");
    ExpectFailure<ECryptCipher>([&] { Cipher.EncryptText("abc"); }, "Cipher not initialized");
    // The guard value 9 is still in every byte: a refused call writes nothing to the output.
    EXPECT_EQ(Hex(Output), "09090909");

    Cipher.InitWithKey(FromHex("0102030405"), 40);
    Cipher.EncryptBuffer(Input, Output);
    Cipher.Wipe();
    EXPECT_FALSE(Cipher.Initialized());
    EXPECT_EQ(Cipher.Permutation(), AllFF);
    EXPECT_EQ(Cipher.KeyedPermutation(), AllFF);
    ExpectFailure<ECryptCipher>([&] { Cipher.DecryptBuffer(Input, Output); }, "Cipher not initialized");
}

TEST(Rc4, DestroyingAKeyedCipherWipesIt) {
    // Building the cipher in a local array lets the test end the object's life while the memory it
    // stood in remains in scope.
    alignas(TCryptRc4) unsigned char Storage[sizeof(TCryptRc4)];
    auto* Cipher = new (Storage) TCryptRc4(nullptr);
    Cipher->InitWithKey(FromHex("0102030405"), 40);
    // Both addresses are taken before the destructor runs, as the accessors can't be called on a
    // destroyed object.
    const auto* Working = Cipher->Permutation().data();
    const auto* Keyed = Cipher->KeyedPermutation().data();
    Cipher->~TCryptRc4();
    EXPECT_EQ(std::count(Working, Working + 256, 0xFF), 256);
    EXPECT_EQ(std::count(Keyed, Keyed + 256, 0xFF), 256);
}

TEST(Rc4, PassphraseKeyIsTheSha1DigestOfItsBytes) {
    // The empty passphrase is valid because SHA-1 gives 20 bytes even for no input. The last one
    // is built with an explicit length of 6 to keep its NUL, so a version that stopped at the NUL
    // would hash only "p" and give another key.
    for (const std::string& Passphrase :
         std::vector<std::string>{"", "password", std::string("p\0ss \xE9", 6)}) {
        std::array<std::byte, 20> Digest{};
        TCryptSha1 Hash(nullptr);
        Hash.BeginDigest();
        Hash.AddText(Passphrase);
        Hash.EndDigest(Digest);
        TCryptRc4 ByKey(nullptr), ByPassphrase(nullptr);
        // 160 bits is the whole 20-byte digest, which is below the cipher's largest key, so
        // nothing is cut off.
        ByKey.InitWithKey(Digest, 160);
        ByPassphrase.InitWithPassphrase(Passphrase, TCryptSha1::Class());
        EXPECT_TRUE(ByPassphrase.Initialized());
        EXPECT_EQ(ByPassphrase.KeyedPermutation(), ByKey.KeyedPermutation());
        EXPECT_EQ(ByPassphrase.EncryptText("Attack at dawn"), ByKey.EncryptText("Attack at dawn"));
        EXPECT_TRUE(ByPassphrase.Components().empty()); // the hash it made is gone
    }
}

TEST(Rc4, TextRoundTripsRandomBytesIncludingZeros) {
    std::mt19937 Random(1996);
    // The lengths give every remainder modulo 3, and so each kind of Base64 ending, and lie on
    // both sides of 256, where an index into the permutation wraps round.
    for (std::size_t Length : {0u, 1u, 2u, 3u, 4u, 5u, 19u, 20u, 21u, 64u, 255u, 256u, 257u, 1000u, 5000u}) {
        std::string Plain(Length, '\0');
        for (char& C : Plain)
            C = static_cast<char>(Random() % 3 == 0 ? 0 : Random());
        TCryptRc4 Writer(nullptr);
        Writer.InitWithPassphrase("correct horse", TCryptSha1::Class());
        const std::string Text = Writer.EncryptText(Plain);
        Writer.Wipe();
        // Three bytes become four characters, with the last group filled up: 5 bytes give (5 + 2)
        // / 3 * 4 = 8 characters.
        EXPECT_EQ(Text.size(), (Length + 2) / 3 * 4);
        EXPECT_EQ(Text.find_first_of("\r\n"), std::string::npos);

        TCryptRc4 Reader(nullptr);
        Reader.InitWithPassphrase("correct horse", TCryptSha1::Class());
        // The text is a whole number of four-character groups, so the added line break is an
        // incomplete group that the decoder ignores. The reader is keyed afresh and deciphers in
        // one call, as the writer enciphered.
        EXPECT_EQ(Reader.DecryptText(Text + "\r\n"), Plain) << "length " << Length;
    }
}

TEST(Rc4, TextOfNothingIsNothing) {
    TCryptRc4 Cipher(nullptr);
    Cipher.InitWithPassphrase("key", TCryptSha1::Class());
    const auto Keyed = Cipher.KeyedPermutation();
    EXPECT_EQ(Cipher.EncryptText(""), "");
    // Fewer than four characters decode to no bytes, so deciphering gets empty input and returns
    // an empty string without failing.
    for (const char* Short : {"", "T", "TW", "TWF"})
        EXPECT_EQ(Cipher.DecryptText(Short), "");
    // None of these calls processed a byte, so the working permutation is still exactly as keyed.
    EXPECT_EQ(Cipher.Permutation(), Keyed);
}

} // namespace
