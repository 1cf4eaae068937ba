// Base64: the standard encoder, the lenient decoder's rules, and the buffer operations' bounds.
#include "crypto/CryptBase64.h"

#include "tests/crypto/Base64Model.h"
#include "tests/crypto/CryptTestSupport.h"

#include <random>
#include <stdexcept>

namespace {

struct TCodecCase {
    std::string Plain;
    std::string Encoded;
    friend void PrintTo(const TCodecCase& Case, std::ostream* Out) { *Out << '"' << Case.Encoded << '"'; }
};

class Base64KnownAnswer : public testing::TestWithParam<TCodecCase> {};

TEST_P(Base64KnownAnswer, EncodesAndDecodes) {
    EXPECT_EQ(EncodeBase64Text(GetParam().Plain), GetParam().Encoded);
    EXPECT_EQ(DecodeBase64Text(GetParam().Encoded), GetParam().Plain);
}

// RFC 4648, section 10, and the "Man" examples; the last rows run through the eight-character loop of
// the encoder and the two-group loop of the decoder, ending with each kind of remainder.
INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64KnownAnswer,
                         testing::Values(TCodecCase{"", ""}, TCodecCase{"M", "TQ=="},
                                         TCodecCase{"Ma", "TWE="}, TCodecCase{"Man", "TWFu"},
                                         TCodecCase{"f", "Zg=="}, TCodecCase{"fo", "Zm8="},
                                         TCodecCase{"foo", "Zm9v"}, TCodecCase{"foob", "Zm9vYg=="},
                                         TCodecCase{"fooba", "Zm9vYmE="}, TCodecCase{"foobar", "Zm9vYmFy"},
                                         TCodecCase{"foobarfoobarfoobar", "Zm9vYmFyZm9vYmFyZm9vYmFy"},
                                         TCodecCase{"foobarfoobarfoob", "Zm9vYmFyZm9vYmFyZm9vYg=="},
                                         TCodecCase{"foobarfoobarfooba", "Zm9vYmFyZm9vYmFyZm9vYmE="}));

TEST(Base64, EncodesEveryAlphabetCharacterInPlace) {
    // These 48 bytes hold the six-bit values 0, 1, ..., 63 in order.
    const auto Bytes = FromHex(
        "00108310518720928b30d38f41149351559761969b71d79f8218a39259a7a29aabb2dbafc31cb3d35db7e39ebbf3dfbf");
    const std::string Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string Plain(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
    EXPECT_EQ(EncodeBase64Text(Plain), Alphabet);
    EXPECT_EQ(DecodeBase64Text(Alphabet), Plain);
}

struct TDecodeCase {
    std::string Text;
    std::string Plain;
    friend void PrintTo(const TDecodeCase& Case, std::ostream* Out) { *Out << "hex " << Hex(Case.Text); }
};

class Base64LenientDecode : public testing::TestWithParam<TDecodeCase> {};

TEST_P(Base64LenientDecode, FollowsTheSlotRules) {
    EXPECT_EQ(Hex(DecodeBase64Text(GetParam().Text)), Hex(GetParam().Plain));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Base64LenientDecode,
    testing::Values(
        // A fill group does not end the data.
        TDecodeCase{"TQ==TWFu", "MMan"},
        // Characters after the last whole group are ignored; fewer than four give nothing.
        TDecodeCase{"TWFuI", "Man"}, TDecodeCase{"TW", ""}, TDecodeCase{"TWF", ""},
        // A fill marker in slot 2 ends the group after one byte; in slots 0 and 1 it counts as 255.
        TDecodeCase{"TW=u", "M"}, TDecodeCase{"T===", "O"}, TDecodeCase{"====", "\xFF"},
        // A character outside the alphabet keeps the slot's value from the group before.
        TDecodeCase{"TWFuT Fu", "ManMan"}, TDecodeCase{"TWFu\r\nTWFu", std::string("Man\x4D\x64\xD6", 6)},
        // ... and zero in the first group.
        TDecodeCase{" WFu", std::string("\x01\x61\x6E", 3)},
        // The same after a run of well-formed groups: the kept values come from the group just before.
        TDecodeCase{"TWFuTWFu WFuTWFuTWFu", "ManManManManMan"},
        TDecodeCase{"TWFuTWFuAAAAT FuTWFu", std::string("ManMan\0\0\0L\x01nMan", 15)},
        TDecodeCase{"TWFuTWFuTWFuTWFuTWFu-WFu", "ManManManManManMan"}));

TEST(Base64, DecoderMatchesTheRulesOnRandomText) {
    // Mostly alphabet characters, so that long well-formed runs occur, with now and then a fill
    // character, a line break, a space, a NUL or a byte above 127.
    const std::string Common = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string Rare = std::string("= \r\n-_\x80\xFF", 8) + '\0';
    std::mt19937 Random(4648);
    for (int Round = 0; Round < 5000; ++Round) {
        const std::size_t Length = Random() % 120;
        const unsigned RareOdds = 2 + Random() % 60;
        std::string Text;
        for (std::size_t K = 0; K < Length; ++K)
            Text +=
                Random() % RareOdds == 0 ? Rare[Random() % Rare.size()] : Common[Random() % Common.size()];
        ASSERT_EQ(Hex(DecodeBase64Text(Text)), Hex(ModelDecodeBase64(Text))) << "text: " << Text;
    }
}

TEST(Base64, RoundTripsRandomBytesOfEveryLength) {
    std::mt19937 Random(6229);
    for (std::size_t Length = 0; Length < 200; ++Length) {
        std::string Plain(Length, '\0');
        for (char& C : Plain)
            C = static_cast<char>(Random() % 4 == 0 ? 0 : Random());
        const std::string Encoded = EncodeBase64Text(Plain);
        ASSERT_EQ(Encoded.size(), (Length + 2) / 3 * 4);
        ASSERT_EQ(
            Encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
        ASSERT_EQ(DecodeBase64Text(Encoded), Plain);
    }
}

TEST(Base64, BufferOperationsStayInsideTheirAreas) {
    // Exactly sized areas with guard bytes behind them: nothing past the reported count is touched.
    const std::string Plain = "any carnal pleasure, any carnal pleasure";
    std::vector<char> Text(Base64EncodedSize(Plain.size()) + 4, '#');
    const std::size_t Chars = EncodeBase64Buffer(AsBytes(Plain), std::span(Text).first(Text.size() - 4));
    EXPECT_EQ(Chars, Base64EncodedSize(Plain.size()));
    EXPECT_EQ(std::string(Text.end() - 4, Text.end()), "####");

    const std::string_view Encoded(Text.data(), Chars);
    std::vector<std::byte> Bytes(Base64DecodedCapacity(Encoded.size()) + 4, std::byte{0x23});
    const std::size_t Written = DecodeBase64Buffer(Encoded, std::span(Bytes).first(Bytes.size() - 4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Bytes.data()), Written), Plain);
    EXPECT_EQ(Hex(std::span(Bytes).last(4)), "23232323");

    std::array<std::byte, 3> Small{std::byte{7}, std::byte{7}, std::byte{7}};
    EXPECT_EQ(DecodeBase64Buffer("TWF", Small), 0u);
    EXPECT_EQ(Hex(Small), "070707");
}

TEST(Base64, RefusesAnOutputAreaTooSmall) {
    std::array<char, 7> Text{};
    EXPECT_THROW(EncodeBase64Buffer(AsBytes("abcd"), Text), std::length_error);
    std::array<std::byte, 5> Bytes{};
    EXPECT_THROW(DecodeBase64Buffer("TWFuTWFu", Bytes), std::length_error);
}

} // namespace
