// The store's allocator for the few large arrays that hold a whole store's text, lines and index. Blocks of a
// megabyte or more are mapped on their own, in whole huge pages on a huge-page boundary and marked for
// them, so that filling them costs a handful of page faults instead of one per four kilobytes (a page
// fault is far dearer than the page it brings, above all in a virtual machine). Smaller blocks come
// from the heap as usual.
#pragma once

#include "platform/Files.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace Platform {

/// Blocks of at least this many bytes are mapped on their own.
inline constexpr std::size_t kBigBlockThreshold = std::size_t{1} << 20;
/// The size of a huge page on the processors we run on; a block spans whole ones.
inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

/// The bytes a mapped block of Bytes occupies.
constexpr std::size_t BigBlockSpan(std::size_t Bytes) {
    return (Bytes + kHugePage - 1) / kHugePage * kHugePage;
}

/// Maps a block of at least Bytes bytes (zero-filled) that starts on a huge-page boundary. Throws
/// std::bad_alloc when the system has no room.
inline void* MapBigBlock(std::size_t Bytes) {
    if (Bytes > SIZE_MAX / 2) throw std::bad_alloc();
    const std::size_t Span = BigBlockSpan(Bytes);
    // Mapped with a huge page to spare, then trimmed to the boundary: the system places mappings on
    // page boundaries only.
    void* Mapped =
        ::mmap(nullptr, Span + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Mapped == MAP_FAILED) throw std::bad_alloc();
    const auto Start = reinterpret_cast<std::uintptr_t>(Mapped);
    const std::uintptr_t Aligned = (Start + kHugePage - 1) / kHugePage * kHugePage;
    if (Aligned > Start) ::munmap(Mapped, Aligned - Start);
    ::munmap(reinterpret_cast<void*>(Aligned + Span), kHugePage - (Aligned - Start));
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(Aligned), Span, MADV_HUGEPAGE); // a hint: without, it works the same
#endif
    return reinterpret_cast<void*>(Aligned);
}

/// Unmaps a block MapBigBlock(Bytes) gave.
inline void UnmapBigBlock(void* Block, std::size_t Bytes) noexcept {
    ::munmap(Block, BigBlockSpan(Bytes));
}

template <class T> struct BigBlockAllocator {
    using value_type = T;

    BigBlockAllocator() = default;
    template <class U> BigBlockAllocator(const BigBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t N) {
        const std::size_t Bytes = N * sizeof(T);
        if (Bytes < kBigBlockThreshold) return std::allocator<T>().allocate(N);
        return static_cast<T*>(MapBigBlock(Bytes));
    }
    void deallocate(T* P, std::size_t N) noexcept {
        const std::size_t Bytes = N * sizeof(T);
        if (Bytes < kBigBlockThreshold) {
            std::allocator<T>().deallocate(P, N);
        } else {
            UnmapBigBlock(P, Bytes);
        }
    }
    template <class U> bool operator==(const BigBlockAllocator<U>&) const noexcept { return true; }
};

/// A vector whose large blocks come from BigBlockAllocator.
template <class T> using BigVector = std::vector<T, BigBlockAllocator<T>>;
/// A string whose large blocks come from BigBlockAllocator.
using BigString = std::basic_string<char, std::char_traits<char>, BigBlockAllocator<char>>;

/// A block for a whole file's text (Platform::TextAllocator): mapped on its own when large.
inline TextBuffer BigTextBuffer(std::size_t Capacity) {
    if (Capacity < kBigBlockThreshold) return HeapTextBuffer(Capacity);
    return TextBuffer(
        static_cast<char*>(MapBigBlock(Capacity)),
        TextBufferFree{[](char* Data, std::size_t Bytes) noexcept { UnmapBigBlock(Data, Bytes); }, Capacity});
}

} // namespace Platform
