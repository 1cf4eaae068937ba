// An allocator for the few large arrays that hold a whole store's lines and index. Blocks of a megabyte
// or more are mapped on their own and marked for huge pages, so that filling them costs a handful of
// page faults instead of one per four kilobytes; smaller ones come from the heap as usual.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <vector>

namespace Platform {

template <class T> struct BigBlockAllocator {
    using value_type = T;
    static constexpr std::size_t kThreshold = std::size_t{1} << 20;

    BigBlockAllocator() = default;
    template <class U> BigBlockAllocator(const BigBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t N) {
        const std::size_t Bytes = N * sizeof(T);
        if (Bytes < kThreshold) return std::allocator<T>().allocate(N);
        void* P = ::mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (P == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        ::madvise(P, Bytes, MADV_HUGEPAGE); // a hint; without huge pages the block works all the same
#endif
        return static_cast<T*>(P);
    }
    void deallocate(T* P, std::size_t N) noexcept {
        const std::size_t Bytes = N * sizeof(T);
        if (Bytes < kThreshold) {
            std::allocator<T>().deallocate(P, N);
        } else {
            ::munmap(P, Bytes);
        }
    }
    template <class U> bool operator==(const BigBlockAllocator<U>&) const noexcept { return true; }
};

/// A vector whose large blocks come from BigBlockAllocator.
template <class T> using BigVector = std::vector<T, BigBlockAllocator<T>>;

} // namespace Platform
