#pragma once

// What acquisition control changes outside the data: the displays a reset clears, the start
// button it puts back, and the measurement files a stop writes while recording is on. The
// graph window, the command panel and the file writers implement these.

#include <QString>
#include <functional>

namespace tavrix {

class AcquisitionDisplays {
  public:
    virtual ~AcquisitionDisplays() = default;
    // Empties every column of the values list, clears the repetition graph, sets the speed
    // bar to 0, clears the time graph, charts the single value 0 (x increment 0) on its
    // speed plot (1) and position plot (6) and redraws it.
    virtual void AcquisitionDataReset() = 0;
};

class StartButtonView {
  public:
    virtual ~StartButtonView() = default;
    // Sets Button_start's value from code. It must not raise the button's value-changed
    // event: the stop path runs once.
    virtual void SetStartButtonValue(bool on) = 0;
};

class MeasurementFiles {
  public:
    virtual ~MeasurementFiles() = default;
    // With an empty name each writes where recording puts its files, without asking.
    virtual void Save_Full_File_csv(const QString& fileName) = 0;
    virtual void Save_Data_File_csv(const QString& fileName) = 0;
    // Writes the set that has just stopped where recording puts its files, then calls
    // finished: at once, or later from the event loop when the writing goes on elsewhere.
    // Acquisition control stays in its saving state until then.
    virtual void SaveStoppedSet(std::function<void()> finished) {
        Save_Full_File_csv(QString());
        Save_Data_File_csv(QString());
        finished();
    }
};

}  // namespace tavrix
