// The fast store against the plain scans of ReferenceStore, on generated stores full of odd lines:
// duplicate and case-twin titles, padded headers, control characters and wide brackets around headers,
// keys hidden in headers, blank lines inside sections; then through random writes and erases.
#include "tests/store/ReferenceStore.h"
#include "tests/store/StoreTestSupport.h"
#include "text/LocaleText.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <random>

namespace {

using namespace StoreTest;

const std::vector<std::string> kTitles = {
    "Home list", "home LIST", "Work", "work", "W\xC3\x84rme", "w\xC3\xA4rme", "", "Group=1", "a b",
};
const std::vector<std::string> kHeaderForms = {
    "[%]", "[%]", "[%]", " [%]", "[ % ]", "\x01[%]", "[%]\x01", "\xEF\xBC\xBB%\xEF\xBC\xBD", "[%]\t",
};
const std::vector<std::string> kBodyLines = {
    "Data=eggs,milk", "Group=Home",    "Group=home", "Group=Work", " Data = \"brown bread\",milk ",
    "data=x",         "OldGroup=Home", "Group=",     "",           "   ",
    ";note",          "no equals",     "Group=*",    "Group=NIL",  "Data=Hello world again",
};

std::string Pick(std::mt19937& Rng, const std::vector<std::string>& From) {
    return From[Rng() % From.size()];
}

std::string MakeHeader(std::mt19937& Rng) {
    std::string Form = Pick(Rng, kHeaderForms), Title = Pick(Rng, kTitles);
    return Form.replace(Form.find('%'), 1, Title);
}

TLineList GenerateLines(std::mt19937& Rng) {
    TLineList Lines;
    for (unsigned I = 0, N = Rng() % 3; I < N; ++I)
        Lines.push_back(Pick(Rng, kBodyLines));
    for (unsigned S = 0, Count = 5 + Rng() % 25; S < Count; ++S) {
        Lines.push_back(MakeHeader(Rng));
        for (unsigned I = 0, N = Rng() % 5; I < N; ++I)
            Lines.push_back(Pick(Rng, kBodyLines));
    }
    return Lines;
}

void ExpectSameAnswers(const TIniFile32& Fast, const ReferenceStore& Ref, const std::string& Where) {
    SCOPED_TRACE(Where);
    ASSERT_EQ(Fast.Lines().ToList(), Ref.Lines);
    EXPECT_EQ(Fast.SectionCount(), Ref.SectionCount());
    TLineList Got;
    Fast.ReadSections(&Got);
    EXPECT_EQ(Got, Ref.ReadSections());
    for (const char* Key : {"Group", "Data", "G"}) {
        Fast.ReadKeyValues(Key, &Got);
        EXPECT_EQ(Got, Ref.ReadKeyValues(Key)) << Key;
        Fast.ReadDistinctKeyValues(Key, &Got);
        EXPECT_EQ(Got, Ref.ReadDistinctKeyValues(Key)) << Key;
    }
    std::vector<std::string> Names = kTitles;
    Names.push_back("missing");
    Names.push_back("WORK");
    for (const auto& Name : Names) {
        EXPECT_EQ(Fast.IndexOfSection(Name), Ref.IndexOfSection(Name)) << Name;
        EXPECT_EQ(Fast.ReadString(Name, "Group", "NIL"), Ref.ReadString(Name, "Group", "NIL")) << Name;
        Fast.ReadSectionValues(Name, &Got);
        EXPECT_EQ(Got, Ref.ReadSectionValues(Name)) << Name;
    }
    for (const char* Value : {"Home", "home", "*", "NIL", "o", ""}) {
        for (int Mode = 0; Mode < 4; ++Mode) {
            Fast.ReadSectionsByValue("Group", Value, Mode & 1, Mode & 2, &Got);
            EXPECT_EQ(Got, Ref.ReadSectionsByValue("Group", Value, Mode & 1, Mode & 2)) << Value << Mode;
        }
    }
    for (const char* Phrase : {"world", "WORK", "milk", "", "a"}) {
        for (int Mode = 0; Mode < 4; ++Mode) {
            Fast.Search(Phrase, Mode & 1, Mode & 2, &Got);
            EXPECT_EQ(Got, Ref.Search(Phrase, Mode & 1, Mode & 2)) << Phrase << Mode;
        }
    }
}

// A generated store large enough that its keys are made on several threads, written to s.ini in Dir.
ReferenceStore LargeStoreIn(const TTempFolder& Dir, unsigned Seed) {
    std::mt19937 Rng(Seed);
    ReferenceStore Ref;
    while (Ref.Lines.size() < 14000) {
        TLineList More = GenerateLines(Rng);
        Ref.Lines.insert(Ref.Lines.end(), More.begin(), More.end());
    }
    WriteBytes(Dir.File("s.ini"), CrLf(Ref.Lines));
    return Ref;
}

// A store large enough that its keys are made on several threads gives the same answers.
TEST(StoreAgainstReference, LargeGeneratedStore) {
    TTempFolder Dir;
    ReferenceStore Ref = LargeStoreIn(Dir, 11);
    TIniFile32 Fast(Dir.File("s.ini"), "", StoreTest::Files(), StoreTest::Locale());
    ExpectSameAnswers(Fast, Ref, "large store");
}

// The window takes a store opened on a thread of its own, with that thread's locale object: the store
// then serves the taking thread alone, and its answers and writes are the same.
TEST(StoreAgainstReference, StoreOpenedOnAnotherThreadServesTheOneThatTakesIt) {
    TTempFolder Dir;
    ReferenceStore Ref = LargeStoreIn(Dir, 13);
    const Platform::TLocale OpeningLocale;
    auto Opening = std::async(std::launch::async, [&] {
        return std::make_unique<TIniFile32>(Dir.File("s.ini"), "", StoreTest::Files(), OpeningLocale);
    });
    const std::unique_ptr<TIniFile32> Store = Opening.get();
    ExpectSameAnswers(*Store, Ref, "opened on another thread");
    Store->WriteString("Taken", "Data", "here");
    Ref.WriteString("Taken", "Data", "here");
    ExpectSameAnswers(*Store, Ref, "written after the taking");
}

TEST(StoreAgainstReference, GeneratedStoresAndRandomChanges) {
    std::mt19937 Rng(7);
    for (int Round = 0; Round < 12; ++Round) {
        TTempFolder Dir;
        ReferenceStore Ref;
        Ref.Lines = GenerateLines(Rng);
        WriteBytes(Dir.File("s.ini"), CrLf(Ref.Lines));
        TIniFile32 Fast(Dir.File("s.ini"), "", StoreTest::Files(), StoreTest::Locale());
        ExpectSameAnswers(Fast, Ref, "loaded, round " + std::to_string(Round));
        for (int Step = 0; Step < 30; ++Step) {
            std::string Title = Rng() % 4 ? Pick(Rng, kTitles) : "New " + std::to_string(Rng() % 5);
            switch (Rng() % 4) {
            case 0:
                Fast.EraseSection(Title);
                Ref.EraseSection(Title);
                break;
            case 1: // a key line that is itself a header
                Fast.WriteString(Title, "[k", "v]");
                Ref.WriteString(Title, "[k", "v]");
                break;
            default: {
                std::string Key = Pick(Rng, {"Data", "Group", "Other", ""});
                std::string Value = Pick(Rng, {"Home", "x,y", "", "*"});
                Fast.WriteString(Title, Key, Value);
                Ref.WriteString(Title, Key, Value);
            }
            }
            ASSERT_EQ(Fast.Lines().ToList(), Ref.Lines) << "round " << Round << " step " << Step;
            if (Step % 10 == 9) ExpectSameAnswers(Fast, Ref, "step " + std::to_string(Step));
        }
    }
}

} // namespace
