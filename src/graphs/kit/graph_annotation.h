#pragma once

// A named text of a Graph, placed by fractions of the plot area (0,0 top left, 1,1 bottom
// right) so it stays in view whatever the axis ranges.

#include <QPointF>
#include <QString>

class QCustomPlot;
class QCPItemText;

namespace tavrix::kit {

class GraphAnnotation {
  public:
    GraphAnnotation(QCustomPlot* owner, const QString& name, const QString& text,
                    const QPointF& where);
    ~GraphAnnotation();
    GraphAnnotation(const GraphAnnotation&) = delete;
    GraphAnnotation& operator=(const GraphAnnotation&) = delete;

    const QString& name() const { return name_; }
    QString text() const;
    void setText(const QString& text);
    QPointF position() const;
    void setPosition(const QPointF& where);

  private:
    QCustomPlot* owner_;
    QString name_;
    QCPItemText* item_;
};

}  // namespace tavrix::kit
