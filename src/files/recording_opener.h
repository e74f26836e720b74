#pragma once

// "Open...": brings a measurement back. A saved data file ("mazo01") resets the displays
// and takes the board's sampling time; the program's own samples file and a raw capture of
// the board's stream are replayed through the analysis, so the values list, both graphs
// and the speed bar show the set again as they showed it live.

#include <QString>
#include <cstdint>
#include <functional>

#include "device/live_views.h"
#include "device/prompts.h"
#include "engine/acquisition_session.h"
#include "engine/analysis.h"
#include "engine/model.h"
#include "engine/text_format.h"

class QWidget;

namespace tavrix {

struct RecordingOpenerServices {
    // Replays the file; its link gives the board's scales, the file the link kind.
    AcquisitionSession& session;
    std::int32_t& deviceSamplingTime;
    const TestParameters& test;
    AnalysisDisplay& display;
    LiveTimeGraph& graph;
    Prompts& prompts;
    TextLocale locale;
    std::function<void()> reset;      // resets the acquisition data and displays
    std::function<QString()> folder;  // where the dialog opens
    QWidget* progressParent = nullptr;
    // Shows the athlete, load and exercise a reopened repetitions file names, and its path.
    std::function<void(const QString& caption, const QString& path)> showOpenedSet;
    // Where a repetitions file's rows go when not to `display`: the values list and the
    // repetition graph alone, since the file holds no samples to work figures out from.
    AnalysisDisplay* rowsOnly = nullptr;
};

class RecordingOpener {
  public:
    enum class Kind { None, DataFile, SamplesFile, SerialCapture, HidCapture, RepetitionsFile };

    explicit RecordingOpener(RecordingOpenerServices services) : s_(std::move(services)) {}

    // Asks for a file and opens it; a cancelled dialog changes nothing.
    Kind mnuFileApri_Click();
    // Opens the file as the kind Recognise finds. A file of no known kind is refused with
    // " File non compatibile!" and leaves the current set as it was; None then, and when the
    // file could not be read at all.
    Kind OpenFile(const QString& path);

    // What a file holds, from its first bytes and its name: the program's signatures first
    // (samples file, saved data file, repetitions file), then the raw captures by their extension
    // (".bin" the serial stream, ".hid" the USB reports). Anything else, an empty file included, is
    // None: guessing would replay another program's bytes as a set.
    static Kind Recognise(const QString& path, const QByteArray& start, qint64 size);

    // Samples between two looks at the event queue and the progress bar.
    static constexpr std::uint64_t kSamplesPerBreath = 4096;

  private:
    Kind OpenDataFile(const QString& path);
    Kind OpenSamplesFile(const QString& path);
    Kind OpenCapture(const QString& path, Kind kind);

    RecordingOpenerServices s_;
};

}  // namespace tavrix
