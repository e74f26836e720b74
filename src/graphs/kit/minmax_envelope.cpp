#include "graphs/kit/minmax_envelope.h"

#include <algorithm>
#include <stdexcept>

#include "engine/sample_store.h"

namespace tavrix::kit {

// x in double, as the clock runs for hours; y in single precision, all a chart needs.
class MinMaxEnvelope::OwnPoints final : public PointSourceOf<OwnPoints> {
  public:
    std::size_t size() const final { return ys.size(); }
    double x(std::size_t i) const final { return xs[i]; }
    double y(std::size_t i) const final { return ys[i]; }

    ChunkedStore<double> xs;
    ChunkedStore<float> ys;
};

MinMaxEnvelope::MinMaxEnvelope() : own_(std::make_unique<OwnPoints>()), points_(own_.get()) {}

MinMaxEnvelope::MinMaxEnvelope(const PointSource& points) : MinMaxEnvelope() {
    attach(&points);
}

MinMaxEnvelope::MinMaxEnvelope(MinMaxEnvelope&&) noexcept = default;
MinMaxEnvelope& MinMaxEnvelope::operator=(MinMaxEnvelope&&) noexcept = default;
MinMaxEnvelope::~MinMaxEnvelope() = default;

void MinMaxEnvelope::append(double x, double y) {
    if (attached()) {
        throw std::logic_error("the points of this series are read from elsewhere");
    }
    ChunkedStore<double>& xs = own_->xs;
    const std::size_t index = xs.size();
    if (index > 0 && !(x >= xs[index - 1])) {
        x = xs[index - 1];
    }
    // A chart needs no more than single precision, and an hour of two plots is then a
    // quarter smaller.
    const auto value = static_cast<float>(y);
    xs.push_back(x);
    own_->ys.push_back(value);
    levels_.add(value);
}

void MinMaxEnvelope::restart() {
    ++generation_;
    levels_.clear();
}

void MinMaxEnvelope::clear() {
    if (!attached()) {
        own_->xs.clear();
        own_->ys.clear();
    }
    restart();
}

void MinMaxEnvelope::attach(const PointSource* points) {
    // Points of its own are dropped either way: an attached series no longer shows them, and
    // one coming back starts empty.
    own_ = std::make_unique<OwnPoints>();
    points_ = points ? points : own_.get();
    attached_ = points != nullptr;
    sourceGeneration_ = points_->generation();
    restart();
    update();
}

void MinMaxEnvelope::update() {
    if (!attached()) {
        return;
    }
    const std::size_t n = points_->size();
    if (points_->generation() != sourceGeneration_ || n < levels_.count()) {
        sourceGeneration_ = points_->generation();
        restart();
    }
    if (n > levels_.count()) {
        points_->summarize(levels_, n);
    }
}

std::size_t MinMaxEnvelope::size() const {
    // A source cleared since the last update shows only what it still holds.
    return attached() ? std::min(levels_.count(), points_->size()) : levels_.count();
}

MinMaxEnvelope::Extremes MinMaxEnvelope::extremes(std::size_t first, std::size_t last) const {
    return points_->extremes(levels_, first, last);
}

std::size_t MinMaxEnvelope::lowerIndex(double value, std::size_t from) const {
    return points_->lowerIndex(value, from, size());
}

std::size_t MinMaxEnvelope::upperIndex(double value, std::size_t from) const {
    return points_->upperIndex(value, from, size());
}

std::size_t MinMaxEnvelope::nearestIndex(double value) const {
    const std::size_t n = size();
    const std::size_t after = lowerIndex(value);
    if (after == 0) {
        return 0;
    }
    if (after == n) {
        return n - 1;
    }
    // The earliest point of the run sharing the x before `value`.
    const std::size_t before = lowerIndex(x(after - 1));
    return (value - x(before) <= x(after) - value) ? before : after;
}

void MinMaxEnvelope::columns(double width, std::int64_t from, std::int64_t to,
                             std::vector<Column>& out) const {
    points_->columns(levels_, size(), width, from, to, out);
}

std::vector<MinMaxEnvelope::Column> MinMaxEnvelope::columns(double width, std::int64_t from,
                                                            std::int64_t to) const {
    std::vector<Column> out;
    columns(width, from, to, out);
    return out;
}

}  // namespace tavrix::kit
