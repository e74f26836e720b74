#pragma once

// Writes the samples file and the repetitions file of the acquisition. With an empty name
// they go to the athlete's folder under their default names, without asking: a recorded set
// never ends without both of its files. Every failure is shown with its reason.

#include <QLocale>
#include <QString>
#include <functional>
#include <vector>

#include "acquisition/acquisition_views.h"
#include "device/prompts.h"
#include "engine/analysis.h"
#include "engine/insight.h"
#include "engine/model.h"
#include "files/setup_state.h"

namespace tavrix {

// Shown without blocking while the repetitions file is written, one step a row.
class ProgressWindow {
  public:
    virtual ~ProgressWindow() = default;
    virtual void ShowProgress() = 0;
    virtual void SetMaximum(int maximum) = 0;
    virtual void SetValue(int value) = 0;
    virtual void CloseProgress() = 0;
};

class MeasurementFilesWriter : public MeasurementFiles {
  public:
    using RowSource = std::function<std::vector<ValueRow>()>;
    using Now = std::function<QDateTime()>;

    MeasurementFilesWriter(const AcquisitionState& state, const TestParameters& test,
                           const SetupState& setup, RowSource rows, Prompts& prompts,
                           QLocale locale = QLocale(), Now now = {});

    void Save_Full_File_csv(const QString& fileName) override;
    // Whether the samples file would hold any sample; when not, says so and that DATA STORAGE
    // keeps them, so "Save full file as..." never leaves a file of headers alone unexplained.
    bool SamplesToSave();
    void Save_Data_File_csv(const QString& fileName) override;

    // Where files without a name go: the athlete's folder, or the program folder before a
    // set-up names an athlete.
    QString DefaultFolder() const;
    QString DefaultSamplesPath() const;
    QString DefaultRepetitionsPath() const;
    void SetProgressWindow(ProgressWindow* window) { progress_ = window; }
    // With a set attached, the repetitions file written at the end of a recording (the one
    // without a name) has the set file beside it, carrying the set-up's notes.
    void SetTrainingSet(const SetTracker* set) { set_ = set; }
    // Told the path of each set file once it is written, so the set can be typed and rated.
    void SetOnSetFileWritten(std::function<void(const QString&)> told) {
        setFileWritten_ = std::move(told);
    }
    static QString SetFilePathFor(const QString& repetitionsPath);

    // The path of the last file written, empty when none.
    QString lastWritten() const { return lastWritten_; }

  private:
    const AcquisitionState& state_;
    const TestParameters& test_;
    const SetupState& setup_;
    RowSource rows_;
    Prompts& prompts_;
    QLocale locale_;
    Now now_;
    QString lastWritten_;
    ProgressWindow* progress_ = nullptr;
    const SetTracker* set_ = nullptr;
    std::function<void(const QString&)> setFileWritten_;
};

}  // namespace tavrix
