/*
 * Keeps one QCustomPlot text item, created on the owner in the constructor and removed from it in
 * the destructor. Text and position live only in that item and are read and written there.
 */
#include "graphs/kit/graph_annotation.h"

#include <qcustomplot.h>

namespace tavrix::kit {

GraphAnnotation::GraphAnnotation(QCustomPlot* owner, const QString& name, const QString& text,
                                 const QPointF& where)
    : owner_(owner), name_(name), item_(new QCPItemText(owner)) {
    item_->setSelectable(false);
    // Ratio coordinates make setPosition take fractions of the axis rect rather than axis values.
    item_->position->setType(QCPItemPosition::ptAxisRectRatio);
    // With top-left alignment the given point is the box's top-left corner, so (0,0) keeps the
    // whole box inside the plot area.
    item_->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    item_->setTextAlignment(Qt::AlignLeft);
    item_->setPadding(QMargins(4, 2, 4, 2));
    item_->setBrush(QColor(255, 255, 255, 210));
    item_->setPen(QPen(QColor(160, 160, 160)));
    item_->setColor(Qt::black);
    setPosition(where);
    setText(text);
}

GraphAnnotation::~GraphAnnotation() {
    owner_->removeItem(item_);
}

QString GraphAnnotation::text() const {
    return item_->text();
}

void GraphAnnotation::setText(const QString& text) {
    item_->setText(text);
}

QPointF GraphAnnotation::position() const {
    return item_->position->coords();
}

void GraphAnnotation::setPosition(const QPointF& where) {
    item_->position->setCoords(where);
}

}  // namespace tavrix::kit
