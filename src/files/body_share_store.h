#pragma once

// The share of the athlete's body mass that moves with the bar in each exercise, kept in the
// set-up's folder beside the lists file as ini/body_share.ini, one "exercise=percent" a line
// under [body_share]. An exercise never given one has its default (DefaultBodySharePct): the
// lists file's layout stays as it is.

#include <QString>

#include "files/setup_state.h"

namespace tavrix {

class BodyShareStore {
  public:
    explicit BodyShareStore(const SetupState& setup) : setup_(setup) {}

    float ShareFor(const QString& exerciseId) const;  // %
    // Values outside 0 to 100 are refused (false, nothing stored); false too when the file
    // could not be written.
    bool SetShare(const QString& exerciseId, float pct);

    QString FilePath() const;

  private:
    const SetupState& setup_;
};

}  // namespace tavrix
