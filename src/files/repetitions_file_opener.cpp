#include "files/repetitions_file_opener.h"

#include "files/setup_state.h"

namespace tavrix {

bool LooksLikeRepetitionsFile(const QByteArray& start) {
    static constexpr char kPattern[] = "00 00 0000;";
    if (start.size() < 11)
        return false;
    for (int i = 0; i < 11; ++i) {
        const char c = start[i];
        if (kPattern[i] == '0' ? (c < '0' || c > '9') : c != kPattern[i])
            return false;
    }
    return true;
}

std::optional<RepetitionsFile> ReadRepetitionsFileAt(const QString& path) {
    return ReadRepetitionsFile(PathBytes(path), nullptr);
}

void LayOutRepetitions(const RepetitionsFile& file, AcquisitionSession& session,
                       const TestParameters& test, AnalysisDisplay& display,
                       const TextLocale& locale) {
    std::vector<RepetitionRecord> listed(1);  // element 0, before the first listed
    listed.reserve(file.lines.size() + 2);
    for (const RepetitionLine& line : file.lines) {
        auto v = [&](RepetitionColumn c) { return static_cast<float>(line.values[c]); };
        RepetitionRecord r;
        r.StartTime = v(kColStartTime);
        r.ConcLasting = v(kColConcLasting);
        r.ConcShift = v(kColConcShift);
        r.ConcAvgSpeed = v(kColConcAvgSpeed);
        r.ConcMaxSpeed = v(kColConcMaxSpeed);
        r.ConcTimeOnMaxSpeed = v(kColConcTimeOnMaxSpeed);
        r.ConcShiftOnMaxSpeed = v(kColConcShiftOnMaxSpeed);
        r.EccDuration = v(kColEccDuration);
        r.EccShift = v(kColEccShift);
        r.EccAvgSpeed = v(kColEccAvgSpeed);
        r.EccMaxSpeed = v(kColEccMaxSpeed);
        r.EccTimeOnMaxSpeed = v(kColEccTimeOnMaxSpeed);
        r.EccShiftOnMaxSpeed = v(kColEccShiftOnMaxSpeed);
        r.Note = line.note;
        listed.push_back(std::move(r));
    }
    // As after the last listed repetition of a live set: the next one would be in progress.
    listed.emplace_back();
    session.LoadRepetitions(std::move(listed));
    const std::vector<RepetitionRecord>& repetitions = session.Repetitions();
    for (std::size_t k = 1; k + 1 < repetitions.size(); ++k) {
        const RepetitionRecord& r = repetitions[k];
        FinishedRepetition f;
        f.number = static_cast<std::int32_t>(k);
        f.columns = ValueRowOf(f.number, r, locale);
        f.concAvgSpeed = r.ConcAvgSpeed;
        f.colour = BandColourOf(r.ConcAvgSpeed, test);
        f.repetitionGraph = {r.ConcLasting, r.ConcAvgSpeed, 0.0f};
        display.RepetitionFinished(f);
    }
}

QString OpenedSetCaption(const RepetitionsFile& file, const TextLocale& locale) {
    return QStringLiteral("Athlete: ") + FromLatin1(file.athlete) +
           QStringLiteral("    Load (Kg): ") +
           QString::fromStdString(FormatFixed(file.loadKg, 1, locale)) +
           QStringLiteral("    Exercise: ") + FromLatin1(file.exercise);
}

}  // namespace tavrix
