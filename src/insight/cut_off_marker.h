#pragma once

// The mark of the repetition that reached the velocity-loss cut-off on the repetition graph:
// a red vertical line at its x with a caption. Drawn straight on the graph's plot, so it is
// no part of the graph's design and never lands in its file.

namespace tavrix::kit {
class Graph;
}
class QCPItemStraightLine;
class QCPItemText;

namespace tavrix {

class CutOffMarker {
  public:
    explicit CutOffMarker(kit::Graph& graph);
    ~CutOffMarker();
    CutOffMarker(const CutOffMarker&) = delete;
    CutOffMarker& operator=(const CutOffMarker&) = delete;

    void Show(double x);
    void Hide();
    bool Visible() const;
    double X() const;

  private:
    kit::Graph& graph_;
    QCPItemStraightLine* line_;
    QCPItemText* caption_;
};

}  // namespace tavrix
