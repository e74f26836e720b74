#pragma once

// A growable array that never moves or copies what it holds: elements live in fixed-size
// chunks, so a recording of hours costs its records and almost nothing else (a vector would
// hold up to twice its size while it doubles, and copy everything each time). A chunk is one
// 2 MiB huge page where the system offers them: filling fresh memory a 4 KiB page at a time
// costs more than the recording itself.
//
// Snapshot() shares the chunks with a second store that sees the elements as they stand: a
// stopped set is written from it on another thread while the live store goes on. Elements
// already in a snapshot are never written again: the live store only appends past them, and
// clear() lets go of a chunk a snapshot still holds instead of filling it anew.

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

    ChunkedStore() = default;
    ChunkedStore(ChunkedStore&&) noexcept = default;
    ChunkedStore& operator=(ChunkedStore&&) noexcept = default;
    // Copies are made only on purpose, with Snapshot().
    ChunkedStore(const ChunkedStore&) = delete;
    ChunkedStore& operator=(const ChunkedStore&) = delete;

    // A store of the elements as they stand, sharing their memory (no element is copied). It
    // may be read on another thread while this one grows or is cleared.
    ChunkedStore Snapshot() const {
        ChunkedStore copy;
        copy.chunks_ = chunks_;
        copy.size_ = size_;
        return copy;
    }

    void push_back(const T& value) {
        if (size_ == chunks_.size() * ChunkSize) {
            chunks_.emplace_back(static_cast<T*>(detail::AllocateChunk()), detail::ChunkFree{});
        }
        chunks_[size_ / ChunkSize].get()[size_ % ChunkSize] = value;
        ++size_;
    }

    // Empties the store. The first chunk is kept for the next recording, so a short set
    // after a short set costs no new memory; the rest is given back.
    void clear() {
        if (chunks_.size() > 1)
            chunks_.erase(chunks_.begin() + 1, chunks_.end());
        if (!chunks_.empty() && chunks_.front().use_count() > 1)
            chunks_.clear();  // a snapshot still reads it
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
    std::size_t bytesHeld() const {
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
    // Shared only with snapshots; the count is touched at a snapshot and a clear, never per
    // element.
    using Chunk = std::shared_ptr<T>;
    std::vector<Chunk> chunks_;
    std::size_t size_ = 0;
};

}  // namespace tavrix
