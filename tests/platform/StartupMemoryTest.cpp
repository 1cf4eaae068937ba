// Heap memory made resident ahead of its use: the next allocations find their pages present, and what
// the pages hold is left alone.
#include "platform/StartupMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

long ThreadPageFaults() {
    rusage Usage{};
    ::getrusage(RUSAGE_THREAD, &Usage);
    return Usage.ru_minflt;
}

// Allocates Count blocks of Size bytes and writes all of each.
std::vector<char*> FilledBlocks(int Count, std::size_t Size, char Fill) {
    std::vector<char*> Blocks;
    Blocks.reserve(Count);
    for (int I = 0; I < Count; ++I) {
        auto* Block = static_cast<char*>(std::malloc(Size));
        std::memset(Block, Fill, Size);
        Blocks.push_back(Block);
    }
    return Blocks;
}

void Free(const std::vector<char*>& Blocks) {
    for (char* Block : Blocks)
        std::free(Block);
}

TEST(StartupMemory, AllocationsAfterTheHeapTopIsMadeResidentTakeNoPageFaults) {
    const Platform::TAddressRange Range = Platform::ReserveHeapTop(std::size_t{1} << 20);
    if (Range.Empty()) GTEST_SKIP() << "this allocator does not hand out the heap's top (a sanitizer's)";
    EXPECT_GE(Range.End - Range.Begin,
              (std::size_t{1} << 20) - 2 * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
    bool Resident = false;
    std::thread([Range, &Resident] { Resident = Platform::MakeResident(Range); }).join();
    if (!Resident) GTEST_SKIP() << "this kernel cannot make pages resident ahead of their use";

    const long Before = ThreadPageFaults();
    const std::vector<char*> Blocks = FilledBlocks(200, 4000, 'x'); // 800 KB: some 195 pages
    const long Faults = ThreadPageFaults() - Before;
    Free(Blocks);
    EXPECT_LE(Faults, 4);
}

TEST(StartupMemory, MakingPagesResidentKeepsWhatTheyHold) {
    const Platform::TAddressRange Range = Platform::ReserveHeapTop(std::size_t{512} << 10);
    if (Range.Empty()) GTEST_SKIP() << "this allocator does not hand out the heap's top (a sanitizer's)";
    // Written while the pages are made resident on another thread, and again afterwards.
    std::thread Resident([Range] { Platform::MakeResident(Range); });
    const std::vector<char*> Blocks = FilledBlocks(100, 4000, 'a');
    Resident.join();
    Platform::MakeResident(Range);
    for (char* Block : Blocks)
        for (std::size_t I = 0; I < 4000; I += 997)
            ASSERT_EQ(Block[I], 'a');
    Free(Blocks);
}

} // namespace
