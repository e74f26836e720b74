#pragma once

// What a live page shows of one station, and the message that carries it. One message holds
// the whole state, never a difference: a page that opens, or comes back after a dropped
// connection, is right after the first message it gets.

#include <QByteArray>
#include <QString>
#include <optional>

namespace tavrix {

enum class StationEvent { State, SetStarted, Repetition, SetStopped };

struct StationState {
    QString station;
    bool local = false;  // this program's own station; never true of a message from elsewhere
    QString team;
    QString athlete;
    QString exercise;
    double loadKg = 0;
    bool acquiring = false;
    StationEvent event = StationEvent::State;

    // The last repetition of the set in progress or of the last set; count 0: none yet.
    int count = 0;
    bool propulsive = false;  // the velocity shown is the mean propulsive one
    double velocity = 0;      // m/s
    QString velocityText;     // as the set panel writes it
    QString velocityColour;   // "#rrggbb", the band's
    double velocityLoss = 0;  // %
    QString lossText;
    QString lossColour;
    bool cutOff = false;
    int cutOffRepetition = 0;        // the repetition that reached the cut-off
    qint64 lastRepetitionAtMs = 0;   // wall clock, ms since the epoch; 0 for none
    qint64 repetitionEndedAtUs = 0;  // wall clock, µs, when the station's analysis closed it
    // The serving program's clock when it last heard from the station: a page tells a station
    // that went quiet (switched off, its network gone) from one that is merely resting.
    qint64 heardAtMs = 0;
    // How long the station may stay silent before a page shows it stale (the board's choice).
    qint64 staleAfterMs = 0;
};

// The message of a state: a JSON object with "type":"station". sentAtMs is the station's
// clock at sending, so a page works out "time since the last repetition" from its own
// clock without trusting the two clocks to agree.
QByteArray StationMessage(const StationState& state, qint64 sentAtMs);

// Reads a station message back (from another source of station events, or a test); nothing
// when it is not one: wrong type, no station name, or not JSON. sentAtMs, when given, gets the
// sender's clock at sending (0 when the message has none).
std::optional<StationState> StationFromMessage(const QByteArray& message,
                                               qint64* sentAtMs = nullptr);

// The message of a state as a station publishes it to the other stations of its club: the
// figures the pages show and nothing else, every text cut to a length that keeps the whole
// well under PostgreSQL's 8000-byte limit for a notification. Empty if it still would not fit.
QByteArray ClubMessage(const StationState& state, qint64 sentAtMs);
inline constexpr int kMaxClubMessageBytes = 4000;

const char* EventName(StationEvent event);

}  // namespace tavrix
