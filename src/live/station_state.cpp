/*
 * Turns a StationState into compact JSON and reads such JSON back. StationMessage writes every
 * field. StationFromMessage treats its input as foreign: it caps texts, passes only "#rrggbb"
 * colours, maps unknown events to State and keeps only plausible times. It never reads local,
 * heardAt or staleAfter, so those keep their defaults. ClubMessage cuts a copy down and clears the
 * fields a receiver sets for itself before calling StationMessage, and returns nothing when the
 * result is still over the limit.
 */
#include "live/station_state.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tavrix {

namespace {

constexpr int kMaxTextLength = 200;  // no name on a tile is longer; a foreign message may be

QString Bounded(const QJsonValue& v) {
    // Missing and non-string values read as empty; longer strings are cut to 200 characters.
    return v.toString().left(kMaxTextLength);
}

// Any unknown or missing event name reads as State, so an unexpected event still updates a page as
// a plain state.
StationEvent EventOf(const QString& name) {
    if (name == QLatin1String("start"))
        return StationEvent::SetStarted;
    if (name == QLatin1String("repetition"))
        return StationEvent::Repetition;
    if (name == QLatin1String("stop"))
        return StationEvent::SetStopped;
    return StationEvent::State;
}

QString ColourOrNone(const QJsonValue& v) {
    // Only "#rrggbb" reaches a page's style.
    const QString s = v.toString();
    // "#1A2b3C" passes; "red", "#12345" and "#12345g" all become empty, so a page gets no colour
    // rather than arbitrary style text.
    if (s.size() != 7 || s[0] != QLatin1Char('#'))
        return {};
    for (int i = 1; i < 7; ++i) {
        if (!s[i].isDigit() && !(s[i] >= QLatin1Char('a') && s[i] <= QLatin1Char('f')) &&
            !(s[i] >= QLatin1Char('A') && s[i] <= QLatin1Char('F')))
            return {};
    }
    return s;
}

// A time from outside, in ms or µs since the epoch: a number out of any clock's range (or
// none) is no time, and never reaches an integer it does not fit.
qint64 TimeOrNone(const QJsonValue& v) {
    // A missing or non-number value reads as 0 and is refused; so are NaN (which fails t > 0),
    // negatives and anything past kLatest.
    const double t = v.toDouble();
    constexpr double kLatest = 9.0e15;  // µs: the year 2255; ms: far beyond
    if (!(t > 0) || t > kLatest)
        return 0;
    // kLatest lies below 2^53 (about 9.007e15), so every accepted value is an exact integer in a
    // double and fits a qint64.
    return static_cast<qint64>(t);
}

}  // namespace

const char* EventName(StationEvent event) {
    switch (event) {
        case StationEvent::SetStarted:
            return "start";
        case StationEvent::Repetition:
            return "repetition";
        case StationEvent::SetStopped:
            return "stop";
        case StationEvent::State:
            break;
    }
    // State reaches this return through the switch's break, as would any value the switch does not
    // list.
    return "state";
}

QByteArray StationMessage(const StationState& s, qint64 sentAtMs) {
    QJsonObject o;
    o[QStringLiteral("type")] = QStringLiteral("station");
    o[QStringLiteral("event")] = QString::fromLatin1(EventName(s.event));
    o[QStringLiteral("station")] = s.station;
    o[QStringLiteral("local")] = s.local;
    o[QStringLiteral("team")] = s.team;
    o[QStringLiteral("athlete")] = s.athlete;
    o[QStringLiteral("exercise")] = s.exercise;
    o[QStringLiteral("loadKg")] = s.loadKg;
    o[QStringLiteral("acquiring")] = s.acquiring;
    o[QStringLiteral("count")] = s.count;
    o[QStringLiteral("propulsive")] = s.propulsive;
    o[QStringLiteral("velocity")] = s.velocity;
    o[QStringLiteral("velocityText")] = s.velocityText;
    o[QStringLiteral("velocityColour")] = s.velocityColour;
    o[QStringLiteral("velocityLoss")] = s.velocityLoss;
    o[QStringLiteral("lossText")] = s.lossText;
    o[QStringLiteral("lossColour")] = s.lossColour;
    o[QStringLiteral("cutOff")] = s.cutOff;
    o[QStringLiteral("cutOffRepetition")] = s.cutOffRepetition;
    // Times go out as JSON numbers, which are doubles; values below 2^53 survive the round trip
    // exactly.
    o[QStringLiteral("lastRepetitionAt")] = static_cast<double>(s.lastRepetitionAtMs);
    o[QStringLiteral("repetitionEndedAtUs")] = static_cast<double>(s.repetitionEndedAtUs);
    o[QStringLiteral("heardAt")] = static_cast<double>(s.heardAtMs);
    o[QStringLiteral("staleAfter")] = static_cast<double>(s.staleAfterMs);
    o[QStringLiteral("sentAt")] = static_cast<double>(sentAtMs);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<StationState> StationFromMessage(const QByteArray& message, qint64* sentAtMs) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(message, &error);
    // Not JSON, a top-level array or a wrong "type" all give nothing.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("type")).toString() != QLatin1String("station"))
        return std::nullopt;
    StationState s;
    // The name is capped before the blank check, so a name made only of spaces is refused.
    s.station = Bounded(o.value(QStringLiteral("station")));
    if (s.station.trimmed().isEmpty())
        return std::nullopt;
    s.event = EventOf(o.value(QStringLiteral("event")).toString());
    s.team = Bounded(o.value(QStringLiteral("team")));
    s.athlete = Bounded(o.value(QStringLiteral("athlete")));
    s.exercise = Bounded(o.value(QStringLiteral("exercise")));
    // Numbers and flags that are missing or of another JSON type fall back to Qt's defaults of 0
    // and false.
    s.loadKg = o.value(QStringLiteral("loadKg")).toDouble();
    s.acquiring = o.value(QStringLiteral("acquiring")).toBool();
    s.count = o.value(QStringLiteral("count")).toInt();
    s.propulsive = o.value(QStringLiteral("propulsive")).toBool();
    s.velocity = o.value(QStringLiteral("velocity")).toDouble();
    s.velocityText = Bounded(o.value(QStringLiteral("velocityText")));
    s.velocityColour = ColourOrNone(o.value(QStringLiteral("velocityColour")));
    s.velocityLoss = o.value(QStringLiteral("velocityLoss")).toDouble();
    s.lossText = Bounded(o.value(QStringLiteral("lossText")));
    s.lossColour = ColourOrNone(o.value(QStringLiteral("lossColour")));
    s.cutOff = o.value(QStringLiteral("cutOff")).toBool();
    s.cutOffRepetition = o.value(QStringLiteral("cutOffRepetition")).toInt();
    s.lastRepetitionAtMs = TimeOrNone(o.value(QStringLiteral("lastRepetitionAt")));
    s.repetitionEndedAtUs = TimeOrNone(o.value(QStringLiteral("repetitionEndedAtUs")));
    // sentAtMs is optional; when given it gets 0 for a missing or out-of-range time.
    if (sentAtMs)
        *sentAtMs = TimeOrNone(o.value(QStringLiteral("sentAt")));
    return s;
}

QByteArray ClubMessage(const StationState& state, qint64 sentAtMs) {
    // Names as long as a tile shows them, figures as long as a figure is: even written with
    // every character escaped the message stays far below the limit.
    constexpr int kName = 60;
    constexpr int kFigure = 16;
    StationState s = state;
    s.local = false;  // only the program that serves a page knows which station is its own
    // A 100-character station name goes out as its first 60 characters.
    s.station = s.station.left(kName);
    s.team = s.team.left(kName);
    s.athlete = s.athlete.left(kName);
    s.exercise = s.exercise.left(kName);
    s.velocityText = s.velocityText.left(kFigure);
    s.lossText = s.lossText.left(kFigure);
    s.heardAtMs = 0;  // the board that hears it sets its own
    s.staleAfterMs = 0;
    QByteArray message = StationMessage(s, sentAtMs);
    // The size is checked after cutting; a caller gets an empty array and has nothing to publish.
    if (message.size() > kMaxClubMessageBytes)
        return {};
    return message;
}

}  // namespace tavrix
