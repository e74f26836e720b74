#pragma once

// The min/max summary of a series' y values: level L holds the lowest and highest y of each run
// of 8^(L+1) consecutive points. It holds no points itself; the points live wherever their
// PointSource keeps them, and the summary is all a plot adds to them.
//
// Plain C++: no Qt, tested against looking at every point.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavrix::kit {

struct Extremes {
    double min = 0;
    double max = 0;
};

// One column of a grid of columns of equal width w anchored at x = 0: column n holds the
// points with n·w <= x < (n+1)·w, here the points [first, last).
struct EnvelopeColumn {
    std::int64_t index = 0;
    std::size_t first = 0;
    std::size_t last = 0;
    Extremes extremes;
};

class EnvelopeLevels {
  public:
    // Level L sums up 8^(L+1) consecutive points: 8, 64, 512, ... up to 8^8 (16.7 million).
    // Small buckets keep the single points and partial buckets scanned at the two ends of a
    // column few; measured faster than buckets of 16 or 64 for views of 1 to 5 million points.
    static constexpr int kLevels = 8;
    static constexpr int kShift = 3;

    static constexpr std::size_t bucketSize(int level) {
        return std::size_t{1} << (kShift * (level + 1));
    }

    // How many points the summary covers, and the lowest and highest y among them.
    std::size_t count() const { return count_; }
    Extremes overall() const { return overall_; }

    // Takes in the y of point count(). Only whole buckets reach the level above, the only way
    // the levels are ever read, so most points cost one bucket and not eight.
    void add(float value) {
        const std::size_t index = count_++;
        auto& bottom = levels_[0];
        if ((index & (bucketSize(0) - 1)) == 0) {
            bottom.push_back({value, value});
        } else {
            Bucket& b = bottom.back();
            b.min = std::min(b.min, value);
            b.max = std::max(b.max, value);
        }
        if ((count_ & (bucketSize(0) - 1)) == 0) {
            carry();
        }
        if (index == 0) {
            overall_ = {value, value};
        } else {
            overall_.min = std::min<double>(overall_.min, value);
            overall_.max = std::max<double>(overall_.max, value);
        }
    }

    void clear();

    // Widens e by the buckets [from, to) of `level`.
    void scanBuckets(int level, std::size_t from, std::size_t to, Extremes& e) const {
        levels_[static_cast<std::size_t>(level)].scan(from, to, e);
    }

  private:
    struct Bucket {
        float min;
        float max;
    };

    // A level's buckets in blocks of a fixed size: the level grows a block at a time and never
    // moves what it holds. A vector that doubled would copy megabytes into as many new pages
    // while one point is added, tens of milliseconds on some machines, in the middle of
    // taking a serial block. Emptied, it keeps its blocks for the next series, as a vector
    // keeps its capacity.
    class Buckets {
      public:
        static constexpr std::size_t kBlock = 4096;  // 32 KiB

        std::size_t size() const { return size_; }
        void push_back(const Bucket& bucket) {
            if (size_ == blocks_.size() * kBlock)
                blocks_.push_back(std::make_unique_for_overwrite<Bucket[]>(kBlock));
            blocks_[size_ / kBlock][size_ % kBlock] = bucket;
            ++size_;
        }
        Bucket& back() { return blocks_[(size_ - 1) / kBlock][(size_ - 1) % kBlock]; }
        void clear() { size_ = 0; }

        void scan(std::size_t from, std::size_t to, Extremes& e) const {
            while (from < to) {
                const std::size_t block = from / kBlock;
                const std::size_t end = std::min(to, (block + 1) * kBlock);
                const Bucket* b = blocks_[block].get();
                for (std::size_t k = from - block * kBlock; k < end - block * kBlock; ++k) {
                    e.min = std::min<double>(e.min, b[k].min);
                    e.max = std::max<double>(e.max, b[k].max);
                }
                from = end;
            }
        }

      private:
        std::vector<std::unique_ptr<Bucket[]>> blocks_;
        std::size_t size_ = 0;
    };

    // Passes the buckets just made whole on to the levels above.
    void carry();

    std::array<Buckets, kLevels> levels_;
    std::size_t count_ = 0;
    Extremes overall_;
};

}  // namespace tavrix::kit
