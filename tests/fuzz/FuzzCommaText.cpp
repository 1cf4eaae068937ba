// The comma text on any bytes. Read as text, they decode to lines that depend on nothing after the
// first NUL. Read as a list of lines (the input cut at every NUL, which no line can hold), they encode
// to text without NUL that neither starts nor ends with a blank or control character (the store trims
// every value it reads). Both lists encode and decode back to themselves.
#include "store/CommaText.h"

#include "tests/fuzz/FuzzTarget.h"

#include <string_view>

namespace {

bool IsBlankOrControl(char C) {
    const auto Code = static_cast<unsigned char>(C);
    return Code >= 1 && Code <= 32;
}

void CheckRoundTrip(const TLineList& Lines) {
    const std::string Text = EncodeCommaText(Lines);
    if (Text.find('\0') != std::string::npos) FuzzFail("the encoded text holds a NUL");
    if (!Text.empty() && (IsBlankOrControl(Text.front()) || IsBlankOrControl(Text.back())))
        FuzzFail("the encoded text starts or ends with a blank or control character");
    TLineList Back{"left over"};
    DecodeCommaText(Text, &Back);
    if (Back != Lines) FuzzFail("encoding then decoding does not give the lines back");
}

TLineList CutAtNul(std::string_view Input) {
    TLineList Lines;
    if (Input.empty()) return Lines;
    for (std::size_t From = 0;;) {
        const std::size_t Nul = Input.find('\0', From);
        Lines.emplace_back(Input.substr(From, Nul - From));
        if (Nul == std::string_view::npos) return Lines;
        From = Nul + 1;
    }
}

// Pieces the rules turn on (quotes, commas, blanks, control characters, NUL), strung together at
// random, with a multi-byte character and plain letters between them.
std::string MakeInput(std::mt19937& Random) {
    static const std::string Pieces[] = {
        "\"",       ",",   " ", "\t", "\r\n", "\x01", "\x7F", "\"\"", "a", "bc", std::string(1, '\0'),
        "\xC3\xA9", "\xFF"};
    std::string Input;
    for (unsigned K = 0, N = Random() % 30; K < N; ++K)
        Input += Pieces[Random() % std::size(Pieces)];
    return Input;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view Input(reinterpret_cast<const char*>(Data), Size);

    TLineList Lines{"left over"};
    DecodeCommaText(Input, &Lines);
    TLineList BeforeNul;
    DecodeCommaText(Input.substr(0, Input.find('\0')), &BeforeNul);
    if (BeforeNul != Lines) FuzzFail("the decoder reads past the first NUL");
    CheckRoundTrip(Lines);

    CheckRoundTrip(CutAtNul(Input));
    return 0;
}

const TFuzzFixedLoop FuzzFixedLoop{1216, 5000, MakeInput};
