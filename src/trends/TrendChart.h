#pragma once

#include "trends/TrendSeries.h"
#include "trends/TrendStore.h"
#include "trends/TrendView.h"

#include <QChartView>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QDateTimeAxis;
class QGraphicsLineItem;
class QValueAxis;

namespace quorvel {

// The chart of the Trends page: a wall-clock time axis, one value axis per unit shown, and the
// line of each reading shown. Qt Charts lays out and draws the axes; the lines are drawn by an
// item of our own over its plot area, because its line series can leave no gap in a line and
// build a hover outline of every line on each change, which costs a hundred times the drawing.
// The pointer zooms and pans; what it does is handed to the page, which owns the time window.
class TrendChart final : public QChartView {
public:
    explicit TrendChart(QWidget* parent = nullptr);

    struct Request {
        const TrendStore* store = nullptr;
        TimeWindow window{0, 0};
        std::array<bool, UnitReadingCount> shown{};
        bool autoscale = true;
    };
    void Draw(const Request& request);

    // The runs of a reading's line as last drawn, for checks.
    std::vector<std::vector<QPointF>> Runs(UnitReading reading) const;
    // The range of a value axis as last drawn; nothing while the axis is not shown.
    std::optional<std::pair<double, double>> AxisRange(TrendAxis axis) const;
    // Where the plot lies across the view, in pixels.
    int PlotLeft() const;
    int PlotWidth() const;
    // The cursor line at `fraction` of the plot's width, or none.
    void SetCursor(std::optional<double> fraction);

    // Wheel: the window's length scales by the factor around the pointer. Shift+wheel: the value
    // axes do. Drag: the window moves by the fraction of its width. Pointer: its place across
    // the plot, none when it leaves.
    std::function<void(double factor, double anchorFraction)> onZoomTime;
    std::function<void(double factor, double anchorFraction)> onZoomValues;
    std::function<void(double fraction)> onPan;
    std::function<void(std::optional<double> fraction)> onPointer;

    // Scales the value axes shown around `anchorFraction` of their height (from the bottom).
    void ZoomValues(double factor, double anchorFraction);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Lines;
    std::optional<double> FractionAt(double x) const;

    QDateTimeAxis* m_timeAxis = nullptr;
    std::array<QValueAxis*, TrendAxisCount> m_valueAxes{};
    Lines* m_lines = nullptr;
    QGraphicsLineItem* m_cursor = nullptr;
    std::optional<double> m_cursorFraction;
    std::optional<double> m_dragFromX;
};

} // namespace quorvel
