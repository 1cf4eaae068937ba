/*
 * Answers store queries by walking a public list of lines from the top each time, so no index can
 * fall out of step with an edit and a test may fill the list directly. The operations on one
 * section find its header with IndexOfSection and then walk to the next header; the filters over
 * all sections build on ReadSections, ReadString and ReadSectionValues. What counts as a header,
 * key or value is asked of TIniFile32's static functions, so comparing the two stores checks
 * lookups and edits, while those line rules need tests of their own.
 */
#include "tests/store/ReferenceStore.h"
#include <algorithm>

#include "store/CommaText.h"
#include "tests/store/StoreTestSupport.h"
#include "text/LocaleText.h"

namespace StoreTest {
namespace {

using Store = TIniFile32;

// Folds only A to Z; the bytes of other UTF-8 letters lie outside that range and stay as they are.
std::string Lower(std::string S) {
    for (char& C : S)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C + 32);
    return S;
}

// An empty part counts as absent, although find would report it at position 0.
bool Occurs(const std::string& Part, const std::string& In) {
    return !Part.empty() && In.find(Part) != std::string::npos;
}

} // namespace

TLineList ReferenceStore::SplitText(std::string_view Text) {
    Text = Text.substr(0, Text.find('\0'));
    TLineList Result;
    std::string Line;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == '\r' || Text[I] == '\n') {
            Result.push_back(Line);
            Line.clear();
            // CR LF is one break but LF CR is two: "[a]\n\rData=x" gives "[a]", "" and "Data=x".
            if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
        } else {
            Line += Text[I];
        }
    }
    if (!Line.empty()) Result.push_back(Line);
    return Result;
}

std::vector<ReferenceStore::TJotling> ReferenceStore::Jotlings() const {
    std::vector<TJotling> Out;
    std::string Blanks; // blank lines met since the last line that was not
    for (const auto& L : Lines) {
        if (Store::IsSectionHeader(L)) {
            Out.push_back({Store::SectionNameOfHeader(L), ""});
            Blanks.clear();
        } else if (!Out.empty()) {
            const bool Blank = std::all_of(L.begin(), L.end(), [](char C) { return static_cast<unsigned char>(C) <= 32; });
            Blanks += L + "\n";
            // Held-back blank lines join the content only once a line with text follows: "a", "",
            // "b", "" gives "a\n\nb\n".
            if (!Blank) {
                Out.back().Content += Blanks;
                Blanks.clear();
            }
        }
    }
    return Out;
}

TLineList ReferenceStore::Preamble() const {
    TLineList Out;
    for (const auto& L : Lines) {
        if (Store::IsSectionHeader(L)) break;
        Out.push_back(L);
    }
    return Out;
}

int ReferenceStore::SectionCount() const {
    int N = 0;
    for (const auto& L : Lines)
        N += Store::IsSectionHeader(L);
    return N;
}

int ReferenceStore::IndexOfSection(std::string_view Section) const {
    std::string Header = "[" + std::string(Section) + "]";
    for (std::size_t I = 0; I < Lines.size(); ++I) {
        // The whole line must equal the bracketed name, so " [Work]" ends a section and is listed,
        // yet is not found here. The first of several twins wins.
        if (StoreTest::Locale().SameTextIgnoreCase(Lines[I], Header)) return static_cast<int>(I);
    }
    return -1;
}

std::string ReferenceStore::ReadString(std::string_view Section, std::string_view Key,
                                       std::string_view Default) const {
    std::string Result(Default);
    int I = IndexOfSection(Section);
    if (Lines.empty() || I < 0) return Result;
    for (std::size_t J = static_cast<std::size_t>(I) + 1; J < Lines.size(); ++J) {
        if (Store::IsSectionHeader(Lines[J])) break;
        if (Store::KeyOfLine(Lines[J]) == Key) {
            std::string V = Store::ValueOfLine(Lines[J], Key);
            // The first line with the key decides: if its value is empty the default stays, even
            // when a later duplicate has a value.
            if (!V.empty()) Result = V;
            break;
        }
    }
    return Result;
}

void ReferenceStore::WriteString(std::string_view Section, std::string_view Key, std::string_view Value) {
    int I = IndexOfSection(Section);
    std::string Line = std::string(Key) + "=" + std::string(Value);
    if (I < 0) {
        Lines.push_back("");
        Lines.push_back("[" + std::string(Section) + "]");
        if (!Key.empty()) Lines.push_back(Line);
        return;
    }
    std::size_t J = static_cast<std::size_t>(I) + 1;
    // Only a zero-length line stops the walk as blank; a line of spaces is passed over.
    while (J < Lines.size() && !Store::IsSectionHeader(Lines[J]) && Store::KeyOfLine(Lines[J]) != Key &&
           !Lines[J].empty())
        ++J;
    if (Key.empty()) return;
    if (J == Lines.size() || Store::IsSectionHeader(Lines[J])) {
        Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(J), Line);
    } else {
        // Takes over whichever came first, the key's old line or an empty one. In "[A]", "",
        // "Group=old" a new Group fills the empty line and the old one stays below it.
        Lines[J] = Line;
    }
}

void ReferenceStore::EraseSection(std::string_view Section) {
    int I = IndexOfSection(Section);
    if (I < 0) return;
    std::size_t J = static_cast<std::size_t>(I) + 1;
    while (J < Lines.size() && !Store::IsSectionHeader(Lines[J]))
        ++J;
    // An empty line above the header belongs to the section before and stays; those below it go.
    Lines.erase(Lines.begin() + I, Lines.begin() + static_cast<std::ptrdiff_t>(J));
}

TLineList ReferenceStore::ReadSections() const {
    TLineList Out;
    for (const auto& L : Lines)
        if (Store::IsSectionHeader(L)) Out.push_back(Store::SectionNameOfHeader(L));
    return Out;
}

TLineList ReferenceStore::ReadKeyValues(std::string_view Key) const {
    TLineList Out;
    for (const auto& L : Lines) {
        std::string V = Store::ValueOfLine(L, Key);
        // Headers and lines before the first header are scanned too, so "[Group=1]" yields "1]"
        // for Group.
        if (!V.empty()) Out.push_back(V);
    }
    return Out;
}

TLineList ReferenceStore::ReadDistinctKeyValues(std::string_view Key) const {
    TLineList Out;
    for (const std::string& V : ReadKeyValues(Key))
        if (std::find(Out.begin(), Out.end(), V) == Out.end()) Out.push_back(V);
    return Out;
}

TLineList ReferenceStore::ReadSectionValues(std::string_view Section) const {
    TLineList Out;
    int I = IndexOfSection(Section);
    if (Lines.empty() || I < 0) return Out;
    for (std::size_t J = static_cast<std::size_t>(I) + 1; J < Lines.size(); ++J) {
        if (Store::IsSectionHeader(Lines[J])) break;
        std::string K = Store::KeyOfLine(Lines[J]);
        // Unlike ReadKeyValues, a key with an empty value still adds an entry.
        if (!K.empty()) Out.push_back(Store::ValueOfLine(Lines[J], K));
    }
    return Out;
}

TLineList ReferenceStore::ReadSectionsByValue(std::string_view Key, std::string_view Value, bool Matching,
                                              bool Exact) const {
    TLineList Out;
    const std::string V(Value);
    for (const auto& Name : ReadSections()) {
        // Reading by name reaches the first twin, so a duplicate title is judged by the first
        // one's value. "NIL" stands for a missing value, and a stored "NIL" looks the same.
        std::string S = ReadString(Name, Key, "NIL");
        bool Contained = Occurs(Lower(V), Lower(S));
        // Independent of the modes below, so a title whose value is "*" is added twice by a
        // matching, exact search for "*".
        if (V == "*" && S != "NIL") Out.push_back(Name);
        if (Matching && Exact && S == V) Out.push_back(Name);
        if (Matching && !Exact && Contained) Out.push_back(Name);
        if (!Matching && Exact && S != V) Out.push_back(Name);
        if (!Matching && !Exact && !Contained) Out.push_back(Name);
    }
    return Out;
}

TLineList ReferenceStore::Search(std::string_view Phrase, bool AnyCase, bool Unique) const {
    TLineList Out;
    // The added blanks demand a blank on both sides, so a word at the very start or end of a title
    // is not found.
    std::string P = Unique ? " " + std::string(Phrase) + " " : std::string(Phrase);
    for (const auto& Name : ReadSections()) {
        std::string Text = EncodeCommaText(ReadSectionValues(Name));
        bool Found = AnyCase ? (Occurs(Lower(P), Lower(Name)) || Occurs(Lower(P), Lower(Text)))
                             : (Occurs(P, Text) || Occurs(P, Name));
        if (Found) Out.push_back(Name);
    }
    return Out;
}

} // namespace StoreTest
