#pragma once

// A growable array that never moves or copies what it holds: elements live in fixed-size
// chunks, so a recording of hours costs its records and almost nothing else (a vector would
// hold up to twice its size while it doubles, and copy everything each time).

#include <cassert>
#include <cstddef>
#include <memory>
#include <vector>

namespace tavrix {

template <typename T, std::size_t ChunkSize = 65536>
class ChunkedStore {
  public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    void push_back(const T& value) {
        if (size_ == chunks_.size() * ChunkSize) {
            chunks_.push_back(std::make_unique_for_overwrite<T[]>(ChunkSize));
        }
        chunks_[size_ / ChunkSize][size_ % ChunkSize] = value;
        ++size_;
    }

    // Releases every chunk.
    void clear() {
        chunks_.clear();
        chunks_.shrink_to_fit();
        size_ = 0;
    }

    const T& operator[](std::size_t i) const {
        assert(i < size_);
        return chunks_[i / ChunkSize][i % ChunkSize];
    }
    T& operator[](std::size_t i) {
        assert(i < size_);
        return chunks_[i / ChunkSize][i % ChunkSize];
    }

    // Bytes held by the store itself, chunk table included.
    std::size_t bytes_held() const {
        return chunks_.capacity() * sizeof(std::unique_ptr<T[]>) +
               chunks_.size() * ChunkSize * sizeof(T);
    }

    // Calls fn(const T&) for every element in order, a chunk at a time.
    template <typename Fn>
    void for_each(Fn&& fn) const {
        std::size_t left = size_;
        for (const auto& chunk : chunks_) {
            const std::size_t n = left < ChunkSize ? left : ChunkSize;
            for (std::size_t i = 0; i < n; ++i)
                fn(chunk[i]);
            left -= n;
        }
    }

  private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t size_ = 0;
};

}  // namespace tavrix
