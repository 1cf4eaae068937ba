// What every fuzz target defines. LLVMFuzzerTestOneInput is libFuzzer's entry point: it runs one input
// and aborts when a property breaks. FuzzFixedLoop serves builds without libFuzzer, where the driver
// (FuzzMain.cpp) runs the target's fixed corpus and then these generated inputs as an ordinary test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);

/// A fixed run of generated inputs: Rounds inputs, each made by Make from one generator seeded with Seed.
struct TFuzzFixedLoop {
    std::uint32_t Seed;
    int Rounds;
    std::string (*Make)(std::mt19937& Random);
};

/// The target's fixed loop.
extern const TFuzzFixedLoop FuzzFixedLoop;

/// Names the broken property and aborts; libFuzzer then saves the input as a finding.
[[noreturn]] inline void FuzzFail(const char* Property) {
    std::fprintf(stderr, "fuzz target: %s\n", Property);
    std::abort();
}
