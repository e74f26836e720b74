// The simulated board's command reader: whatever a program writes to it, whenever, the board
// answers without fault and its output stays within its backlog. The first byte picks the
// board's settings; after it a 0xFF byte lets 10 ms pass (the board streams what is due and
// half of its output is taken), any other byte arrives at the board. A run's board time ends
// at one second: past it a 0xFF byte only takes output. Every command and timer of the board
// is reached well within a second, while a long input's minutes of streaming would only make
// each run slower.

#include <algorithm>

#include "fuzz_input.h"
#include "simulation/simulated_board.h"

using namespace tavrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // A short lift up and down with a rest between, in straight lines: the motion is not what
    // is tested here, and a squat set's curves would spend each run working out its records.
    static const sim::MotionProfile profile = *sim::MotionProfile::FromCsvText(
        "time_s,position_mm\n0,0\n0.3,150\n0.5,150\n0.8,0\n", "up and down", nullptr);
    sim::BoardSettings settings;
    settings.boardType = data[0] & 0x03;
    settings.idle = data[0] & 0x04 ? sim::IdleMode::Silent : sim::IdleMode::Records;
    settings.answers = (data[0] & 0x08) == 0;
    settings.realTime = (data[0] & 0x10) == 0;
    sim::SimulatedBoard board(profile, settings);

    constexpr double kStep = 0.01;
    constexpr double kLastStep = 1.0;
    double now = 0;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0xFF) {
            if (now < kLastStep)
                now += kStep;
            board.Advance(now);
            board.Consume((board.Output().size() + 1) / 2);
        } else {
            board.Receive(std::span(data + i, 1), now);
        }
        fuzz::Require(board.Output().size() <= sim::SimulatedBoard::kMaxBacklog + 64,
                      "the board's output stays within its backlog");
    }
    // A last stretch of streaming after the commands: a twentieth of a second shows what a
    // longer one would, for less of each run's time.
    now += 0.05;
    board.Advance(now);
    fuzz::Require(board.NextEventTime() >= now, "nothing left due in the past");
    board.Consume(board.Output().size());
    return 0;
}
