#pragma once

// The velocity-loss cut-off of each test (exercise), kept in the set-up's folder beside the
// lists file as ini/cutoff.ini, one "exercise=percent" a line under [cutoff]. A test never
// given one has the default; 0 means none.

#include <QString>
#include <string>

#include "files/setup_state.h"

namespace tavrix {

class CutoffStore {
  public:
    explicit CutoffStore(const SetupState& setup) : setup_(setup) {}

    float CutoffFor(const std::string& exerciseId) const;
    // Values outside 0 to 100 are refused (false, nothing stored).
    bool SetCutoff(const std::string& exerciseId, float pct);

    QString FilePath() const;

  private:
    const SetupState& setup_;
};

}  // namespace tavrix
