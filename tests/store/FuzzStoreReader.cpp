// Fuzz target for the store reader and the comma text decoder. Built with clang's -fsanitize=fuzzer it
// is a libFuzzer target; otherwise the main below feeds it random and mutated inputs for a fixed
// number of rounds, so the sanitizer build runs it with every test run.
#include "store/CommaText.h"
#include "store/IniFiles32.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    std::string Bytes(reinterpret_cast<const char*>(Data), Size);
    TLineList Lines;
    DecodeCommaText(Bytes, &Lines);
    if (EncodeCommaText(Lines).find('\0') != std::string::npos) __builtin_trap();

    static const std::string Path = "/tmp/zvfuzz-" + std::to_string(::getpid()) + ".ini";
    if (FILE* F = std::fopen(Path.c_str(), "wb")) {
        std::fwrite(Bytes.data(), 1, Bytes.size(), F);
        std::fclose(F);
    }
    try {
        TIniFile32 Store(Path, "");
        TLineList Out;
        Store.ReadSections(&Out);
        for (const auto& Name : Out) {
            Store.ReadString(Name, "Data", "No entry");
            Store.ReadSectionValues(Name, &Lines);
        }
        Store.ReadKeyValues("Group", &Out);
        Store.ReadSectionsByValue("Group", "*", true, true, &Out);
        Store.Search("a", true, true, &Out);
        if (!Out.empty()) Store.EraseSection(Out.front());
        Store.WriteString("x", "Group", Bytes.substr(0, 16));
        Store.Destroy();
    } catch (const Exception&) {
        // an "enc" file without its password: refused, as it should be
    }
    ::unlink(Path.c_str());
    return 0;
}

#ifndef ZV_LIBFUZZER
int main() {
    std::mt19937 Rng(1216);
    const std::string Pieces[] = {"[", "]", "=", "\r", "\n", "\r\n", "\n\r", " ", "\t", "\"", ",", "Data",
                                  "Group", "enc", std::string(1, '\0'), "\xC3\xA4", "\xFF", "a", "[x]"};
    for (int Round = 0; Round < 1000; ++Round) {
        std::string Input;
        for (unsigned I = 0, N = Rng() % 40; I < N; ++I) Input += Pieces[Rng() % std::size(Pieces)];
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(Input.data()), Input.size());
    }
    std::puts("1000 inputs read without fault");
}
#endif
