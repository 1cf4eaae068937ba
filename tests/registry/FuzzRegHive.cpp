// Fuzz target for the hive reader: any text is either refused whole or read so that its text comes
// back byte for byte; setting a value in a hive that was read keeps every other value and reads back.
// Its fixed loop changes a few bytes of small hive texts, mostly into the characters the format gives
// meaning to.
#include "registry/RegHive.h"

#include "tests/fuzz/FuzzTarget.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using Platform::TRegHive;
using Platform::TRegValue;

namespace {

const char* const kKeys[] = {"", "K", "Software\\QXV\\Diziravu", "software\\qxv"};
const char* const kNames[] = {"", "Font", "a", "Placement"};

std::vector<std::optional<TRegValue>> Probe(const TRegHive& Hive) {
    std::vector<std::optional<TRegValue>> Values;
    for (const char* Key : kKeys) {
        for (const char* Name : kNames) {
            const TRegValue* V = Hive.FindValue(Key, Name);
            Values.push_back(V ? std::optional<TRegValue>(*V) : std::nullopt);
        }
    }
    return Values;
}

// One of three hive texts (every kind of value, a key repeated in another case, a root's default
// value) with one to four characters inserted, overwritten or cut out.
std::string MakeInput(std::mt19937& Random) {
    static const std::string Seeds[] = {
        "REGEDIT4\r\n\r\n; "
        "comment\r\n[HKEY_CURRENT_USER\\Software\\QXV\\Diziravu]\r\n\"Font\"=hex:80,00,00,\\\r\n"
        "  00,ed\r\n@=\"x \\\"y\\\" "
        "\\\\z\"\r\n\"a\"=dword:0000002a\r\n\r\n[HKEY_LOCAL_MACHINE\\K]\r\n\"a\"=hex(7):61,00\r\n",
        "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=hex(2):25,00\n\"Placement\"=hex:\n[hkey_current_user\\k]"
        "\n\"A\"=\"b\"",
        "REGEDIT4\n\n[HKEY_CURRENT_USER]\n@=hex(0):\n"};
    static const char Interesting[] = "\\\",=[]@:\r\n;-( )0a9fxX";
    std::string Text = Seeds[Random() % std::size(Seeds)];
    for (int Changes = 1 + Random() % 4; Changes > 0; --Changes) {
        const std::size_t At = Random() % (Text.size() + 1);
        const char C =
            Random() % 4 ? Interesting[Random() % (sizeof Interesting - 1)] : static_cast<char>(Random());
        switch (Random() % 3) {
        case 0:
            Text.insert(At, 1, C);
            break;
        case 1:
            if (At < Text.size()) Text[At] = C;
            break;
        default:
            if (At < Text.size()) Text.erase(At, 1 + Random() % 3);
        }
    }
    return Text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    TRegHive Hive("HKEY_CURRENT_USER");
    if (!Hive.Load(Text).Ok) {
        if (!Hive.Text().empty()) FuzzFail("a refused text left text behind");
        return 0;
    }
    const bool Blank = Text.find_first_not_of(" \t\r\n") == std::string_view::npos;
    if (Hive.Text() != (Blank ? std::string_view() : Text)) FuzzFail("a text read does not come back whole");

    const auto Before = Probe(Hive);
    const TRegValue Added{Platform::REG_BINARY, std::string(Text.substr(0, 100))};
    Hive.SetValue("Software\\QXV\\Added", "New \"value\"\\", Added);
    TRegHive Again("HKEY_CURRENT_USER");
    if (!Again.Load(Hive.Text()).Ok) FuzzFail("the text after a change is refused");
    if (Probe(Again) != Before) FuzzFail("a change moved other values");
    const TRegValue* Found = Again.FindValue("software\\qxv\\added", "new \"VALUE\"\\");
    if (!Found || *Found != Added) FuzzFail("the value set does not read back");
    return 0;
}

const TFuzzFixedLoop FuzzFixedLoop{2024, 30000, MakeInput};
