// libFuzzer target: the Base64 decoder on any bytes must agree with the plain statement of its rules,
// stay inside its output area (AddressSanitizer watches), and encoding those bytes must decode back.
#include "crypto/CryptBase64.h"

#include "tests/crypto/Base64Model.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    std::vector<std::byte> Exact(Base64DecodedCapacity(Size));
    const std::size_t Written = DecodeBase64Buffer(Text, Exact);
    const std::string Decoded(reinterpret_cast<const char*>(Exact.data()), Written);
    if (Decoded != ModelDecodeBase64(Text)) std::abort();
    if (DecodeBase64Text(EncodeBase64Text(Text)) != Text) std::abort();
    return 0;
}
