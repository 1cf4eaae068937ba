#include "platform/StartupMemory.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr std::uintptr_t kPage = 4096;

} // namespace

TAddressRange ReserveHeapTop(std::size_t Bytes) {
    // Volatile, so that the compiler keeps each allocation and its release.
    void* volatile Larger = std::malloc(Bytes + 16 * kPage);
    std::free(Larger);
    void* volatile Block = std::malloc(Bytes);
    const auto Start = reinterpret_cast<std::uintptr_t>(Block);
    std::free(Block);
    if (!Start) return {};
    const TAddressRange Range{(Start + kPage - 1) & ~(kPage - 1), (Start + Bytes) & ~(kPage - 1)};
    // Inside the heap, below its break, or the block was mapped on its own and is gone.
    const auto Break = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    if (Range.Empty() || Start > Break || Range.End > Break) return {};
    return Range;
}

bool MakeResident(TAddressRange Range) {
#ifdef MADV_POPULATE_WRITE
    return !Range.Empty() &&
           ::madvise(reinterpret_cast<void*>(Range.Begin), Range.End - Range.Begin, MADV_POPULATE_WRITE) == 0;
#else
    (void)Range;
    return false;
#endif
}

} // namespace Platform
