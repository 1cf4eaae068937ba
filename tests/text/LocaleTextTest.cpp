#include "text/LocaleText.h"

#include "base/Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

using namespace Platform;

const TLocale& L() {
    static const TLocale Locale;
    return Locale;
}

TEST(LocaleText, CaseIgnoringComparisonAndItsKeys) {
    struct Case {
        const char* A;
        const char* B;
        bool Same;
    } Cases[] = {
        {"[Shopping]", "[shopping]", true},
        {"[\xC3\x84pfel]", "[\xC3\xA4PFEL]", true}, // A and a with diaeresis
        {"[Apfel]", "[\xC3\x84pfel]", false},       // accents count
        {"[a]", " [a]", false},                     // blanks count
        {"[a]", "[ a]", false},
        {"[a]", "[a]\t", false},
        {"Work", "work", true},
        {"\xFF", "\xFE", false}, // bytes that are no UTF-8 stay apart
        {"", "", true},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(L().SameTextIgnoreCase(C.A, C.B), C.Same) << C.A << " | " << C.B;
        EXPECT_EQ(L().TextKeyIgnoreCase(C.A) == L().TextKeyIgnoreCase(C.B), C.Same) << C.A << " | " << C.B;
        if (C.Same) {
            EXPECT_EQ(L().TextKeyHashIgnoreCase(C.A), L().TextKeyHashIgnoreCase(C.B)) << C.A;
        }
    }
    EXPECT_LT(L().CompareTextIgnoreCase("apple", "Banana"), 0);
    EXPECT_GT(L().CompareTextIgnoreCase("banana", "Apple"), 0);
    EXPECT_LT(L().CompareTextIgnoreCase("\xC3\xA4rger", "Zebra"), 0); // locale order, not byte order
}

TEST(LocaleText, SortUniqueKeepsTheFirstOfEqualTexts) {
    std::vector<std::string> Items{"work", "Home", "Work", "home", "\xC3\x84pfel", "Zebra", "work", "apfel"};
    L().SortUniqueIgnoreCase(Items);
    EXPECT_EQ(Items, (std::vector<std::string>{"apfel", "\xC3\x84pfel", "Home", "work", "Zebra"}));
}

TEST(LocaleText, CodePageRoundTripKeepsEveryByte) {
    const std::string Text = "caf\xC3\xA9 \xF0\x9F\x98\x80 bad:\xFF\xC3 end";
    std::u16string Wide = L().AnsiToUtf16(Text);
    EXPECT_EQ(Wide.substr(0, 5), u"caf\u00e9 ");
    EXPECT_EQ(L().Utf16ToAnsi(Wide), Text);
    EXPECT_EQ(L().Utf16ToAnsi(u"x\xD800y"), "x?y");
    EXPECT_EQ(L().CodePageName(), "UTF-8");
}

// A byte that is not valid in the code page is carried as a character no valid text can hold, so two
// texts of different bytes never become one: not a real character that happens to share its code,
// not another bad byte. Case still makes no difference around them.
TEST(LocaleText, CarriedBadBytesMeetNoRealCharacter) {
    const std::string PrivateUse = "A\xEF\x9F\xBF"; // U+F7FF
    const std::string Supplementary = "A\xF3\xB0\x80\x80"; // U+F0000
    const std::string Bad = "A\xFF";
    EXPECT_NE(L().AnsiToUtf16(Bad), L().AnsiToUtf16(PrivateUse));
    EXPECT_EQ(L().Utf16ToAnsi(L().AnsiToUtf16(PrivateUse)), PrivateUse);
    EXPECT_EQ(L().Utf16ToAnsi(L().AnsiToUtf16(Supplementary)), Supplementary);
    EXPECT_EQ(L().Utf16ToAnsi(L().AnsiToUtf16("\xF3\xB0\xFF")), "\xF3\xB0\xFF");
    struct TCase {
        std::string A, B;
        bool Same;
    } const Cases[] = {
        {Bad, PrivateUse, false},          {Bad, "A\xFE", false},
        {Bad, "A", false},                 {Bad, "a\xFF", true},
        {"x\xC3", "x\xC3\xA9", false},     {"\xED\xB3\xBF", "\xFF", false}, // an encoded surrogate is bad bytes too
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(L().SameTextIgnoreCase(C.A, C.B), C.Same) << C.A << " / " << C.B;
        EXPECT_EQ(L().TextKeyHashIgnoreCase(C.A) == L().TextKeyHashIgnoreCase(C.B), C.Same) << C.A;
    }
}

// Many key hashes at once are shared out among threads, each with a collator of its own: every text is
// hashed once, as it is one at a time.
TEST(LocaleText, ManyKeyHashesAtOnceAreTheHashesOneByOne) {
    const char* const Pieces[] = {"[",    "]", "Work", "work",  "\xC3\x84pfel",
                                  "\xFF", " ", "\x01", "note ", "\xEF\xBC\xA1"};
    std::vector<std::string> Texts;
    for (unsigned I = 0; I < 20000; ++I) {
        std::string T;
        for (unsigned J = 0, N = 1 + (I * 7) % 5; J < N; ++J)
            T += Pieces[(I * 31 + J * 17) % 10];
        Texts.push_back(T + std::to_string(I % 997));
    }
    std::vector<std::size_t> Hashes(Texts.size());
    std::vector<std::atomic<int>> Calls(Texts.size());
    L().TextKeyHashesIgnoreCase(
        Texts.size(), [&](std::size_t I) -> std::string_view { return Texts.at(I); },
        [&](std::size_t I, std::size_t Hash) {
            Hashes.at(I) = Hash;
            ++Calls.at(I);
        });
    for (std::size_t I = 0; I < Texts.size(); ++I) {
        ASSERT_EQ(Calls[I], 1) << I;
        ASSERT_EQ(Hashes[I], L().TextKeyHashIgnoreCase(Texts[I])) << I;
    }
}

// A hash taker that throws, on the calling thread's share (the first texts) or on a helper's (the last),
// stops the hashing: its exception reaches the caller after every thread has ended, and the program goes on.
TEST(LocaleText, AnExceptionWhileHashingReachesTheCaller) {
    const std::vector<std::string> Texts(10000, "note");
    for (const std::size_t Failing : {std::size_t{0}, Texts.size() - 1}) {
        std::atomic<std::size_t> Calls = 0;
        try {
            L().TextKeyHashesIgnoreCase(
                Texts.size(), [&](std::size_t I) -> std::string_view { return Texts.at(I); },
                [&](std::size_t I, std::size_t) {
                    ++Calls;
                    if (I == Failing) throw std::runtime_error("hash taker failed at " + std::to_string(I));
                });
            ADD_FAILURE() << "no exception for " << Failing;
        } catch (const std::runtime_error& E) {
            EXPECT_EQ(E.what(), "hash taker failed at " + std::to_string(Failing));
        }
        EXPECT_LE(Calls, Texts.size());
    }
}

// Plain ASCII texts are hashed from a table of their characters, other texts through the collator: a text
// and the same text with a character the comparison passes over (a soft hyphen, which only the collator
// sees) are equal, so their hashes must agree, also where a language joins letters (Slovak "ch",
// Hungarian "cs" and "dzs", Danish "aa") or has letters of its own (Turkish dotless i).
TEST(LocaleText, AsciiTextsHashAsTheCollatorSeesThem) {
    const char* const Locales[] = {"C", "en_US", "sk_SK", "hu_HU", "da_DK", "tr_TR", "es_ES@collation=traditional"};
    const char* const Texts[] = {"[Shopping list]", "chata", "CHATA", "Chata 12", "csak dzsungel", "Aarhus aa",
                                 "Istanbul izmir", "llama calle", "L", "l", "a-b_c!", "\x01[x]\x7f", ""};
    const std::string SoftHyphen = "\xC2\xAD";
    const char* const Saved = std::getenv("LC_ALL");
    const std::string Restore = Saved ? Saved : "";
    for (const char* Name : Locales) {
        ::setenv("LC_ALL", Name, 1);
        const TLocale Locale;
        for (const char* Text : Texts) {
            const std::string Marked = Text + SoftHyphen;
            ASSERT_TRUE(Locale.SameTextIgnoreCase(Text, Marked)) << Name << ": " << Text;
            EXPECT_EQ(Locale.TextKeyHashIgnoreCase(Text), Locale.TextKeyHashIgnoreCase(Marked)) << Name << ": " << Text;
            // Letter case makes no difference either way.
            std::string Upper = Text;
            for (char& C : Upper)
                C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
            if (Locale.SameTextIgnoreCase(Text, Upper)) {
                EXPECT_EQ(Locale.TextKeyHashIgnoreCase(Upper), Locale.TextKeyHashIgnoreCase(Marked))
                    << Name << ": " << Text;
            }
        }
    }
    if (Saved) ::setenv("LC_ALL", Restore.c_str(), 1);
    else ::unsetenv("LC_ALL");
}

// A code page other than UTF-8 converts through ICU; one ICU does not know fails at once with its name,
// instead of every later conversion quietly giving empty text.
TEST(LocaleText, OtherCodePagesAndUnknownOnes) {
    const TLocale Western("windows-1252");
    EXPECT_FALSE(Western.CodePageIsUtf8());
    EXPECT_EQ(Western.AnsiToUtf16("caf\xE9 \x80"), u"caf\u00e9 \u20ac");
    EXPECT_EQ(Western.Utf16ToAnsi(u"caf\u00e9 \u20ac \u4e2d"), "caf\xE9 \x80 ?");
    EXPECT_TRUE(Western.SameTextIgnoreCase("CAF\xC9", "caf\xE9"));
    try {
        TLocale Unknown("no-such-code-page");
        ADD_FAILURE() << "an unknown code page was accepted";
    } catch (const Exception& E) {
        EXPECT_EQ(std::string(E.what()),
                  "No converter for the code page no-such-code-page: U_FILE_ACCESS_ERROR");
    }
}

} // namespace
