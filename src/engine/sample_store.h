#pragma once

// A growable array that never moves or copies what it holds: elements live in fixed-size
// chunks, so a recording of hours costs its records and almost nothing else (a vector would
// hold up to twice its size while it doubles, and copy everything each time). A chunk is one
// 2 MiB huge page where the system offers them: filling fresh memory a 4 KiB page at a time
// costs more than the recording itself.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace tavrix {

namespace detail {

inline constexpr std::size_t kChunkBytes = std::size_t{2} << 20;

// A chunk is mapped on its own, aligned to its size so that it can be one huge page; the
// unaligned ends of the mapping are given back at once.
inline void* AllocateChunk() {
#ifdef __linux__
    void* p = ::mmap(nullptr, 2 * kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                     -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const auto aligned = (start + kChunkBytes - 1) & ~(kChunkBytes - 1);
    if (aligned > start)
        ::munmap(p, aligned - start);
    const auto end = start + 2 * kChunkBytes;
    if (end > aligned + kChunkBytes)
        ::munmap(reinterpret_cast<void*>(aligned + kChunkBytes), end - aligned - kChunkBytes);
    void* chunk = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    ::madvise(chunk, kChunkBytes, MADV_HUGEPAGE);
#endif
    return chunk;
#else
    void* p = std::aligned_alloc(kChunkBytes, kChunkBytes);
    if (!p)
        throw std::bad_alloc();
    return p;
#endif
}

struct ChunkFree {
    void operator()(void* p) const {
#ifdef __linux__
        ::munmap(p, kChunkBytes);
#else
        std::free(p);
#endif
    }
};

}  // namespace detail

template <typename T, std::size_t ChunkSize = detail::kChunkBytes / sizeof(T)>
class ChunkedStore {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    static_assert(ChunkSize * sizeof(T) <= detail::kChunkBytes);

  public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    void push_back(const T& value) {
        if (size_ == chunks_.size() * ChunkSize) {
            chunks_.emplace_back(static_cast<T*>(detail::AllocateChunk()));
        }
        chunks_[size_ / ChunkSize].get()[size_ % ChunkSize] = value;
        ++size_;
    }

    // Empties the store. The first chunk is kept for the next recording, so a short set
    // after a short set costs no new memory; the rest is given back.
    void clear() {
        if (chunks_.size() > 1)
            chunks_.erase(chunks_.begin() + 1, chunks_.end());
        size_ = 0;
    }

    const T& operator[](std::size_t i) const {
        assert(i < size_);
        return chunks_[i / ChunkSize].get()[i % ChunkSize];
    }
    T& operator[](std::size_t i) {
        assert(i < size_);
        return chunks_[i / ChunkSize].get()[i % ChunkSize];
    }

    // Bytes held by the store itself, chunk table included.
    std::size_t bytes_held() const {
        return chunks_.capacity() * sizeof(Chunk) + chunks_.size() * detail::kChunkBytes;
    }

    // Calls fn(const T&) for every element in order, a chunk at a time.
    template <typename Fn>
    void for_each(Fn&& fn) const {
        std::size_t left = size_;
        for (const auto& chunk : chunks_) {
            const std::size_t n = left < ChunkSize ? left : ChunkSize;
            for (std::size_t i = 0; i < n; ++i)
                fn(chunk.get()[i]);
            left -= n;
        }
    }

  private:
    using Chunk = std::unique_ptr<T, detail::ChunkFree>;
    std::vector<Chunk> chunks_;
    std::size_t size_ = 0;
};

}  // namespace tavrix
