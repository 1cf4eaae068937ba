/*
 * Checks locale-aware comparison, duplicate-free sorting and UTF-16 conversion on hand-picked
 * texts. The comparison, its keys and the sort share one notion of equality, in which case is
 * ignored but accents and blanks count.
 */
#include "platform/LocaleText.h"

#include <gtest/gtest.h>

namespace {

using namespace Platform;

TEST(LocaleText, CaseIgnoringComparisonAndItsKeys) {
    struct Case {
        const char* A;
        const char* B;
        bool Same;
    } Cases[] = {
        {"[Shopping]", "[shopping]", true},
        {"[\xC3\x84pfel]", "[\xC3\xA4PFEL]", true},   // A and a with diaeresis
        {"[Apfel]", "[\xC3\x84pfel]", false},         // accents count
        {"[a]", " [a]", false},                       // blanks count
        {"[a]", "[ a]", false},
        {"[a]", "[a]\t", false},
        {"Work", "work", true},
        {"\xFF", "\xFE", false},                      // bytes that are no UTF-8 stay apart
        {"", "", true},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(SameTextIgnoreCase(C.A, C.B), C.Same) << C.A << " | " << C.B;
        EXPECT_EQ(TextKeyIgnoreCase(C.A) == TextKeyIgnoreCase(C.B), C.Same) << C.A << " | " << C.B;
    }
    EXPECT_LT(CompareTextIgnoreCase("apple", "Banana"), 0);
    EXPECT_GT(CompareTextIgnoreCase("banana", "Apple"), 0);
    EXPECT_LT(CompareTextIgnoreCase("\xC3\xA4rger", "Zebra"), 0); // locale order, not byte order
}

TEST(LocaleText, SortUniqueKeepsTheFirstOfEqualTexts) {
    std::vector<std::string> Items{"work", "Home", "Work", "home", "\xC3\x84pfel", "Zebra", "work", "apfel"};
    SortUniqueIgnoreCase(Items);
    // Eight items become five. Each group keeps the spelling that came first, so "work" survives
    // "Work" and "Home" survives "home", while "apfel" and its accented form stay as two texts.
    EXPECT_EQ(Items, (std::vector<std::string>{"apfel", "\xC3\x84pfel", "Home", "work", "Zebra"}));
}

TEST(LocaleText, CodePageRoundTripKeepsEveryByte) {
    const std::string Text = "caf\xC3\xA9 \xF0\x9F\x98\x80 bad:\xFF\xC3 end";
    std::u16string Wide = AnsiToUtf16(Text);
    EXPECT_EQ(Wide.substr(0, 5), u"caf\u00e9 ");
    EXPECT_EQ(Utf16ToAnsi(Wide), Text);
    // An unpaired surrogate has no UTF-8 form and becomes "?", unlike the stray bytes above, which
    // must come back unchanged.
    EXPECT_EQ(Utf16ToAnsi(u"x\xD800y"), "x?y");
    EXPECT_EQ(AnsiCodePageName(), "UTF-8");
}

} // namespace
