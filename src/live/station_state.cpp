#include "live/station_state.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tavrix {

namespace {

constexpr int kMaxTextLength = 200;  // no name on a tile is longer; a foreign message may be

QString Bounded(const QJsonValue& v) {
    return v.toString().left(kMaxTextLength);
}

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
    if (s.size() != 7 || s[0] != QLatin1Char('#'))
        return {};
    for (int i = 1; i < 7; ++i) {
        if (!s[i].isDigit() && !(s[i] >= QLatin1Char('a') && s[i] <= QLatin1Char('f')) &&
            !(s[i] >= QLatin1Char('A') && s[i] <= QLatin1Char('F')))
            return {};
    }
    return s;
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
    o[QStringLiteral("lastRepetitionAt")] = static_cast<double>(s.lastRepetitionAtMs);
    o[QStringLiteral("repetitionEndedAtUs")] = static_cast<double>(s.repetitionEndedAtUs);
    o[QStringLiteral("sentAt")] = static_cast<double>(sentAtMs);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<StationState> StationFromMessage(const QByteArray& message) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("type")).toString() != QLatin1String("station"))
        return std::nullopt;
    StationState s;
    s.station = Bounded(o.value(QStringLiteral("station")));
    if (s.station.trimmed().isEmpty())
        return std::nullopt;
    s.event = EventOf(o.value(QStringLiteral("event")).toString());
    s.team = Bounded(o.value(QStringLiteral("team")));
    s.athlete = Bounded(o.value(QStringLiteral("athlete")));
    s.exercise = Bounded(o.value(QStringLiteral("exercise")));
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
    s.lastRepetitionAtMs =
        static_cast<qint64>(o.value(QStringLiteral("lastRepetitionAt")).toDouble());
    s.repetitionEndedAtUs =
        static_cast<qint64>(o.value(QStringLiteral("repetitionEndedAtUs")).toDouble());
    return s;
}

}  // namespace tavrix
