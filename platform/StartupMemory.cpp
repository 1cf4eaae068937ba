#include "platform/StartupMemory.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace Platform {

TAddressRange ReserveHeapTop(std::size_t Bytes) {
    // Volatile, so that the compiler keeps each allocation and its release.
    void* volatile Larger = std::malloc(Bytes + (std::size_t{64} << 10));
    std::free(Larger);
    void* volatile Block = std::malloc(Bytes);
    const auto Start = reinterpret_cast<std::uintptr_t>(Block);
    std::free(Block);
    if (!Start) return {};
    const auto Page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const TAddressRange Range{(Start + Page - 1) & ~(Page - 1), (Start + Bytes) & ~(Page - 1)};
    // Below the heap's break, or the block was mapped on its own and is gone.
    if (Range.Empty() || Range.End > reinterpret_cast<std::uintptr_t>(::sbrk(0))) return {};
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
