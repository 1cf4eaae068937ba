// Fuzz target for the store reader: any bytes are read in memory through a fake files service, and
// every answer of the store is compared with the plain scans of the reference store, before and after
// a few changes. A difference or a crash is a finding.
#include "store/CommaText.h"
#include "store/IniFiles32.h"
#include "tests/fakes/FakeFiles.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/store/ReferenceStore.h"
#include "tests/store/StoreTestSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

void Check(bool Same, const char* What) {
    if (!Same) FuzzFail(What);
}

void CompareAnswers(const TIniFile32& Fast, const StoreTest::ReferenceStore& Ref, const TLineList& Names) {
    Check(Fast.Lines().ToList() == Ref.Lines, "lines");
    Check(Fast.SectionCount() == Ref.SectionCount(), "SectionCount");
    TLineList Got;
    Fast.ReadSections(&Got);
    Check(Got == Ref.ReadSections(), "ReadSections");
    Fast.ReadKeyValues("Group", &Got);
    Check(Got == Ref.ReadKeyValues("Group"), "ReadKeyValues");
    Fast.ReadDistinctKeyValues("Group", &Got);
    Check(Got == Ref.ReadDistinctKeyValues("Group"), "ReadDistinctKeyValues");
    for (const std::string& Name : Names) {
        Check(Fast.IndexOfSection(Name) == Ref.IndexOfSection(Name), "IndexOfSection");
        Check(Fast.ReadString(Name, "Data", "No entry") == Ref.ReadString(Name, "Data", "No entry"),
              "ReadString");
        Fast.ReadSectionValues(Name, &Got);
        Check(Got == Ref.ReadSectionValues(Name), "ReadSectionValues");
    }
    for (int Mode = 0; Mode < 4; ++Mode) {
        Fast.ReadSectionsByValue("Group", "Home", Mode & 1, Mode & 2, &Got);
        Check(Got == Ref.ReadSectionsByValue("Group", "Home", Mode & 1, Mode & 2), "ReadSectionsByValue");
        Fast.Search("a", Mode & 1, Mode & 2, &Got);
        Check(Got == Ref.Search("a", Mode & 1, Mode & 2), "Search");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
    TLineList Lines;
    DecodeCommaText(Bytes, &Lines);
    Check(EncodeCommaText(Lines).find('\0') == std::string::npos, "comma text holds a NUL");

    TFakeFiles Files;
    Files.Files["s.ini"] = Bytes;
    StoreTest::ReferenceStore Ref;
    Ref.Lines = StoreTest::ReferenceStore::SplitText(Bytes);
    const bool Encrypted = !Ref.Lines.empty() && Ref.Lines.front().starts_with("enc");
    try {
        TIniFile32 Store("s.ini", "", Files, StoreTest::Locale());
        Check(!Encrypted, "an encrypted file opened without its password");
        TLineList Names = Ref.ReadSections();
        Names.push_back(Bytes.substr(0, 8));
        CompareAnswers(Store, Ref, Names);
        // A few changes named by the input itself, then the same answers again and the same bytes out.
        // (Line breaks in written values are folded by the store, a rule the reference leaves out.)
        auto OneLine = [](std::string S) {
            for (char& C : S)
                if (C == '\r' || C == '\n') C = ' ';
            return S;
        };
        const std::string Title = OneLine(Names.front()), Value = OneLine(Bytes.substr(Bytes.size() / 2, 12));
        Store.WriteString(Title, "Group", Value);
        Ref.WriteString(Title, "Group", Value);
        Store.WriteString(Value, "Data", Title);
        Ref.WriteString(Value, "Data", Title);
        if (!Names.empty()) {
            Store.EraseSection(Names.back());
            Ref.EraseSection(Names.back());
        }
        CompareAnswers(Store, Ref, Names);
        Store.Destroy();
        Check(Files.Files["s.ini"] == StoreTest::CrLf(Ref.Lines), "written bytes");
    } catch (const Exception&) {
        Check(Encrypted, "a plain file refused"); // an "enc" file without its password is refused
    }
    return 0;
}

// Inputs made of the pieces store files are made of.
std::string MakeInput(std::mt19937& Rng) {
    static const std::string Pieces[] = {"[",        "]",    "=",           "\r",  "\n",
                                         "\r\n",     "\n\r", " ",           "\t",  "\"",
                                         ",",        "Data", "Group",       "enc", std::string(1, '\0'),
                                         "\xC3\xA4", "\xFF", "a",           "[x]", "[A]",
                                         "Home",     "\x01", "\xEF\xBC\xBB"};
    std::string Input;
    for (unsigned I = 0, N = Rng() % 40; I < N; ++I)
        Input += Pieces[Rng() % std::size(Pieces)];
    return Input;
}

const TFuzzFixedLoop FuzzFixedLoop = {1216, 2000, MakeInput};
