// Fuzz target for the Base64 decoder: on any bytes it must agree with the plain statement of its rules
// and stay inside its output area (the sanitizers watch), and encoding those bytes must decode back.
// Built with Clang's -fsanitize=fuzzer it is a libFuzzer target; otherwise the main below feeds it
// Base64 text of random bytes with random bytes overwritten, and the sanitizer build runs it as a test.
#include "crypto/CryptBase64.h"

#include "tests/crypto/Base64Model.h"

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    std::vector<std::byte> Exact(Base64DecodedCapacity(Size));
    const std::size_t Written = DecodeBase64Buffer(Text, Exact);
    if (std::string_view(reinterpret_cast<const char*>(Exact.data()), Written) != ModelDecodeBase64(Text))
        std::abort();
    if (DecodeBase64Text(EncodeBase64Text(Text)) != Text) std::abort();
    return 0;
}

#ifndef ZV_LIBFUZZER
int main() {
    std::mt19937 Random(1987);
    for (int Round = 0; Round < 20000; ++Round) {
        std::string Plain(Random() % 100, '\0');
        for (char& C : Plain)
            C = static_cast<char>(Random());
        std::string Text = EncodeBase64Text(Plain);
        for (int Flips = Random() % 4; Flips > 0 && !Text.empty(); --Flips)
            Text[Random() % Text.size()] = static_cast<char>(Random());
        Text.resize(Text.size() - Random() % 3 * (Text.size() > 2));
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size());
    }
    return 0;
}
#endif
