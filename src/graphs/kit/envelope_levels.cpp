/*
 * Passes whole buckets up through the summary levels and empties them all.
 */
#include "graphs/kit/envelope_levels.h"

namespace tavrix::kit {

void EnvelopeLevels::carry() {
    const std::size_t done = count_;
    for (int level = 0; level + 1 < kLevels && done % bucketSize(level) == 0; ++level) {
        const Bucket whole = levels_[static_cast<std::size_t>(level)].back();
        auto& above = levels_[static_cast<std::size_t>(level + 1)];
        // This is the index, in the level above, of the bucket holding the last point. If that
        // bucket does not exist yet it is started; otherwise it is widened.
        if (((done - 1) >> (kShift * (level + 2))) == above.size()) {
            above.push_back(whole);
        } else {
            Bucket& b = above.back();
            b.min = std::min(b.min, whole.min);
            b.max = std::max(b.max, whole.max);
        }
    }
}

void EnvelopeLevels::clear() {
    for (auto& level : levels_) {
        level.clear();
    }
    count_ = 0;
    overall_ = {};
}

}  // namespace tavrix::kit
