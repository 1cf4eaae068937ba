// The three-way merge of a store file, jotling by jotling, on small stores that show each rule; and the
// store meeting a file another program changed since it last read or wrote it.
#include "store/StoreMerge.h"
#include "tests/fakes/FakeFiles.h"
#include "tests/store/StoreTestSupport.h"
#include "text/LocaleText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

namespace {

using namespace StoreTest;
using namespace std::string_literals;

TLineList Split(const std::string& Text) {
    TLineList Lines;
    std::stringstream In(Text);
    for (std::string Line; std::getline(In, Line);)
        Lines.push_back(Line);
    return Lines;
}

std::vector<std::string_view> View(const TLineList& Lines) {
    return {Lines.begin(), Lines.end()};
}

// A merge's lines, one per line, and its counts.
struct TMerged {
    std::string Text;
    int Conflicts, DeletedOfOurs, OursCount;
};

// With OursKeysKnown, ours' headers come as the store's index gives them: each with its title, and the
// exact ones ("[" + title + "]") with their key hashes.
TMerged MergeTexts(const std::string& Base, const std::string& Ours, const std::string& Theirs,
                   bool OursKeysKnown = false) {
    const TLineList B = Split(Base), O = Split(Ours);
    std::vector<std::size_t> HeaderLines;
    TLineList Titles;
    for (std::size_t I = 0; I < O.size(); ++I)
        if (TIniFile32::IsSectionHeader(O[I])) {
            HeaderLines.push_back(I);
            Titles.push_back(TIniFile32::SectionNameOfHeader(O[I]));
        }
    const StoreMerge::TOurHeaders Headers{
        HeaderLines.size(), [&](std::size_t I, std::string_view& Title, std::uint64_t& Key, bool& Known) {
            Title = Titles[I];
            Known = O[HeaderLines[I]] == "[" + Titles[I] + "]";
            if (Known) Key = StoreTest::Locale().TextKeyHashIgnoreCase(O[HeaderLines[I]]);
            return HeaderLines[I];
        }};
    const StoreMerge::TResult R =
        StoreMerge::Merge(StoreMerge::BaseOf(View(B)), View(O), StoreMerge::LinesOf(Theirs),
                          [](std::size_t Count, const std::function<std::string_view(std::size_t)>& Title,
                             const std::function<void(std::size_t, std::size_t)>& Hashed) {
                              StoreTest::Locale().TextKeyHashesIgnoreCase(Count, Title, Hashed);
                          },
                          OursKeysKnown ? &Headers : nullptr);
    TMerged M{{}, R.Conflicts, R.DeletedOfOurs, R.OursCount};
    for (std::string_view L : R.Lines)
        M.Text.append(L).append("\n");
    return M;
}

// The title of the conflict jotling of Title whose content is Content (lines ending in "\n").
std::string Conflict(const std::string& Title, const std::string& Content) {
    return StoreMerge::ConflictTitle(Title, StoreMerge::HashBytes(Content));
}

TEST(StoreMerge, JotlingByJotling) {
    const std::string A1 = "[A]\nData=1\n", B2 = "\n[B]\nData=2\n";
    struct TCase {
        const char* Name;
        std::string Base, Ours, Theirs, Merged;
        int Conflicts;
    } const Cases[] = {
        {"nothing changed", A1, A1, A1, A1, 0},
        {"changed here only", A1 + B2, "[A]\nData=9\n" + B2, A1 + B2, "[A]\nData=9\n" + B2, 0},
        {"changed there only", A1 + B2, A1 + B2, A1 + "\n[B]\nData=8\n", A1 + "\n[B]\nData=8\n", 0},
        {"the same change on both sides", A1, "[A]\nData=5\n", "[A]\nData=5\n", "[A]\nData=5\n", 0},
        {"different changes on both sides", A1, "[A]\nData=2\n", "[A]\nData=3\n",
         "[A]\nData=2\n\n[" + Conflict("A", "Data=3\n") + "]\nData=3\n", 1},
        {"added here", A1, A1 + B2, A1, A1 + B2, 0},
        {"added there, in its place", A1 + B2, A1 + B2, A1 + "\n[N]\nData=n\n" + B2, A1 + "\n[N]\nData=n\n" + B2, 0},
        {"added on both sides, the same", A1, A1 + B2, A1 + B2, A1 + B2, 0},
        {"added on both sides, different", A1, A1 + B2, A1 + "\n[B]\nData=3\n",
         A1 + "\n[B]\nData=2\n\n[" + Conflict("B", "Data=3\n") + "]\nData=3\n", 1},
        // The blank line before the header that went stays, as an erase leaves it.
        {"deleted here, unchanged there", A1 + B2, A1, A1 + B2, A1 + "\n", 0},
        {"deleted there, unchanged here", A1 + B2, A1 + B2, A1, A1, 0},
        {"deleted here, changed there", A1 + B2, A1, A1 + "\n[B]\nData=7\n", A1 + "\n[B]\nData=7\n", 0},
        {"deleted there, changed here", A1 + B2, A1 + "\n[B]\nData=7\n", A1, A1 + "\n[B]\nData=7\n", 0},
        {"empty base", "", A1, "[B]\nData=2\n", "[B]\nData=2\n\n" + A1, 0},
        {"titles differing in case are one jotling", A1, A1, "[a]\nData=2\n", "[a]\nData=2\n", 0},
        {"a title twice: each occurrence its own", "[A]\nData=1\n[A]\nData=2\n", "[A]\nData=1\n[A]\nData=9\n",
         "[A]\nData=8\n[A]\nData=2\n", "[A]\nData=8\n[A]\nData=9\n", 0},
        {"a conflict on a conflict title", "[A (conflict 1)]\nData=1\n", "[A (conflict 1)]\nData=2\n",
         "[A (conflict 1)]\nData=3\n",
         "[A (conflict 1)]\nData=2\n\n[" + Conflict("A (conflict 1)", "Data=3\n") + "]\nData=3\n", 1},
        {"lines before the first header are theirs", "; mine\n" + A1, "; mine\n" + A1 + B2, "; theirs\n" + A1,
         "; theirs\n" + A1 + B2, 0},
        {"the blank line before a header changes nothing", A1 + B2, "[A]\nData=1\n[B]\nData=2\n",
         A1 + "\n[B]\nData=3\n", A1 + "\n[B]\nData=3\n", 0},
        {"their file's lines end at CR LF, CR or LF; a NUL ends it", A1, A1,
         "[A]\r\nData=1\r[B]\nData=2\n\0[C]\nData=3\n"s, "[A]\nData=1\n[B]\nData=2\n", 0},
    };
    // Ours read line by line, and ours given by the headers an index holds.
    for (const bool Indexed : {false, true})
        for (const TCase& C : Cases) {
            const TMerged R = MergeTexts(C.Base, C.Ours, C.Theirs, Indexed);
            EXPECT_EQ(R.Text, C.Merged) << C.Name << (Indexed ? " (indexed)" : "");
            EXPECT_EQ(R.Conflicts, C.Conflicts) << C.Name << (Indexed ? " (indexed)" : "");
        }
}

// Another program that puts the jotlings in another order moves none of them apart: each is merged with
// its own by title (letter case aside), whether a few are out of place or all of them.
TEST(StoreMerge, FileInAnotherOrderMergesByTitle) {
    for (int Count : {10, 300}) {
        auto Jotling = [](int I, const std::string& Data) {
            return "[J" + std::to_string(I) + "]\nData=" + Data + "\n";
        };
        std::string Base, Ours, Theirs, Merged;
        for (int I = 0; I < Count; ++I) {
            Base += Jotling(I, "b");
            Ours += Jotling(I, I == 1 ? "mine" : "b");
        }
        for (int I = Count - 1; I >= 0; --I) {
            std::string Their = Jotling(I, I == 2 ? "theirs" : "b");
            if (I == 3) Their = "[j3]\nData=b\n"; // the same jotling, its title written in small letters
            Theirs += Their;
            Merged += I == 1 ? Jotling(1, "mine") : Their;
        }
        for (bool Known : {false, true}) {
            const TMerged R = MergeTexts(Base, Ours, Theirs, Known);
            EXPECT_EQ(R.Text, Merged) << Count << " jotlings, keys known " << Known;
            EXPECT_EQ(R.Conflicts, 0) << Count << " jotlings, keys known " << Known;
            EXPECT_EQ(R.DeletedOfOurs, 0) << Count << " jotlings, keys known " << Known;
        }
    }
}

// The conflict title comes from the content, never the clock: two machines that resolve the same
// conflict write the same bytes, and a machine that merges the other's resolution changes nothing.
TEST(StoreMerge, ConflictsResolveTheSameEverywhere) {
    const std::string Base = "[A]\nData=1\n", Here = "[A]\nData=2\n", There = "[A]\nData=3\n";
    const std::string First = MergeTexts(Base, Here, There).Text;
    EXPECT_EQ(MergeTexts(Base, Here, There).Text, First);
    // The other machine, which wrote There, receives the resolution and takes it whole.
    EXPECT_EQ(MergeTexts(There, There, First).Text, First);
}

// Bytes hashed in pieces hash as the same bytes whole, wherever the pieces break (a write hashes the
// file piece by piece, a read whole); and the bytes decide: a byte changed, or zeros added, is seen.
TEST(StoreMerge, ByteHashOfPiecesIsTheHashOfTheWhole) {
    std::string Text;
    for (int I = 0; Text.size() < 200; ++I)
        Text += "[Title " + std::to_string(I) + "]\r\nData=x\r\n";
    const std::uint64_t Whole = StoreMerge::HashBytes(Text);
    for (std::size_t Piece : {1u, 3u, 7u, 8u, 9u, 31u, 32u, 33u, 64u, 100u}) {
        StoreMerge::TByteHash Hash;
        for (std::size_t At = 0; At < Text.size(); At += Piece)
            Hash.Add(std::string_view(Text).substr(At, Piece));
        Hash.Add({});
        EXPECT_EQ(Hash.Value(), Whole) << "pieces of " << Piece;
    }
    std::string Changed = Text;
    Changed[150] ^= 1;
    EXPECT_NE(StoreMerge::HashBytes(Changed), Whole);
    EXPECT_NE(StoreMerge::HashBytes(Text + std::string(1, '\0')), Whole);
    EXPECT_NE(StoreMerge::HashBytes(""), StoreMerge::HashBytes(std::string(1, '\0')));
}

// Deleted since the base on one side: counted, so that the store can refuse a mass deletion.
TEST(StoreMerge, CountsWhatTheOtherSideDeleted) {
    std::string Many;
    for (int I = 0; I < 20; ++I)
        Many += "[N" + std::to_string(I) + "]\nData=x\n";
    const TMerged R = MergeTexts(Many, Many, "[N0]\nData=x\n");
    EXPECT_EQ(R.DeletedOfOurs, 19);
    EXPECT_EQ(R.OursCount, 20);
}

class StoreMeetsAChangedFile : public ::testing::Test {
  protected:
    // The user's data folder, where copies of the other side go, is the test's.
    void SetUp() override {
        if (const char* Old = std::getenv("XDG_DATA_HOME")) m_oldData = Old;
        ::setenv("XDG_DATA_HOME", Dir.Path().c_str(), 1);
    }
    void TearDown() override {
        if (m_oldData) ::setenv("XDG_DATA_HOME", m_oldData->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
    }
    std::optional<std::string> m_oldData;
    std::unique_ptr<TIniFile32> Open(const std::string& Text) {
        WriteBytes(Dir.File("s.ini"), Text);
        auto Store = std::make_unique<TIniFile32>(Dir.File("s.ini"), "", StoreTest::Files(), StoreTest::Locale());
        Store->OnMerge = [this](const TIniFile32::TMergeNote& N) { Notes.push_back(N); };
        return Store;
    }
    // Another program replaces the file, as an editor or a sync engine does.
    void Replace(const std::string& Text) { WriteBytes(Dir.File("s.ini"), Text); }
    TTempFolder Dir;
    std::vector<TIniFile32::TMergeNote> Notes;
};

// A write keeps what another program put in the file since the store read it, and what the store
// changed meanwhile; erasing merges first as well.
TEST_F(StoreMeetsAChangedFile, SaveAndEraseMergeFirst) {
    auto S = Open("\r\n[A]\r\nData=1\r\n");
    S->WriteString("B", "Data", "mine");
    Replace("\r\n[A]\r\nData=1\r\n\r\n[C]\r\nData=theirs\r\n");
    S->SaveFile();
    EXPECT_EQ(ReadBytes(Dir.File("s.ini")), "\r\n[A]\r\nData=1\r\n\r\n[C]\r\nData=theirs\r\n\r\n[B]\r\nData=mine\r\n");
    ASSERT_EQ(Notes.size(), 1u);
    EXPECT_TRUE(Notes[0].Merged);
    EXPECT_EQ(S->ReadString("C", "Data", ""), "theirs");

    Replace("\r\n[A]\r\nData=changed there\r\n\r\n[C]\r\nData=theirs\r\n\r\n[B]\r\nData=mine\r\n");
    S->EraseSection("C");
    EXPECT_EQ(ReadBytes(Dir.File("s.ini")), "\r\n[A]\r\nData=changed there\r\n\r\n[B]\r\nData=mine\r\n");
    // Nothing changed since: no reading, no merge.
    S->SaveFile();
    EXPECT_EQ(Notes.size(), 2u);
}

// Of a deletion here and a change elsewhere, the change wins: an erase that finds its jotling changed in
// the file removes nothing; the other jotlings still go.
TEST_F(StoreMeetsAChangedFile, EraseOfAJotlingChangedElsewhereKeepsTheChange) {
    auto S = Open("\r\n[A]\r\nData=1\r\n\r\n[B]\r\nData=2\r\n");
    Replace("\r\n[A]\r\nData=changed there\r\n\r\n[B]\r\nData=2\r\n");
    EXPECT_FALSE(S->EraseSection("a"));
    EXPECT_EQ(S->ReadString("A", "Data", ""), "changed there");
    EXPECT_EQ(ReadBytes(Dir.File("s.ini")), "\r\n[A]\r\nData=changed there\r\n\r\n[B]\r\nData=2\r\n");
    EXPECT_TRUE(S->EraseSection("B"));
    EXPECT_EQ(ReadBytes(Dir.File("s.ini")), "\r\n[A]\r\nData=changed there\r\n\r\n");
    EXPECT_FALSE(S->EraseSection("missing"));
}

// A file of more than a megabyte that another program only wrote again, byte for byte, is no change: the
// hash of what the store wrote in pieces is the hash of the file read whole.
TEST_F(StoreMeetsAChangedFile, LargeFileWrittenAgainUnchangedIsNoChange) {
    std::string Text;
    for (int I = 0; Text.size() < 1200000; ++I)
        Text += "\r\n[T" + std::to_string(I) + "]\r\nData=" + std::string(20, 'x') + "\r\n";
    auto S = Open(Text);
    S->WriteString("New", "Data", "1");
    S->SaveFile();
    Replace(ReadBytes(Dir.File("s.ini")));
    EXPECT_FALSE(S->TakeChangesFromFile());
    EXPECT_TRUE(Notes.empty());
}

// Changes that arrive between writes are merged into the lines without a write; the file is then what
// the store has seen, so the next write merges nothing again and keeps the store's own unsaved lines.
TEST_F(StoreMeetsAChangedFile, ChangesTakenAsTheyArrive) {
    auto S = Open("\r\n[A]\r\nData=1\r\n");
    S->WriteString("B", "Data", "mine");
    EXPECT_FALSE(S->TakeChangesFromFile());
    Replace("\r\n[A]\r\nData=2\r\n");
    EXPECT_TRUE(S->TakeChangesFromFile());
    EXPECT_EQ(S->ReadString("A", "Data", ""), "2");
    EXPECT_EQ(S->ReadString("B", "Data", ""), "mine");
    EXPECT_EQ(ReadBytes(Dir.File("s.ini")), "\r\n[A]\r\nData=2\r\n");
    EXPECT_FALSE(S->TakeChangesFromFile());
    S->SaveFile();
    EXPECT_EQ(ReadBytes(Dir.File("s.ini")), "\r\n[A]\r\nData=2\r\n\r\n[B]\r\nData=mine\r\n");
    EXPECT_EQ(Notes.size(), 1u);
    // A file caught empty is left for a later look.
    Replace("");
    EXPECT_FALSE(S->TakeChangesFromFile());
    EXPECT_EQ(S->ReadString("B", "Data", ""), "mine");
}

// A sync engine's conflict copy beside the store's real file (the store is a link into the synced
// folder) is merged with no base: its own jotlings are added, a jotling both hold differently is kept
// twice, nothing is deleted; then the copy leaves the synced folder for the user's data folder. Other
// files beside it are no copies.
TEST_F(StoreMeetsAChangedFile, SyncEnginesConflictCopiesAreMergedAndMovedOut) {
    std::filesystem::create_directories(Dir.File("sync"));
    WriteBytes(Dir.File("sync/notes.ini"), "\r\n[A]\r\nData=1\r\n\r\n[B]\r\nData=2\r\n");
    std::filesystem::create_symlink(Dir.File("sync/notes.ini"), Dir.File("notes.ini"));
    TIniFile32 S(Dir.File("notes.ini"), "", StoreTest::Files(), StoreTest::Locale());
    S.OnMerge = [this](const TIniFile32::TMergeNote& N) { Notes.push_back(N); };
    const std::string Copy = "notes.sync-conflict-20261217-101500-ABCDEFG.ini";
    WriteBytes(Dir.File("sync/" + Copy), "\r\n[A]\r\nData=other\r\n\r\n[C]\r\nData=3\r\n");
    WriteBytes(Dir.File("sync/notes (conflicted copy of nothing).txt"), "not ours");
    WriteBytes(Dir.File("sync/other.sync-conflict-20261217-101500-ABCDEFG.ini"), "another store's");
    EXPECT_EQ(S.TakeConflictCopies(), 1);
    EXPECT_EQ(ReadBytes(Dir.File("sync/notes.ini")),
              "\r\n[A]\r\nData=1\r\n\r\n[C]\r\nData=3\r\n\r\n[B]\r\nData=2\r\n\r\n[" +
                  StoreMerge::ConflictTitle("A", StoreMerge::HashBytes("Data=other\n")) + "]\r\nData=other\r\n");
    EXPECT_FALSE(std::filesystem::exists(Dir.File("sync/" + Copy)));
    EXPECT_EQ(ReadBytes(Dir.File("zivevide/merged/" + Copy)), "\r\n[A]\r\nData=other\r\n\r\n[C]\r\nData=3\r\n");
    EXPECT_TRUE(std::filesystem::exists(Dir.File("sync/notes (conflicted copy of nothing).txt")));
    ASSERT_EQ(Notes.size(), 1u);
    EXPECT_EQ(Notes[0].ConflictCopies, 1);
    EXPECT_EQ(Notes[0].Conflicts, 1);
    EXPECT_EQ(S.TakeConflictCopies(), 0);
}

// A file found missing or empty is no other side: the store keeps its lines, writes them and says why.
// A merge that would delete most jotlings is not made; the other side's file is kept aside.
TEST_F(StoreMeetsAChangedFile, NoFalseDeletion) {
    std::string Many;
    for (int I = 0; I < 20; ++I)
        Many += "\r\n[N" + std::to_string(I) + "]\r\nData=x\r\n";
    auto S = Open(Many);
    Replace("");
    S->SaveFile();
    EXPECT_EQ(ReadBytes(Dir.File("s.ini")), Many);
    ASSERT_EQ(Notes.size(), 1u);
    EXPECT_FALSE(Notes[0].Merged);
    EXPECT_EQ(Notes[0].KeptOurs, "the store file was found empty");

    Replace("\r\n[N0]\r\nData=x\r\n");
    S->SaveFile();
    EXPECT_EQ(ReadBytes(Dir.File("s.ini")), Many);
    ASSERT_EQ(Notes.size(), 2u);
    EXPECT_EQ(Notes[1].KeptOurs, "a merge with the store file would have deleted 19 of 20 jotlings");
    EXPECT_EQ(ReadBytes(Notes[1].CopyOfTheirs), "\r\n[N0]\r\nData=x\r\n");
}

// Another program writes the file after the look before a write and before the write's new file takes
// its place: what it wrote is what the write displaced, and is merged in and written again. Each case
// plays the change at that moment with the in-memory files.
class StoreWriteMeetsAChange : public ::testing::Test {
  protected:
    StoreWriteMeetsAChange() {
        Files.Files["s.ini"] = "\r\n[A]\r\nData=1\r\n\r\n[B]\r\nData=2\r\n";
        Store = std::make_unique<TIniFile32>("s.ini", "", Files, StoreTest::Locale());
        Store->OnMerge = [this](const TIniFile32::TMergeNote& N) { Notes.push_back(N); };
    }
    // The other program writes Text during the next Count writes.
    void ChangeDuringWrites(int Count, const std::function<std::string(int Write)>& Text) {
        Files.DuringExchange = [this, Count, Text, Write = 0](const std::string& Path) mutable {
            ++Exchanges;
            if (Write >= Count) return;
            Files.Files[Path] = Text(++Write);
            Files.Touch(Path);
        };
    }
    const std::string& File() { return Files.Files["s.ini"]; }
    TFakeFiles Files;
    std::vector<TIniFile32::TMergeNote> Notes;
    int Exchanges = 0;
    std::unique_ptr<TIniFile32> Store;
};

TEST_F(StoreWriteMeetsAChange, ChangeDuringTheWriteIsMergedIn) {
    Store->WriteString("M", "Data", "mine");
    ChangeDuringWrites(1, [](int) { return "\r\n[A]\r\nData=theirs\r\n\r\n[B]\r\nData=2\r\n\r\n[C]\r\nData=3\r\n"; });
    Store->SaveFile();
    EXPECT_EQ(File(), "\r\n[A]\r\nData=theirs\r\n\r\n[B]\r\nData=2\r\n\r\n[C]\r\nData=3\r\n\r\n[M]\r\nData=mine\r\n");
    EXPECT_EQ(Files.Replaces, 2);
    ASSERT_EQ(Notes.size(), 1u);
    EXPECT_TRUE(Notes[0].Merged);
    // The file is what the store has seen: no look and no write merges it again.
    EXPECT_FALSE(Store->TakeChangesFromFile());
    Store->SaveFile();
    EXPECT_EQ(Files.Replaces, 3);
    EXPECT_EQ(Notes.size(), 1u);
}

// An erase that meets a change keeps the change and still erases, also when the other side's file
// still holds the erased jotling unchanged.
TEST_F(StoreWriteMeetsAChange, EraseMeetingAChangeKeepsIt) {
    ChangeDuringWrites(1, [](int) { return "\r\n[A]\r\nData=1\r\n\r\n[B]\r\nData=2\r\n\r\n[C]\r\nData=3\r\n"; });
    Store->EraseSection("B");
    EXPECT_EQ(File(), "\r\n[A]\r\nData=1\r\n\r\n[C]\r\nData=3\r\n");
    EXPECT_EQ(Store->IndexOfSection("B"), -1);
    EXPECT_EQ(Store->ReadString("C", "Data", ""), "3");
    EXPECT_FALSE(Store->TakeChangesFromFile());
}

// A file that changes again during every write does not hold the store in a loop: after three writes
// the store's merge stays in the file, the other side's last version is kept aside, and the user is
// told. Every version merged before is in the file.
TEST_F(StoreWriteMeetsAChange, FileChangingEveryWriteEndsAfterThreeWithBothKept) {
    ChangeDuringWrites(100, [](int Write) {
        const std::string N = std::to_string(Write);
        return "\r\n[A]\r\nData=1\r\n\r\n[B]\r\nData=2\r\n\r\n[C" + N + "]\r\nData=" + N + "\r\n";
    });
    Store->SaveFile();
    EXPECT_EQ(Exchanges, 3);
    for (const char* Merged : {"[C1]", "[C2]", "[A]", "[B]"})
        EXPECT_NE(File().find(Merged), std::string::npos) << Merged;
    EXPECT_EQ(File().find("[C3]"), std::string::npos);
    ASSERT_EQ(Notes.size(), 3u);
    EXPECT_EQ(Notes.back().KeptOurs, "the store file kept changing while it was written");
    EXPECT_EQ(Notes.back().CopyOfTheirs, "data/merged/s.ini.theirs");
    EXPECT_EQ(Files.Files["data/merged/s.ini.theirs"],
              "\r\n[A]\r\nData=1\r\n\r\n[B]\r\nData=2\r\n\r\n[C3]\r\nData=3\r\n");
}

} // namespace
