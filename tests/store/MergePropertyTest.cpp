// The store meeting its file changed elsewhere, on random edits of both sides from one base: adds,
// changes, deletes, titles twice and in other letter cases, odd header forms, comments. The store holds
// ours in memory, the file is theirs, a Save merges; the jotlings of each side, listed by the reference
// store, then show that nothing either side saved is lost unless the other side deleted it unchanged,
// that nothing is made up, and that both machines end with the same jotlings.
#include "store/StoreMerge.h"
#include "tests/store/ReferenceStore.h"
#include "tests/store/StoreTestSupport.h"
#include "text/LocaleText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>

namespace {

using namespace StoreTest;
using TJotling = ReferenceStore::TJotling;

const std::vector<std::string> kTitles = {"Home", "home", "HOME", "Work", "W\xC3\x84rme", "w\xC3\xA4rme", "a b", "Trip"};
// Header forms another program may write; the store's own writes are "[%]".
const std::vector<std::string> kHeaderForms = {"[%]", "[%]", "[%]", " [%]", "[ % ]", "\x01[%]", "[%]\t"};
const std::vector<std::string> kBodyLines = {"Data=eggs,milk", "Group=Home", "Group=work", "Data=\"a b\",c",
                                             ";note",          "",           "  ",         "no equals"};
const std::vector<std::string> kValues = {"x", "y", "Home", "x,y", ""};

template <class T> const T& Pick(std::mt19937& Rng, const std::vector<T>& From) {
    return From[Rng() % From.size()];
}

std::string Header(std::mt19937& Rng, const std::string& Title) {
    std::string Form = Pick(Rng, kHeaderForms);
    return Form.replace(Form.find('%'), 1, Title);
}

ReferenceStore GenerateBase(std::mt19937& Rng) {
    ReferenceStore Base;
    for (unsigned I = 0, N = Rng() % 3; I < N; ++I)
        Base.Lines.push_back(Rng() % 2 ? ";preamble" : "Key=before");
    for (unsigned J = 0, Count = 5 + Rng() % 8; J < Count; ++J) {
        Base.Lines.push_back("");
        Base.Lines.push_back(Header(Rng, Pick(Rng, kTitles)));
        for (unsigned I = 0, N = Rng() % 4; I < N; ++I)
            Base.Lines.push_back(Pick(Rng, kBodyLines));
    }
    return Base;
}

// Random edits of one side: writes (a change or an addition), a few deletions, jotlings appended under a
// title that may be there already, comments and blank lines put anywhere.
ReferenceStore Edit(std::mt19937& Rng, ReferenceStore Side) {
    int Deletions = 0;
    for (unsigned Step = 0, Steps = Rng() % 7; Step < Steps; ++Step) {
        const std::string Title = Rng() % 5 ? Pick(Rng, kTitles) : "New " + std::to_string(Rng() % 3);
        switch (Rng() % 5) {
        case 0:
            if (Deletions++ < 3) Side.EraseSection(Title);
            break;
        case 1:
            Side.Lines.insert(Side.Lines.end(), {"", Header(Rng, Title), "Data=" + std::to_string(Rng() % 100)});
            break;
        case 2:
        case 3:
            Side.WriteString(Title, Rng() % 2 ? "Data" : "Group", Pick(Rng, kValues) + std::to_string(Rng() % 3));
            break;
        default:
            Side.Lines.insert(Side.Lines.begin() + static_cast<std::ptrdiff_t>(Rng() % (Side.Lines.size() + 1)),
                              Rng() % 2 ? ";c" + std::to_string(Rng() % 9) : "");
        }
    }
    return Side;
}

// The bytes of the store file after a Save of a store that read Base and holds Ours, over a file that
// another program replaced with Theirs since; with Reload, the store takes the change as it arrives
// first, then saves.
std::string MergedBySave(const TTempFolder& Dir, const ReferenceStore& Base, const ReferenceStore& Ours,
                         const ReferenceStore& Theirs, bool Reload = false) {
    const std::string Path = Dir.File("s.ini");
    WriteBytes(Path, CrLf(Base.Lines));
    TIniFile32 Store(Path, "", StoreTest::Files(), StoreTest::Locale());
    std::vector<TIniFile32::TMergeNote> Notes;
    Store.OnMerge = [&Notes](const TIniFile32::TMergeNote& N) { Notes.push_back(N); };
    Store.LoadText(CrLf(Ours.Lines));
    WriteBytes(Dir.File("theirs.ini"), CrLf(Theirs.Lines));
    std::filesystem::rename(Dir.File("theirs.ini"), Path); // a new file, as a sync engine puts it
    if (Reload) {
        EXPECT_EQ(Store.TakeChangesFromFile(), Theirs.Lines != Base.Lines);
        EXPECT_EQ(ReadBytes(Path), CrLf(Theirs.Lines)); // not written yet
    }
    Store.SaveFile();
    const std::string Bytes = ReadBytes(Path);
    for (const TIniFile32::TMergeNote& Note : Notes)
        EXPECT_EQ(Note.KeptOurs, "");
    // The store's lines and index are what it wrote.
    ReferenceStore Written;
    Written.Lines = ReferenceStore::SplitText(Bytes);
    EXPECT_EQ(Store.Lines().ToList(), Written.Lines);
    TLineList Sections;
    Store.ReadSections(&Sections);
    EXPECT_EQ(Sections, Written.ReadSections());
    // Looked up by each title, and by what each header holds between its brackets (" [a ]" by "a ").
    TLineList Names = Sections;
    for (const std::string& Line : Written.Lines) {
        const std::size_t Open = Line.find('['), Close = Line.rfind(']');
        if (TIniFile32::IsSectionHeader(Line)) Names.push_back(Line.substr(Open + 1, Close - Open - 1));
    }
    for (const std::string& Name : Names) {
        EXPECT_EQ(Store.IndexOfSection(Name), Written.IndexOfSection(Name)) << Name;
        EXPECT_EQ(Store.ReadString(Name, "Data", "NIL"), Written.ReadString(Name, "Data", "NIL")) << Name;
    }
    Store.Abandon(); // written already
    return Bytes;
}

std::vector<TJotling> JotlingsOf(const std::string& Bytes) {
    ReferenceStore S;
    S.Lines = ReferenceStore::SplitText(Bytes);
    return S.Jotlings();
}

// What makes a jotling the same one on both sides: its title under the store's comparison, and which
// occurrence of that title it is.
std::string KeyOf(const std::string& Title) {
    return StoreTest::Locale().TextKeyIgnoreCase("[" + Title + "]");
}

std::map<std::string, std::string> ContentById(const std::vector<TJotling>& Jotlings) {
    std::map<std::string, std::string> Out;
    std::map<std::string, int> Seen;
    for (const TJotling& J : Jotlings) {
        const std::string Key = KeyOf(J.Title);
        Out[Key + "#" + std::to_string(Seen[Key]++)] = J.Content;
    }
    return Out;
}

std::string ConflictTitleOf(const TJotling& J) {
    return StoreMerge::ConflictTitle(J.Title, StoreMerge::HashBytes(J.Content));
}

// Every jotling of Side is in Merged (under its title, or a conflict copy of theirs under the conflict
// title) unless it is unchanged since the base and the other side deleted or changed it.
void ExpectKept(const std::vector<TJotling>& Side, bool IsTheirs, const std::vector<TJotling>& Other,
                const std::vector<TJotling>& Base, const std::vector<TJotling>& Merged, const char* Name) {
    const auto BaseById = ContentById(Base), OtherById = ContentById(Other);
    std::map<std::string, int> Seen;
    for (const TJotling& J : Side) {
        const std::string Key = KeyOf(J.Title);
        const std::string Id = Key + "#" + std::to_string(Seen[Key]++);
        const auto B = BaseById.find(Id), O = OtherById.find(Id);
        const bool Unchanged = B != BaseById.end() && B->second == J.Content;
        if (Unchanged && (O == OtherById.end() || O->second != J.Content)) continue;
        const bool Kept = std::any_of(Merged.begin(), Merged.end(), [&](const TJotling& M) {
            return M.Content == J.Content && (KeyOf(M.Title) == Key || (IsTheirs && M.Title == ConflictTitleOf(J)));
        });
        EXPECT_TRUE(Kept) << Name << " jotling [" << J.Title << "] lost: " << J.Content;
    }
}

// Every jotling of Merged comes from ours or theirs, as often at most as both hold it, or is a conflict
// copy of theirs.
void ExpectNothingInvented(const std::vector<TJotling>& Ours, const std::vector<TJotling>& Theirs,
                           const std::vector<TJotling>& Merged) {
    auto Count = [](const std::vector<TJotling>& List, const TJotling& J) {
        return std::count_if(List.begin(), List.end(),
                             [&J](const TJotling& I) { return I.Title == J.Title && I.Content == J.Content; });
    };
    for (const TJotling& M : Merged) {
        const bool Copy = std::any_of(Theirs.begin(), Theirs.end(), [&M](const TJotling& T) {
            return T.Content == M.Content && ConflictTitleOf(T) == M.Title;
        });
        if (Copy) continue;
        EXPECT_LE(Count(Merged, M), Count(Ours, M) + Count(Theirs, M)) << "[" << M.Title << "] " << M.Content;
    }
}

// The jotlings as the same set on every machine: each under its title's key, a conflict copy under the
// title it was copied from.
std::multiset<std::pair<std::string, std::string>> AsSet(const std::vector<TJotling>& Jotlings) {
    std::multiset<std::pair<std::string, std::string>> Set;
    for (const TJotling& J : Jotlings) {
        std::string Title = J.Title;
        const std::size_t Mark = Title.rfind(" (conflict ");
        if (Mark != std::string::npos &&
            StoreMerge::ConflictTitle(Title.substr(0, Mark), StoreMerge::HashBytes(J.Content)) == Title)
            Title.resize(Mark);
        Set.emplace(KeyOf(Title), J.Content);
    }
    return Set;
}

TEST(StoreMergeProperties, RandomEditsOnBothSides) {
    TTempFolder Dir;
    for (unsigned Seed = 1; Seed <= 60 && !::testing::Test::HasFailure(); ++Seed) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        std::mt19937 Rng(Seed);
        const ReferenceStore Base = GenerateBase(Rng);
        const ReferenceStore Ours = Edit(Rng, Base), Theirs = Edit(Rng, Base);
        const std::string Merged = MergedBySave(Dir, Base, Ours, Theirs);
        const auto M = JotlingsOf(Merged), B = Base.Jotlings(), O = Ours.Jotlings(), T = Theirs.Jotlings();

        ExpectKept(O, false, T, B, M, "our");
        ExpectKept(T, true, O, B, M, "their");
        ExpectNothingInvented(O, T, M);
        ReferenceStore Result;
        Result.Lines = ReferenceStore::SplitText(Merged);
        EXPECT_EQ(Result.Preamble(), Theirs.Preamble());

        // The other machine merging the same three from its side keeps the same jotlings.
        EXPECT_EQ(AsSet(JotlingsOf(MergedBySave(Dir, Base, Theirs, Ours))), AsSet(M));
        // The machine that wrote Theirs, on receiving the merge, takes it byte for byte.
        EXPECT_EQ(MergedBySave(Dir, Theirs, Theirs, Result), Merged);
        // Taking the change as it arrives, then saving, writes the same.
        if (Seed % 3 == 0) {
            EXPECT_EQ(MergedBySave(Dir, Base, Ours, Theirs, true), Merged);
        }
    }
}

} // namespace
