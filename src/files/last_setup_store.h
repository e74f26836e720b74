#pragma once

// The last confirmed team and athlete and their list positions, kept as strings in the
// per-user settings store, section "funz": "user_name", "user_pos", "team", "team_pos".

#include <QSettings>
#include <QString>
#include <cstdint>
#include <optional>

namespace tavrix {

struct LastSetup {
    QString athlete;
    std::int32_t athletePos = 0;
    QString team;
    std::int32_t teamPos = 0;
};

// The program passes QSettings("Tavrix", "Tavrix"); tests pass a store of their own.
class LastSetupStore {
  public:
    explicit LastSetupStore(QSettings& settings) : settings_(settings) {}

    // Missing values read as "" and 0; positions are rounded to whole numbers.
    LastSetup Read() const;
    // Writes the four values in the order above; the reason when the store refused them.
    std::optional<QString> Write(const LastSetup& last);

  private:
    QSettings& settings_;
};

}  // namespace tavrix
