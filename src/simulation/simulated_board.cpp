/*
 * Simulates the board's serial protocol. Receive scans incoming bytes, Execute echoes and carries
 * out a command, and Advance pulls records from the RecordSource, which Send encodes into output_.
 * The caller drains output_ through Output and Consume. A "$" waits up to kCommandWait for a
 * letter of "TFZDi". If another byte arrives instead, or the wait runs out before a later byte or
 * Advance, the bare "$" is answered. Sent positions are shifted by the zero taken with "Z".
 */
#include "simulation/simulated_board.h"

#include <algorithm>
#include <limits>

#include "simulation/record_encoding.h"

namespace tavrix::sim {

// profile_ is declared before source_, so it is built first. The source keeps the address of
// profile_, which is why the board cannot be copied.
SimulatedBoard::SimulatedBoard(MotionProfile profile, BoardSettings settings)
    : profile_(std::move(profile)),
      settings_(settings),
      source_(profile_, settings_.boardType, RecordLink::Serial, settings_.idle) {}

void SimulatedBoard::Receive(std::span<const std::uint8_t> bytes, double now) {
    // A board that does not answer drops every byte, so not even a pending "$" is started.
    if (!settings_.answers)
        return;
    for (const std::uint8_t byte : bytes) {
        const char c = static_cast<char>(byte);
        // A "$" whose wait expired before this byte is answered first. For example, "$" at 0.00 s
        // then "T" at 0.05 s gives a "$" reply, and "T" then counts as an ordinary byte and is
        // ignored.
        if (loneDollarDue_ && now >= *loneDollarDue_)
            AnswerLoneDollar();
        if (loneDollarDue_) {
            if (std::string_view("TFZDi").find(c) != std::string_view::npos) {
                loneDollarDue_.reset();
                Execute(c, now);
                continue;
            }
            // Anything else after "$" means the "$" stood alone.
            AnswerLoneDollar();
        }
        // In "$$" the second "$" answers the first as lone, then starts its own wait.
        if (c == '$')
            loneDollarDue_ = now + kCommandWait;
        else if (c == '?')
            Reply("?YES");
        // Other bytes mean nothing to the board.
    }
}

void SimulatedBoard::Execute(char letter, double now) {
    const char echo[] = {'$', letter};
    Reply(std::string_view(echo, 2));
    switch (letter) {
        case 'T':
            streaming_ = false;
            break;
        case 'F':
            // Every start plays the profile from its beginning.
            source_ =
                RecordSource(profile_, settings_.boardType, RecordLink::Serial, settings_.idle);
            // next_ is fetched ahead, and its time counts from streamStart_.
            next_ = source_.Next();
            streaming_ = true;
            streamStart_ = now;
            break;
        case 'Z':
            // Because next_ is already fetched, this is the count of the record about to be sent.
            zero_ = source_.CurrentCount();
            break;
        case 'D':
            output_.push_back(static_cast<std::uint8_t>(settings_.boardType));
            break;
        case 'i':
            // The sampling time follows the mask, low byte first.
            output_.push_back(2);
            output_.push_back(settings_.channelMask);
            output_.push_back(static_cast<std::uint8_t>(settings_.samplingTime & 0xFF));
            output_.push_back(static_cast<std::uint8_t>(settings_.samplingTime >> 8));
            break;
        default:
            break;
    }
}

void SimulatedBoard::AnswerLoneDollar() {
    loneDollarDue_.reset();
    Reply("$");
}

void SimulatedBoard::Reply(std::string_view text) {
    output_.insert(output_.end(), text.begin(), text.end());
}

void SimulatedBoard::Send(const BoardRecord& record) {
    // Like a real line nobody reads, data beyond the backlog is lost.
    if (settings_.realTime && Pending() >= kMaxBacklog) {
        ++lost_;
        // Only real-time mode loses records. Fast mode is held back by kFastChunk instead.
        return;
    }
    BoardRecord zeroed = record;
    // The subtraction is done in 64 bits and then clamped. For example, 32000 - (-1000) gives
    // 32767 rather than wrapping.
    const auto position = std::clamp<std::int64_t>(record.positionCount - zero_,
                                                   std::numeric_limits<std::int16_t>::min(),
                                                   std::numeric_limits<std::int16_t>::max());
    zeroed.positionCount = static_cast<std::int16_t>(position);
    const auto bytes = EncodeSerialRecord(zeroed);
    output_.insert(output_.end(), bytes.begin(), bytes.end());
}

void SimulatedBoard::Advance(double now) {
    if (loneDollarDue_ && now >= *loneDollarDue_)
        AnswerLoneDollar();
    if (!streaming_)
        return;
    if (settings_.realTime) {
        // Every record whose time has passed goes out in order, so a late Advance sends several at
        // once.
        while (next_ && streamStart_ + next_->time <= now) {
            Send(*next_);
            next_ = source_.Next();
        }
    } else {
        // The loop tops up until at least kFastChunk bytes are pending; the last record may
        // overshoot by up to five bytes.
        while (next_ && Pending() < kFastChunk) {
            Send(*next_);
            next_ = source_.Next();
        }
    }
}

double SimulatedBoard::NextEventTime() const {
    double next = loneDollarDue_.value_or(kNever);
    if (streaming_ && next_) {
        if (settings_.realTime)
            next = std::min(next, streamStart_ + next_->time);
        else if (Pending() < kFastChunk)
            next = -kNever;  // due at once
    }
    return next;
}

std::span<const std::uint8_t> SimulatedBoard::Output() const {
    return std::span<const std::uint8_t>(output_).subspan(head_);
}

void SimulatedBoard::Consume(std::size_t count) {
    head_ += std::min(count, Pending());
    // Consume clamps count to the pending bytes. A fully drained buffer is reset. Otherwise the
    // sent prefix is erased only once it is larger than kFastChunk and more than half the buffer,
    // so erasing stays rare.
    if (head_ == output_.size()) {
        output_.clear();
        head_ = 0;
    } else if (head_ > kFastChunk && head_ > output_.size() / 2) {
        output_.erase(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

}  // namespace tavrix::sim
