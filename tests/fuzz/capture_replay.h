#pragma once

// A raw capture of the board's stream through decoding, block processing, the repetition
// analysis and the two CSV files, as "Open..." and the command-line analysis take it. Run with
// the scales of a known board and of an unknown one, charting on.
//
// Every run is a new acquisition of one session, as a set after a set is, so its store keeps
// the chunk of the run before: mapping and touching a new 2 MiB chunk would cost more than
// the replay itself.

#include <sstream>
#include <string>
#include <vector>

#include "engine/acquisition_session.h"
#include "engine/board.h"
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

inline void ReplayInput(const std::uint8_t* data, std::size_t size, LinkKind kind) {
    static const TextLocale locale = TextLocale::C();
    static const TestParameters test = [] {
        TestParameters t;
        t.AthleteName = "Anna";
        t.ExerciseId = "squat";
        t.Vmax = 1000;
        t.UpperLimitPct = 80;
        t.LowerLimitPct = 40;
        t.MinShiftMm = 100;
        return t;
    }();
    static LinkState link;
    static AcquisitionSession session(link, test, locale);
    for (const int boardType : {1, 0}) {
        UseBoardScales(link, ScalesForBoardType(boardType));
        link.Kind = kind;
        KeptRows list;
        session.ShowOn(list);
        session.Begin();
        session.SetRecording(true);
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        std::size_t charted = 0;
        const ReplayOutcome outcome = session.ReplayCapture(
            in, kind, [&](std::span<const ChartPoint> points) { charted += points.size(); });
        const std::size_t recordBytes =
            kind == LinkKind::Serial ? kSerialRecordBytes : kHidReportBytes / kMaxBlockRecords;
        Require(outcome.records == (size - outcome.danglingBytes) / recordBytes,
                "every whole record is analysed");
        Require(charted <= outcome.records, "no more points charted than records");
        Require(static_cast<std::uint64_t>(session.SampleCount()) <= outcome.records,
                "no more samples recorded than records");

        std::ostringstream samples, repetitions;
        WriteSamplesCsv(samples, session.Samples(), locale);
        WriteRepetitionsCsv(repetitions, list.rows, session.Repetitions(), test, DateTime{},
                            locale);
    }
}

}  // namespace tavrix::fuzz
