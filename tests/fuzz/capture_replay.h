#pragma once

// A raw capture of the board's stream through decoding, block processing, the repetition
// analysis and the two CSV files, as "Open..." and the command-line analysis take it. Run with
// the scales of a known board and of an unknown one, charting on.
//
// Every run starts from a fresh acquisition state, except that its store keeps the chunk of
// the run before, as a recording after a recording does: mapping and touching a new 2 MiB
// chunk would cost more than the replay itself.

#include <sstream>
#include <string>
#include <vector>

#include "engine/board.h"
#include "engine/capture_replay.h"
#include "engine/csv_files.h"
#include "fuzz_input.h"

namespace tavrix::fuzz {

class KeptRows final : public AnalysisDisplay {
  public:
    void RepetitionFinished(const FinishedRepetition& r) override { rows.push_back(r.columns); }
    void TimeGraphCleared() override {}
    void CursorsMoved(float, float) override {}
    std::vector<ValueRow> rows;
};

inline AcquisitionState& FreshState() {
    static AcquisitionState state;
    SampleStore kept = std::move(state.Samples);
    kept.clear();
    state = AcquisitionState();
    state.Samples = std::move(kept);
    return state;
}

inline void ReplayInput(const std::uint8_t* data, std::size_t size, LinkKind kind) {
    TestParameters test;
    test.AthleteName = "Anna";
    test.ExerciseId = "squat";
    test.Vmax = 1000;
    test.UpperLimitPct = 80;
    test.LowerLimitPct = 40;
    test.MinShiftMm = 100;
    const TextLocale locale = TextLocale::C();
    for (const int boardType : {1, 0}) {
        LinkState link;
        UseBoardScales(link, ScalesForBoardType(boardType));
        link.SerialLink = kind == LinkKind::Serial;
        link.HidLink = kind == LinkKind::Hid;
        AcquisitionState& state = FreshState();
        state.BeginAcquisition();
        state.MemoOn = true;
        KeptRows list;
        RepetitionAnalysis analysis(state, test, list, locale);
        BlockProcessor processor(state, link, analysis);
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        std::size_t charted = 0;
        const ReplayOutcome outcome =
            ReplayCapture(in, kind, link, processor,
                          [&](std::span<const ChartPoint> points) { charted += points.size(); });
        const std::size_t recordBytes =
            kind == LinkKind::Serial ? kSerialRecordBytes : kHidReportBytes / kMaxBlockRecords;
        Require(outcome.records == (size - outcome.danglingBytes) / recordBytes,
                "every whole record is analysed");
        Require(charted <= outcome.records, "no more points charted than records");
        Require(static_cast<std::uint64_t>(state.SampleCount()) <= outcome.records,
                "no more samples recorded than records");

        std::ostringstream samples, repetitions;
        WriteSamplesCsv(samples, state.Samples, locale);
        WriteRepetitionsCsv(repetitions, list.rows, state.Repetitions, test, DateTime{}, locale);
    }
}

}  // namespace tavrix::fuzz
