// The fuzz targets' driver in builds without libFuzzer: runs every file of the fixed corpora named on
// the command line (a folder stands for its files, in name order), then the target's fixed loop, so
// that every test run checks them, under the sanitizers in the sanitizer build. A broken property
// aborts the program.
#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Each input in an allocation of exactly its size, as libFuzzer passes it, so that the address
// sanitizer catches a read past its end.
void Run(const std::string& Input) {
    const auto Bytes = std::make_unique<std::uint8_t[]>(Input.size());
    std::copy(Input.begin(), Input.end(), Bytes.get());
    LLVMFuzzerTestOneInput(Bytes.get(), Input.size());
}

std::string ReadFile(const std::filesystem::path& Path) {
    std::ifstream File(Path, std::ios::binary);
    if (!File) throw std::runtime_error("cannot read " + Path.string());
    return {std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
}

std::vector<std::filesystem::path> CorpusFiles(const std::filesystem::path& Path) {
    if (!std::filesystem::is_directory(Path)) return {Path};
    std::vector<std::filesystem::path> Files;
    for (const auto& Entry : std::filesystem::directory_iterator(Path))
        if (Entry.is_regular_file()) Files.push_back(Entry.path());
    std::sort(Files.begin(), Files.end());
    return Files;
}

} // namespace

int main(int Count, char** Arguments) {
    try {
        std::size_t CorpusInputs = 0;
        for (int K = 1; K < Count; ++K) {
            if (!std::filesystem::exists(Arguments[K]))
                throw std::runtime_error(std::string("no corpus at ") + Arguments[K]);
            for (const auto& File : CorpusFiles(Arguments[K])) {
                Run(ReadFile(File));
                ++CorpusInputs;
            }
        }
        std::mt19937 Random(FuzzFixedLoop.Seed);
        for (int Round = 0; Round < FuzzFixedLoop.Rounds; ++Round)
            Run(FuzzFixedLoop.Make(Random));
        std::printf("%zu corpus inputs and %d generated inputs, no property broken\n", CorpusInputs,
                    FuzzFixedLoop.Rounds);
        return 0;
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "%s\n", Error.what());
        return 1;
    }
}
