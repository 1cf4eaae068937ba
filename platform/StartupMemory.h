// Memory the start-up will use, made resident ahead of time on another thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform {

/// A range of addresses, whole pages; empty when Begin == End.
struct TAddressRange {
    std::uintptr_t Begin = 0;
    std::uintptr_t End = 0;
    bool Empty() const { return Begin >= End; }
};

/// Leaves at least Bytes of free memory at the top of the calling thread's heap, where its next
/// allocations will come from, and returns the whole pages of it. Empty when the allocator does not
/// take them from the heap (another allocator, or one set up to map its blocks on their own).
///
/// The allocator keeps free memory at the top of the heap only below its trim threshold, and that
/// threshold follows the largest block it has mapped on its own and given back. So a block a little
/// larger than Bytes is mapped and given back first, as the program's first large block would be.
TAddressRange ReserveHeapTop(std::size_t Bytes);

/// Makes the pages of Range resident and writable without changing what they hold: one call instead
/// of a page fault on each page's first write, which costs far more than the page in a virtual
/// machine. Safe while other threads allocate from and write to the range. Does nothing, and returns
/// false, where the system cannot (kernels before 5.14) or the range is empty or no longer mapped.
bool MakeResident(TAddressRange Range);

} // namespace Platform
