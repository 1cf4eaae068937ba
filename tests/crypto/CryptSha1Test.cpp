// SHA-1: standard digests for every way of feeding a message, the Initialized state, and the zeroing
// of the state after a digest and when a started hash is destroyed.
#include "crypto/CryptSha1.h"

#include "tests/crypto/CryptTestSupport.h"

#include <algorithm>
#include <new>

namespace {

// Returns 40 lower-case hex digits, the form the expected digests are written in. Each call uses a
// fresh object and a single AddText, so nothing carries over from an earlier message.
std::string DigestOf(std::string_view Message) {
    TCryptSha1 Hash(nullptr);
    std::array<std::byte, 20> Digest{};
    Hash.BeginDigest();
    Hash.AddText(Message);
    Hash.EndDigest(Digest);
    return Hex(Digest);
}

// Name becomes the last part of the generated test's name, so it must be unique in the suite and
// hold only letters and digits.
struct TDigestCase {
    std::string Name;
    std::string Message;
    std::string Digest;
};

class Sha1KnownAnswer : public testing::TestWithParam<TDigestCase> {
  protected:
    const TDigestCase& Case() const { return GetParam(); }
};

// FIPS 180-1 Appendix A ("abc"), B (the 56-letter message) and C (a million "a"); the empty message;
// and messages of 55, 56 and 64 bytes, the lengths at which the length field just fits into the last
// block, just does not, and a block is exactly full (digests as given by coreutils sha1sum).
INSTANTIATE_TEST_SUITE_P(
    Fips180, Sha1KnownAnswer,
    testing::Values(TDigestCase{"AppendixA", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
                    TDigestCase{"AppendixB", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                                "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
                    TDigestCase{"AppendixC", std::string(1000000, 'a'),
                                "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
                    TDigestCase{"Empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
                    TDigestCase{"Bytes55", std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
                    TDigestCase{"Bytes56", std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
                    TDigestCase{"Bytes64", std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"}),
    [](const testing::TestParamInfo<TDigestCase>& Info) { return Info.param.Name; });

// The whole message goes into one AddText. The million bytes are exactly 15625 blocks of 64, so
// the padding there needs a block of its own.
TEST_P(Sha1KnownAnswer, DigestsInOneCall) {
    EXPECT_EQ(DigestOf(Case().Message), Case().Digest);
}

TEST_P(Sha1KnownAnswer, DigestsInAnySplit) {
    // Thirds, and every split into two parts for the shorter messages.
    const std::string& Message = Case().Message;
    // One entry with two cuts, hence three pieces. For the million bytes the cuts are 333333 and
    // 666666; the first leaves 21 bytes over after 5208 whole blocks, so the next piece must
    // complete a partly filled block.
    std::vector<std::vector<std::size_t>> Splits{{Message.size() / 3, Message.size() * 2 / 3}};
    // Trying each cut costs Size + 1 digests, which is out of reach for the million bytes. Cut 0
    // and Cut == Size are included on purpose: they feed an empty piece first or last.
    if (Message.size() <= 200)
        for (std::size_t Cut = 0; Cut <= Message.size(); ++Cut)
            Splits.push_back({Cut});
    // One object serves all splits, so BeginDigest must also restart cleanly after a finished
    // digest.
    TCryptSha1 Hash(nullptr);
    for (const auto& Cuts : Splits) {
        Hash.BeginDigest();
        std::size_t From = 0;
        for (const std::size_t Cut : Cuts) {
            // Cuts must ascend, since Cut - From is unsigned and would wrap.
            Hash.AddText(std::string_view(Message).substr(From, Cut - From));
            From = Cut;
        }
        Hash.AddText(std::string_view(Message).substr(From));
        std::array<std::byte, 20> Digest{};
        Hash.EndDigest(Digest);
        ASSERT_EQ(Hex(Digest), Case().Digest) << "split at " << testing::PrintToString(Cuts);
    }
}

TEST(Sha1, RefusesToWorkUnlessStarted) {
    TCryptSha1 Hash(nullptr);
    std::array<std::byte, 20> Digest{};
    ExpectFailure<ECryptHash>([&] { Hash.AddText("abc"); }, "Hash not initialized");
    // Empty text is refused too: having nothing to add does not bypass the state check.
    ExpectFailure<ECryptHash>([&] { Hash.AddText(""); }, "Hash not initialized");
    ExpectFailure<ECryptHash>([&] { Hash.EndDigest(Digest); }, "Hash not initialized");
    Hash.BeginDigest();
    Hash.AddText("abc");
    Hash.EndDigest(Digest);
    EXPECT_FALSE(Hash.Initialized());
    ExpectFailure<ECryptHash>([&] { Hash.AddText("more"); }, "Hash not initialized");
    ExpectFailure<ECryptHash>([&] { Hash.EndDigest(Digest); }, "Hash not initialized");
    // The refused calls left the caller's array as the successful EndDigest filled it.
    EXPECT_EQ(Hex(Digest), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Sha1, BeginDigestDropsWhatWasFed) {
    TCryptSha1 Hash(nullptr);
    Hash.BeginDigest();
    // These 72 bytes fill one block and leave 8 in the next, so BeginDigest has to reset the chain
    // value as well as the buffered bytes and the count.
    Hash.AddText("something else entirely, longer than one block of sixty-four bytes......");
    Hash.BeginDigest();
    Hash.AddText("abc");
    std::array<std::byte, 20> Digest{};
    Hash.EndDigest(Digest);
    EXPECT_EQ(Hex(Digest), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Sha1, KeepsTheBlockZeroBeyondItsFillAndZeroesAllAfterADigest) {
    TCryptSha1 Hash(nullptr);
    Hash.BeginDigest();
    Hash.AddText(std::string(70, 'x'));
    // 70 bytes are one full block of 64 plus 6 waiting. The bit count covers all of them: 70 * 8 =
    // 560.
    EXPECT_EQ(Hash.BlockFill(), 6u);
    EXPECT_EQ(Hash.BitCountLow(), 560u);
    EXPECT_TRUE(std::all_of(Hash.Block().begin() + 6, Hash.Block().end(),
                            [](std::byte B) { return B == std::byte{0}; }));

    std::array<std::byte, 20> Digest{};
    Hash.EndDigest(Digest);
    EXPECT_EQ(Hash.BitCountHigh(), 0u);
    EXPECT_EQ(Hash.BitCountLow(), 0u);
    EXPECT_EQ(Hash.BlockFill(), 0u);
    // All zero, not the SHA-1 starting values, which BeginDigest has to set again before the next
    // message.
    EXPECT_EQ(Hash.ChainValue(), (std::array<std::uint32_t, 5>{}));
    EXPECT_EQ(Hash.Block(), (std::array<std::byte, 64>{}));
}

TEST(Sha1, DestroyingAStartedHashZeroesItsState) {
    // Built in storage of our own, so that the bytes can be read after the destructor has run.
    alignas(TCryptSha1) unsigned char Storage[sizeof(TCryptSha1)];
    auto* Hash = new (Storage) TCryptSha1(nullptr);
    Hash->BeginDigest();
    Hash->AddText("secret passphrase");
    // Both pointers are taken while the object lives and must point into it, not into copies, to
    // show what the destructor leaves behind.
    const auto* Chain = reinterpret_cast<const unsigned char*>(Hash->ChainValue().data());
    const auto* Block = reinterpret_cast<const unsigned char*>(Hash->Block().data());
    // The 17 characters are less than a block, so they still wait in the buffer. Without this
    // check, the zero count at the end could pass on a buffer that was never filled.
    ASSERT_NE(std::count(Block, Block + 64, 0), 64);
    Hash->~TCryptSha1();
    EXPECT_EQ(std::count(Chain, Chain + 20, 0), 20);
    EXPECT_EQ(std::count(Block, Block + 64, 0), 64);
}

TEST(Sha1, RefusesADigestAreaTooSmallWithoutLosingState) {
    TCryptSha1 Hash(nullptr);
    Hash.BeginDigest();
    Hash.AddText("abc");
    std::array<std::byte, 19> Small{};
    EXPECT_THROW(Hash.EndDigest(Small), std::length_error);
    // The same hash still gives the right digest, so the size check must come before any padding
    // or zeroing.
    std::array<std::byte, 20> Digest{};
    Hash.EndDigest(Digest);
    EXPECT_EQ(Hex(Digest), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Sha1, AnswersItsClassQueriesAndPassesItsSelfTest) {
    EXPECT_TRUE(TCryptSha1::RunSelfTest());
    TCryptSha1 Hash(nullptr);
    Hash.SetId(7);
    Hash.SetAlgorithm("MD5");
    Hash.SetHashSize(128);
    // The three setters are accepted without an exception but change nothing: the class keeps
    // reporting its own fixed values.
    EXPECT_EQ(Hash.Id(), 2);
    EXPECT_EQ(Hash.Algorithm(), "SHA1");
    EXPECT_EQ(Hash.HashSize(), 160);
}

} // namespace
