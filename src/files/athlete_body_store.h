#pragma once

// An athlete's body mass, kept in the athlete's folder beside the configuration file as
// athlete.ini: "body_mass_kg=72.5" under [athlete]. The configuration file keeps its layout, and
// a file in the folder goes wherever the folder goes (copied to another station, backed up,
// imported into the training log), which a per-user setting would not; it also goes with the
// athlete when the folder is removed.

#include <QString>
#include <optional>

#include "files/setup_state.h"

namespace tavrix {

// The body masses the set-up takes, in kg: above nothing, below a tonne.
inline constexpr double kLightestBodyKg = 0.1;
inline constexpr double kHeaviestBodyKg = 999.9;

// The body mass kept in an athlete's folder (an import reads folders, not the set-up);
// nothing when not known or not a body mass.
std::optional<double> BodyMassInFolder(const QString& athleteFolder);

class AthleteBodyStore {
  public:
    explicit AthleteBodyStore(const SetupState& setup) : setup_(setup) {}

    // Nothing when not known: no athlete, no file, no value, or a value that is not a body
    // mass (a file edited by hand is outside input).
    std::optional<double> BodyMassKg(const QString& team, const QString& athlete) const;
    // Keeps the mass, or forgets it when nothing is given, in the athlete's folder, which must
    // exist. The reason when it was refused or could not be written.
    std::optional<QString> SetBodyMassKg(const QString& team, const QString& athlete,
                                         std::optional<double> kg);

    // Where the athlete's file is; empty when the names cannot make a folder.
    QString FilePath(const QString& team, const QString& athlete) const;

  private:
    const SetupState& setup_;
};

}  // namespace tavrix
