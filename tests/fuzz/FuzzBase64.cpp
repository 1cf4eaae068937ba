// Base64 on any bytes. Read as text, they decode exactly as the plain statement of the lenient rules
// says (Base64Model.h), and the decoder stays inside its input and its exactly sized output (the address
// sanitizer watches both). Read as data, they encode to text of the promised size in the alphabet,
// padded as the standard says, which decodes back to them.
#include "crypto/CryptBase64.h"

#include "tests/crypto/Base64Model.h"
#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void CheckDecode(std::string_view Text) {
    std::vector<std::byte> Bytes(Base64DecodedCapacity(Text.size()));
    const std::size_t Written = DecodeBase64Buffer(Text, Bytes);
    if (Written > Bytes.size()) FuzzFail("the decoder reports more bytes than its area holds");
    if (std::string_view(reinterpret_cast<const char*>(Bytes.data()), Written) != ModelDecodeBase64(Text))
        FuzzFail("the decoder differs from the rules");
}

void CheckEncode(std::span<const std::byte> Data) {
    std::vector<char> Text(Base64EncodedSize(Data.size()));
    if (EncodeBase64Buffer(Data, Text) != Text.size()) FuzzFail("the encoder reports the wrong size");
    const std::size_t Fill = (3 - Data.size() % 3) % 3;
    const std::string_view Body(Text.data(), Text.size() - Fill);
    const std::string_view Tail(Text.data() + Body.size(), Fill);
    if (Body.find_first_not_of(Alphabet) != std::string_view::npos ||
        Tail.find_first_not_of('=') != std::string_view::npos)
        FuzzFail("the encoded text is not the alphabet followed by its fill");

    std::vector<std::byte> Back(Base64DecodedCapacity(Text.size()));
    const std::size_t Written = DecodeBase64Buffer(std::string_view(Text.data(), Text.size()), Back);
    if (Written != Data.size() || !std::equal(Data.begin(), Data.end(), Back.begin()))
        FuzzFail("encoding then decoding does not give the bytes back");
}

// Base64 text of random bytes, with a few characters overwritten by random bytes and up to two cut off:
// mostly well-formed runs, so that the decoder's fast path and its switch to the lenient rules are met.
std::string MakeInput(std::mt19937& Random) {
    std::string Plain(Random() % 100, '\0');
    for (char& C : Plain)
        C = static_cast<char>(Random());
    std::string Text = EncodeBase64Text(Plain);
    for (int Flips = static_cast<int>(Random() % 4); Flips > 0 && !Text.empty(); --Flips)
        Text[Random() % Text.size()] = static_cast<char>(Random());
    Text.resize(Text.size() - std::min<std::size_t>(Random() % 3, Text.size()));
    return Text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    CheckDecode(std::string_view(reinterpret_cast<const char*>(Data), Size));
    CheckEncode(std::as_bytes(std::span(Data, Size)));
    return 0;
}

const TFuzzFixedLoop FuzzFixedLoop{1987, 20000, MakeInput};
