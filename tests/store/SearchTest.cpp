// The phrase search over titles and the comma text of each section's values.
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace StoreTest;

TEST(Search, PhraseOptionsOverTitlesAndEncodedValues) {
    TTempFolder Dir;
    // The second Greeting is looked up by name and so searched with the first one's values: "work"
    // lists both, though its own group is Home. The header of Padded starts with a blank, so no
    // values are found for it and "world" misses it, while its title still matches.
    WriteBytes(Dir.File("s.ini"), "\r\n[Greeting]\r\nData=\"Hello world\",Second\r\nGroup=Work\r\n"
                                  "\r\n[Again]\r\nData=\"Hello world again\"\r\nGroup=Home\r\n"
                                  "\r\n[world peace]\r\nData=none\r\nGroup=Home\r\n"
                                  "\r\n[Caf\xC3\xA9]\r\nData=CAF\xC3\x89  twice\r\nGroup=Home\r\n"
                                  "\r\n[Greeting]\r\nData=other\r\nGroup=Home\r\n"
                                  " [Padded]\r\nData=world\r\n");
    TIniFile32 Store(Dir.File("s.ini"), "", StoreTest::Files(), StoreTest::Locale());
    // With Unique, "world" needs a blank on each side: only "Hello world again" has both, since a
    // quote follows it in Greeting and nothing precedes it in "world peace". An empty unique
    // phrase becomes two blanks, which only the double blank before "twice" matches.
    struct Case {
        const char* Phrase;
        bool AnyCase, Unique;
        TLineList Titles;
    } Cases[] = {
        {"world", false, false, {"Greeting", "Again", "world peace", "Greeting"}},
        {"World", false, false, {}},
        {"World", true, false, {"Greeting", "Again", "world peace", "Greeting"}},
        {"world", false, true, {"Again"}},
        {"WORLD", true, true, {"Again"}},
        {"peace", false, true, {}},
        {"", false, false, {}},
        {"", false, true, {"Caf\xC3\xA9"}},
        {"caf\xC3\xA9", true, false, {"Caf\xC3\xA9"}},
        {"\xC3\xA9  twice", true, false, {}}, // only A to Z fold: the stored text has the capital
        {"\xC3\x89  TWICE", true, false, {"Caf\xC3\xA9"}},
        {"work", true, false, {"Greeting", "Greeting"}},
        {"Padded", false, false, {"Padded"}},
    };
    for (const auto& C : Cases) {
        // The old entry shows that Search replaces the list, also when nothing is found.
        TLineList Found{"stale"};
        Store.Search(C.Phrase, C.AnyCase, C.Unique, &Found);
        EXPECT_EQ(Found, C.Titles) << '"' << C.Phrase << "\" any case " << C.AnyCase << " unique "
                                   << C.Unique;
    }
}

} // namespace
