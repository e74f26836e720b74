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
    // Called at once when a set stops, before anything else can run: the set's files are
    // written from what this keeps, whatever is done afterwards.
    virtual void SetStopped() = 0;
    // Writes the set kept at the last stop to where recording puts its files, without asking,
    // and calls finished once acquisition control may go on (the writing itself may still run
    // elsewhere). Control stays in its saving state until then.
    virtual void SaveStoppedSet(std::function<void()> finished) = 0;
    // The data and displays have been reset: what is shown is no longer a stopped set.
    virtual void DataReset() = 0;
};

}  // namespace tavrix
