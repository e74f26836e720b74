#pragma once

// The board as seen from its serial line: it echoes each command, answers the probe, type
// and channel queries, starts and stops streaming records of a motion profile, and takes
// a new zero. No I/O and no clock of its own: the caller passes bytes in with the time they
// arrived, advances it to the present and sends what it leaves in its output.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "simulation/motion_profile.h"
#include "simulation/record_source.h"

namespace tavrix::sim {

struct BoardSettings {
    int boardType = 1;
    IdleMode idle = IdleMode::Records;
    bool answers = true;   // false: a switched-off board, which hears but never answers
    bool realTime = true;  // false: records go out as fast as the reader takes them
    std::uint8_t channelMask = 0x07;
    std::uint16_t samplingTime = 100;  // hundredths of a second
};

class SimulatedBoard {
  public:
    static constexpr double kCommandWait = 0.03;         // s a lone "$" waits for a command letter
    static constexpr std::size_t kFastChunk = 4096;      // bytes kept ready in fast mode
    static constexpr std::size_t kMaxBacklog = 1 << 20;  // unsent bytes before records are lost
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    SimulatedBoard(MotionProfile profile, BoardSettings settings);
    SimulatedBoard(const SimulatedBoard&) = delete;
    SimulatedBoard& operator=(const SimulatedBoard&) = delete;

    // Bytes from the reader, arrived at now (s on the caller's monotonic clock).
    void Receive(std::span<const std::uint8_t> bytes, double now);

    // Answers a lone "$" whose wait has run out and streams the records that are due.
    void Advance(double now);

    // When Advance next has something to do; kNever when only bytes from the reader (or,
    // in fast mode, room in the output) can change that.
    double NextEventTime() const;

    // Bytes ready to be sent, oldest first; Consume drops those that were sent.
    std::span<const std::uint8_t> Output() const;
    void Consume(std::size_t count);

    bool Streaming() const { return streaming_; }
    std::uint64_t LostRecords() const { return lost_; }

  private:
    void Execute(char letter, double now);
    void AnswerLoneDollar();
    void Reply(std::string_view text);
    void Send(const BoardRecord& record);
    std::size_t Pending() const { return output_.size() - head_; }

    MotionProfile profile_;
    BoardSettings settings_;
    RecordSource source_;
    std::optional<BoardRecord> next_;
    bool streaming_ = false;
    double streamStart_ = 0;
    std::int64_t zero_ = 0;
    std::optional<double> loneDollarDue_;
    std::vector<std::uint8_t> output_;
    std::size_t head_ = 0;
    std::uint64_t lost_ = 0;
};

}  // namespace tavrix::sim
