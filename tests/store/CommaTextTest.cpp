#include "store/CommaText.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct EncodeCase {
    TLineList Lines;
    std::string Text;
};

// The worked examples of the comma text format.
const EncodeCase kEncodeCases[] = {
    {{}, ""},
    {{""}, "\"\""},
    {{"eggs", "milk"}, "eggs,milk"},
    {{"brown bread", "milk"}, "\"brown bread\",milk"},
    {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
    {{"a,b"}, "\"a,b\""},
    {{"a", "", "b"}, "a,,b"},
    {{"a", ""}, "a,"},
    {{"", "a"}, ",a"},
    {{"", ""}, ","},
    {{"\ttab", "end "}, "\"\ttab\",\"end \""},
    {{"line\rbreak"}, "\"line\rbreak\""},
    {{"caf\xC3\xA9", "\x01"}, "caf\xC3\xA9,\"\x01\""},
};

TEST(CommaText, EncodesWorkedExamples) {
    for (const auto& C : kEncodeCases) EXPECT_EQ(EncodeCommaText(C.Lines), C.Text) << C.Text;
}

struct DecodeCase {
    std::string Text;
    TLineList Lines;
};

// Texts the encoder never makes, decoded by the lenient reader.
const DecodeCase kDecodeCases[] = {
    {"No entry", {"No", "entry"}},
    {"a, b", {"a", "b"}},
    {"a, ", {"a"}},
    {"a,,", {"a", "", ""}},
    {"\"ab\"cd", {"ab", "cd"}},
    {" \"x\" ", {"x"}},
    {"\"abc", {"abc"}},
    {"\"a\"\"", {"a\""}},
    {"   ", {}},
    {"", {}},
    {"\"\"", {""}},
    {"a\tb\r\nc", {"a", "b", "c"}},
    {std::string("a,b\0,c", 6), {"a", "b"}},
    {"\"a\" , b", {"a", "b"}},
};

TEST(CommaText, DecodesLenientTexts) {
    for (const auto& C : kDecodeCases) {
        TLineList Lines{"left over"};
        DecodeCommaText(C.Text, &Lines);
        EXPECT_EQ(Lines, C.Lines) << "text: " << C.Text;
    }
}

// Any list of lines comes back exactly, and its text never starts or ends with a blank or control
// character (the store trims every value it reads).
TEST(CommaText, RoundTripsRandomLineLists) {
    std::mt19937 Rng(20261216);
    const std::string Alphabet = std::string("ab ,\"\t\r\n\x01\x7F\xC3\xA9=[]") + "x";
    for (int Round = 0; Round < 3000; ++Round) {
        TLineList Lines(Rng() % 6);
        for (auto& L : Lines) {
            for (unsigned I = 0, N = Rng() % 7; I < N; ++I) L.push_back(Alphabet[Rng() % Alphabet.size()]);
        }
        std::string Text = EncodeCommaText(Lines);
        if (!Text.empty()) {
            EXPECT_GT(static_cast<unsigned char>(Text.front()), 32u);
            EXPECT_GT(static_cast<unsigned char>(Text.back()), 32u);
        }
        TLineList Back;
        DecodeCommaText(Text, &Back);
        ASSERT_EQ(Back, Lines) << "text: " << Text;
    }
}

} // namespace
