// Sections and keys: the line rules, lookups, writes and erases, and the filling operations, on small
// stores that show each rule.
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace StoreTest;

// Changes counts the notifications of every store opened in one test. The stores are locals of the
// test body, so they are gone before the counter and folder their callbacks and saves use.
class Sections : public ::testing::Test {
  protected:
    // Each call overwrites the same s.ini, so a test that opens a second store must not rely on
    // the file of the first.
    std::unique_ptr<TIniFile32> Open(const std::string& Text) {
        WriteBytes(Dir.File("s.ini"), Text);
        auto Store =
            std::make_unique<TIniFile32>(Dir.File("s.ini"), "", StoreTest::Files(), StoreTest::Locale());
        Store->OnChange = [this](TIniFile32*) { ++Changes; };
        return Store;
    }
    // Starts from a list that is not empty, so an operation that appends instead of replacing
    // fails the comparison.
    TLineList Fill(const std::function<void(TLineList*)>& Op) {
        TLineList L{"stale"};
        Op(&L);
        return L;
    }
    TTempFolder Dir;
    int Changes = 0;
};

// Being a header does not stop a line from having a key: "[Data=1]" is both, with key "[Data" and
// value "1]". ValueOfLine accepts the key as the tail of a longer one, so "OldData=x" gives "x"
// for Data, but "x=Data" gives nothing because the match lies after the equals sign.
TEST(LineRules, ClassifyLines) {
    struct Case {
        const char* Line;
        bool Header;
        const char* Key;
        const char* DataValue; // ValueOfLine(line, "Data")
    } Cases[] = {
        {"[Shopping]", true, "", ""},
        {"  [ Shopping ] ", true, "", ""},
        {"[]", true, "", ""},
        {"[", false, "", ""},
        {" \t ", false, "", ""},
        {"", false, "", ""},
        {"Data = eggs ", false, "Data", "eggs"},
        {"Data=", false, "Data", ""},
        {"=Data", false, "", ""},
        {"OldData=x", false, "OldData", "x"},
        {"x=Data", false, "x", ""},
        {";a=b", false, ";a", ""},
        {"[Data=1]", true, "[Data", "1]"},
        {"Data=a=b", false, "Data", "a=b"},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(TIniFile32::IsSectionHeader(C.Line), C.Header) << C.Line;
        EXPECT_EQ(TIniFile32::KeyOfLine(C.Line), C.Key) << C.Line;
        EXPECT_EQ(TIniFile32::ValueOfLine(C.Line, "Data"), C.DataValue) << C.Line;
    }
    EXPECT_EQ(TIniFile32::ValueOfLine("Data=x", ""), "");
    EXPECT_EQ(TIniFile32::SectionNameOfHeader("  [ Shopping ] "), "Shopping");
}

TEST_F(Sections, EmptyStoreAnswersDefaults) {
    auto S = Open("");
    EXPECT_EQ(S->SectionCount(), 0);
    EXPECT_EQ(S->IndexOfSection("a"), -1);
    EXPECT_EQ(S->ReadString("a", "Data", "No entry"), "No entry");
    EXPECT_TRUE(Fill([&](TLineList* L) { S->ReadSections(L); }).empty());
    EXPECT_TRUE(Fill([&](TLineList* L) { S->ReadKeyValues("Group", L); }).empty());
    EXPECT_TRUE(Fill([&](TLineList* L) { S->ReadSectionValues("a", L); }).empty());
    // Even "*", which lists each title that has a value, finds nothing without sections.
    EXPECT_TRUE(Fill([&](TLineList* L) { S->ReadSectionsByValue("Group", "*", true, true, L); }).empty());
}

TEST_F(Sections, LookupIgnoresCaseButNotBlanks) {
    // Indexes are line numbers, not section numbers: the "Data=a" line puts the last header at 5
    // although there are five headers. Title lookup also folds letters beyond A to Z, unlike the
    // phrase search.
    auto S = Open("[Shopping]\r\nData=a\r\n [Shopping]\r\n[ Shopping ]\r\n[\xC3\x84pfel]\r\n[]\r\n");
    EXPECT_EQ(S->IndexOfSection("shopping"), 0);
    EXPECT_EQ(S->IndexOfSection("\xC3\xA4PFEL"), 4);
    EXPECT_EQ(S->IndexOfSection(""), 5);
    EXPECT_EQ(S->SectionCount(), 5);
    EXPECT_EQ(Fill([&](TLineList* L) { S->ReadSections(L); }),
              (TLineList{"Shopping", "Shopping", "Shopping", "\xC3\x84pfel", ""}));

    auto P = Open(" [Shopping]\r\nData=x\r\n[ Shopping ]\r\n");
    EXPECT_EQ(P->IndexOfSection("Shopping"), -1);
    EXPECT_EQ(P->ReadString("Shopping", "Data", "d"), "d");
    // Both padded headers list as "Shopping" but neither is found by that name, so the write adds
    // a third section at the end, after a blank line.
    P->WriteString("Shopping", "Data", "y");
    EXPECT_EQ(P->Lines().ToList(),
              (TLineList{" [Shopping]", "Data=x", "[ Shopping ]", "", "[Shopping]", "Data=y"}));
}

// A title holding a byte that is not valid text and one holding a real character are two jotlings:
// each reads its own data and erasing one leaves the other.
TEST_F(Sections, BadBytesAndRealCharactersAreDifferentTitles) {
    auto S = Open("[A\xFF]\r\nData=bad byte\r\n[A\xEF\x9F\xBF]\r\nData=real character\r\n");
    EXPECT_EQ(S->ReadString("A\xEF\x9F\xBF", "Data", ""), "real character");
    // The letter still folds while the bad byte has to match itself.
    EXPECT_EQ(S->ReadString("a\xFF", "Data", ""), "bad byte");
    S->EraseSection("A\xFF");
    EXPECT_EQ(S->Lines().ToList(), (TLineList{"[A\xEF\x9F\xBF]", "Data=real character"}));
}

// The key "data" is passed over because keys, unlike titles, are compared with case. The blank
// line does not end the reading, as it would end the walk of a write, and "Other" is not found
// because the next header does end it.
TEST_F(Sections, ReadStringTakesFirstExactKeyAndNonEmptyValue) {
    auto S =
        Open("[T]\r\ndata=lower\r\n\r\n Data = eggs \r\nData=second\r\nEmpty=\r\nGroup=One\r\nGroup=Two\r\n"
             "[Next]\r\nOther=1\r\n");
    EXPECT_EQ(S->ReadString("T", "Data", "d"), "eggs");
    EXPECT_EQ(S->ReadString("t", "Group", "d"), "One");
    EXPECT_EQ(S->ReadString("T", "Empty", "d"), "d");
    EXPECT_EQ(S->ReadString("T", "Missing", "d"), "d");
    EXPECT_EQ(S->ReadString("T", "Other", "d"), "d");
    EXPECT_EQ(S->ReadString("Nope", "Data", "d"), "d");
    // The empty value, which ReadString replaces by the default, is listed here as it stands.
    EXPECT_EQ(Fill([&](TLineList* L) { S->ReadSectionValues("T", L); }),
              (TLineList{"lower", "eggs", "second", "", "One", "Two"}));
}

TEST_F(Sections, WriteStringPlacesKeysByTheWalk) {
    auto S = Open("[A]\r\nGroup=1\r\nGroup=2\r\n\r\n[B]\r\nData=x\r\n");
    S->WriteString("a", "Group", "3"); // replaces the first of two
    S->WriteString("A", "Data", "d");  // takes over the blank line before [B]
    S->WriteString("B", "Group", "g"); // appended at the end of the last section
    S->WriteString("C", "", "");       // only makes the section exist
    // The section now exists, so an empty key leaves the lines alone and no second header appears.
    S->WriteString("C", "", "");
    EXPECT_EQ(S->Lines().ToList(),
              (TLineList{"[A]", "Group=3", "Group=2", "Data=d", "[B]", "Data=x", "Group=g", "", "[C]"}));
    auto T = Open("[A]\r\n\r\nGroup=old\r\n[B]\r\n");
    T->WriteString("A", "Group", "new"); // a blank line ends the walk: the old key is not seen
    EXPECT_EQ(T->Lines().ToList(), (TLineList{"[A]", "Group=new", "Group=old", "[B]"}));
    // Writes stay in memory until the store is released, and both stores are still open here.
    EXPECT_EQ(Changes, 0);
}

TEST_F(Sections, EraseSectionKeepsOneBlankBeforeEachHeader) {
    const std::string Three = "\r\n[A]\r\nData=a\r\n\r\n[B]\r\nData=b\r\n\r\n[C]\r\nData=c\r\n";
    auto S = Open(Three);
    // An erase saves and notifies at once, so the file can be read without releasing the store.
    S->EraseSection("b");
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(ReadBytes(Dir.File("s.ini")), "\r\n[A]\r\nData=a\r\n\r\n[C]\r\nData=c\r\n");
    // The blank line above [C] counts as the end of [A] and stays behind as the last line.
    S->EraseSection("C");
    EXPECT_EQ(S->Lines().ToList(), (TLineList{"", "[A]", "Data=a", ""}));
    S->EraseSection("missing");
    // Erasing a title that does not exist neither saves nor notifies: the count is still that of
    // the two real erases.
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(ReadBytes(Dir.File("s.ini")), "\r\n[A]\r\nData=a\r\n\r\n");
}

TEST_F(Sections, ReadKeyValuesMatchesTheKeyAnywhereBeforeTheEquals) {
    // "Group=" adds nothing because empty values are left out, while the second "Home" is kept
    // since this list is not reduced to distinct values.
    auto S = Open("Group=before\r\n\r\n[A]\r\nGroup=Home\r\n[B]\r\nGroup=Work\r\nOldGroup=x\r\n[Group=1]\r\n"
                  "Group=\r\n[C]\r\nGroup=Home\r\n");
    EXPECT_EQ(Fill([&](TLineList* L) { S->ReadKeyValues("Group", L); }),
              (TLineList{"before", "Home", "Work", "x", "1]", "Home"}));
}

TEST_F(Sections, ReadSectionsByValueModes) {
    // H1 is a case twin of h1 and is answered with its "Home", so "Other" never counts. The blank
    // before [pad] keeps its group from being found, which makes it read as "NIL", like the
    // section without a group.
    auto S =
        Open("[h1]\r\nGroup=Home\r\n[h2]\r\nGroup=home\r\n[w]\r\nGroup=Work\r\n[star]\r\nGroup=*\r\n"
             "[nil]\r\nGroup=NIL\r\n[none]\r\nData=x\r\n[H1]\r\nGroup=Other\r\n [pad]\r\nGroup=Home\r\n");
    // For "*", star appears twice, once for having a value and once for being equal to it. Exact
    // comparison keeps case, so "home" finds h2 alone; the inexact one folds it, so "OM" finds h1,
    // h2 and H1.
    struct Case {
        const char* Value;
        bool Matching, Exact;
        TLineList Titles;
    } Cases[] = {
        {"Home", true, true, {"h1", "H1"}},
        {"home", true, true, {"h2"}},
        {"*", true, true, {"h1", "h2", "w", "star", "star", "H1"}},
        {"NIL", true, true, {"nil", "none", "pad"}},
        {"OM", true, false, {"h1", "h2", "H1"}},
        {"", true, false, {}},
        {"Home", false, true, {"h2", "w", "star", "nil", "none", "pad"}},
        {"OM", false, false, {"w", "star", "nil", "none", "pad"}},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(
            Fill([&](TLineList* L) { S->ReadSectionsByValue("Group", C.Value, C.Matching, C.Exact, L); }),
            C.Titles)
            << C.Value << " " << C.Matching << C.Exact;
    }
}

TEST_F(Sections, FillingWithoutAListIsAnAssertion) {
    auto S = Open("[A]\r\nGroup=x\r\n");
    struct Case {
        std::function<void()> Op;
        // The number is part of the expected message, so each operation has to report its own.
        int Line;
    } Cases[] = {
        {[&] { S->ReadSectionsByValue("Group", "x", true, true, nullptr); }, 345},
        {[&] { S->Search("x", false, false, nullptr); }, 390},
        {[&] { S->ReadKeyValues("Group", nullptr); }, 426},
        {[&] { S->ReadSections(nullptr); }, 479},
        {[&] { S->ReadSectionValues("A", nullptr); }, 650},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(MessageOf(C.Op),
                  "Param Strings must be assigned (INIFiles32, line " + std::to_string(C.Line) + ")");
    }
}

} // namespace
