#pragma once

// The saved look of a Graph: axes with their ranges, plot colours, cursor positions, annotation
// texts and the interaction mode, and its JSON file. Reading checks the whole file before
// anything is used, so a malformed file is refused as a whole.

#include <optional>

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>

namespace tavrix::kit {

struct AxisStyle {
    QString name;
    QString caption;
    double minimum = 0;
    double maximum = 10;
    bool autoScale = false;
    bool visible = true;
};

struct PlotStyle {
    QString name;
    QString yAxis;
    QColor color;
    double lineWidth = 1;
};

struct CursorStyle {
    QString name;
    double x = 0;
    QColor color;
    int plot = 1;
};

struct AnnotationStyle {
    QString name;
    QString text;
    QPointF position;
};

struct GraphStyle {
    QString caption;
    int interactionMode = 2;
    QList<AxisStyle> axes;
    QList<PlotStyle> plots;
    QList<CursorStyle> cursors;
    QList<AnnotationStyle> annotations;
};

QJsonObject styleToJson(const GraphStyle& style);
std::optional<GraphStyle> styleFromJson(const QJsonObject& json, QString* error = nullptr);

// Writes the whole file or nothing: a failed write leaves any previous file as it was.
bool writeStyleFile(const QString& path, const GraphStyle& style, QString* error = nullptr);
std::optional<GraphStyle> readStyleFile(const QString& path, QString* error = nullptr);

}  // namespace tavrix::kit
