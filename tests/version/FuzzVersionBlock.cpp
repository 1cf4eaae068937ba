// Fuzz target for the version block reader: any bytes, taken as an executable file and as a version
// block, must give answers that lie inside the buffer (text NUL-terminated there), and the sanitizers
// watch every read. Its fixed loop feeds it a version block, PE files and ELF files with random bytes
// and words overwritten and random cuts.
#include "tests/fuzz/FuzzTarget.h"
#include "tests/version/VersionTestFiles.h"
#include "text/LocaleText.h"
#include "version/VersionBlock.h"
#include "version/VersionBlockWriter.h"

#include <clocale>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// The locale of the environment, as the program runs in it.
const Platform::TLocale& FuzzLocale() {
    static const Platform::TLocale Locale = (std::setlocale(LC_ALL, ""), Platform::TLocale());
    return Locale;
}

// Paths to ask: the usual ones, and paths made of the UTF-16 ASCII words found in the input, so that
// the fuzzer can reach any key it has written.
std::vector<std::string> PathsFor(std::span<const std::byte> Data) {
    std::vector<std::string> Paths = {"\\", "", "\\VarFileInfo\\Translation",
                                      "\\StringFileInfo\\080904E4\\FileVersion",
                                      "StringFileInfo\\080904e4\\comments"};
    std::vector<std::string> Words;
    std::string Word;
    for (std::size_t I = 0; I + 1 < Data.size() && Words.size() < 6; I += 2) {
        const unsigned Low = std::to_integer<unsigned>(Data[I]),
                       High = std::to_integer<unsigned>(Data[I + 1]);
        if (High == 0 && Low >= 0x20 && Low < 0x7F && Low != '\\') {
            Word += static_cast<char>(Low);
        } else {
            if (!Word.empty()) Words.push_back(Word);
            Word.clear();
        }
    }
    std::string Path;
    for (const std::string& W : Words)
        Paths.push_back(Path += "\\" + W);
    return Paths;
}

// Asks for each path and checks the answer against the node FindVersionValue finds: binary values
// where the node says, text NUL-terminated at its length. Reading every byte lets the sanitizers check it.
void AskAll(std::vector<std::byte>& Buffer, const std::vector<std::string>& Paths) {
    for (const std::string& Path : Paths) {
        const std::optional<Platform::TVersionValue> Node =
            Platform::FindVersionValue(Buffer, Path, FuzzLocale());
        const void* Value = nullptr;
        std::uint32_t Length = 0;
        if (!Platform::QueryVersionValue(Buffer, Path, Value, Length, FuzzLocale())) {
            if (Length != 0 || (Node && !Node->IsText))
                FuzzFail("a refused query gave a length or missed a value");
            continue;
        }
        const auto* P = static_cast<const char*>(Value);
        const auto* Begin = reinterpret_cast<const char*>(Buffer.data());
        if (!Node || P < Begin || Length > static_cast<std::size_t>(Begin + Buffer.size() - P))
            FuzzFail("an answer lies outside the buffer");
        const std::string Bytes(P, Length);
        if (!Node->IsText && (P != Begin + Node->Offset || Length != Node->Size))
            FuzzFail("a binary answer is not the value's bytes");
        if (Node->IsText && Length > 0 && (Bytes.back() != '\0' || std::strlen(P) != Length - 1))
            FuzzFail("a text answer is not NUL-terminated at its length");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Bytes, std::size_t Size) {
    const std::span<const std::byte> Data(reinterpret_cast<const std::byte*>(Bytes), Size);
    const std::vector<std::string> Paths = PathsFor(Data);

    // As a file.
    const std::vector<std::byte> Block = VersionTestFiles::ExtractFrom(Data);
    if (!Block.empty()) {
        if (Block.size() < 6 || Block.size() != (std::to_integer<std::size_t>(Block[0]) |
                                                 std::to_integer<std::size_t>(Block[1]) << 8))
            FuzzFail("the block found in a file is not a whole block");
        std::vector<std::byte> Buffer(Platform::VersionInfoBufferSize(Block.size()));
        std::memcpy(Buffer.data(), Block.data(), Block.size());
        AskAll(Buffer, PathsFor(Block));
    }
    // As a block, alone and with room for its text.
    std::vector<std::byte> Alone(Data.begin(), Data.end());
    AskAll(Alone, Paths);
    std::vector<std::byte> Roomy(Platform::VersionInfoBufferSize(Size));
    std::copy(Data.begin(), Data.end(), Roomy.begin());
    AskAll(Roomy, Paths);
    return 0;
}

namespace {

// A version block, PE files and ELF files holding it, with one to four bytes or 16-bit words
// overwritten (the words often sizes at the edges), and every fourth cut short.
std::string MakeInput(std::mt19937& Random) {
    using namespace VersionTestFiles;
    static const std::vector<std::vector<std::byte>> Seeds = [] {
        FuzzLocale(); // the table's text is converted in the environment's locale
        const std::vector<std::byte> Block = Platform::WriteVersionBlock(Table(
            "080904E4", {{"CompanyName", "QXV"}, {"FileVersion", "2.2.3.16"}, {"Comments", "Ünïcode ✓"}}));
        return std::vector<std::vector<std::byte>>{
            Block, MakePe(Block, false).Bytes, MakePe(Block, true).Bytes, MakeElf(Block, true, false).Bytes,
            MakeElf(Block, false, true, true).Bytes};
    }();
    static const std::uint16_t Interesting[] = {0, 1, 5, 6, 7, 8, 0x7FFF, 0x8000, 0xFFFF};
    std::vector<std::byte> Input = Seeds[Random() % Seeds.size()];
    for (int Changes = 1 + Random() % 4; Changes > 0; --Changes) {
        const std::size_t At = Random() % (Input.size() - 1);
        if (Random() % 2) {
            Input[At] = static_cast<std::byte>(Random());
        } else {
            const std::uint16_t Word =
                Random() % 2 ? Interesting[Random() % std::size(Interesting)] : Random();
            Input[At] = static_cast<std::byte>(Word & 0xFF);
            Input[At + 1] = static_cast<std::byte>(Word >> 8);
        }
    }
    if (Random() % 4 == 0) Input.resize(Random() % Input.size());
    return std::string(reinterpret_cast<const char*>(Input.data()), Input.size());
}

} // namespace

const TFuzzFixedLoop FuzzFixedLoop{4243, 20000, MakeInput};
