/*
 * Draws reading trends over a time window, each on the value axis of its kind. Draw sets the time
 * axis, asks the store for decimated points per shown reading, splits them at gaps and fits the
 * axes. The Lines item then paints the points through the axis ranges current at paint time. Mouse
 * and wheel input goes out as callbacks in fractions of the plot width or height, and the owner
 * decides what changes; ZoomValues rescales the visible axes directly. The cursor is kept as a
 * fraction and re-placed whenever the plot area moves.
 */
#include "trends/TrendChart.h"

#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsLineItem>
#include <QMouseEvent>
#include <QPainter>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

// One step of the wheel scales the window by this much.
constexpr double ZoomPerWheelStep = 0.8;
// One notch of a standard wheel reports 120 in angleDelta.
constexpr double WheelStep = 120.0;
// Fitted axes get 5% of the data's span added on each side, so a span is multiplied by 1.1.
constexpr double AutoscaleMargin = 0.05;

struct AxisDesign {
    Qt::Alignment side;
    double narrowestSpan; // an autoscaled axis is never narrower, so a steady line stays readable
    QColor colour;
};

// Indexed by TrendAxis value; the constructor casts each index back to the axis.
const std::array<AxisDesign, TrendAxisCount> AxisDesigns{{
    {Qt::AlignLeft, 4.0, StyleOf(UnitReading::BatteryMillivolts).colour},
    {Qt::AlignRight, 1.0, StyleOf(UnitReading::TemperatureCelsius).colour},
    {Qt::AlignRight, 4.0, StyleOf(UnitReading::CurrentMilliamps).colour},
    {Qt::AlignLeft, 1.0, QColor(70, 70, 70)},
    {Qt::AlignRight, 2.0, StyleOf(UnitReading::RsocPercent).colour},
}};

// The unit of the first style drawn on the axis titles it; an axis with none gets an empty title.
const char* AxisUnit(TrendAxis axis) {
    for (const TrendSeriesStyle& style : TrendSeriesStyles) {
        if (style.axis == axis)
            return style.unit;
    }
    return "";
}

// The pieces of a decimated line between its gaps (NaN y).
std::vector<std::vector<QPointF>> SplitAtGaps(const std::vector<QPointF>& points) {
    // y values 1, NaN, NaN, 2 give runs [1] and [2]. Repeated gaps add no empty runs, a trailing
    // empty run is dropped, and all-gap input gives no runs.
    std::vector<std::vector<QPointF>> runs(1);
    for (const QPointF& point : points) {
        if (std::isnan(point.y())) {
            if (!runs.back().empty())
                runs.emplace_back();
            continue;
        }
        runs.back().push_back(point);
    }
    if (runs.back().empty())
        runs.pop_back();
    return runs;
}

// A 90-minute window shows seconds, 3 hours shows HH:mm, and 2 days adds the date.
QString TimeFormat(std::int64_t lengthMsecs) {
    if (lengthMsecs <= 2LL * 60 * 60 * 1000)
        return QStringLiteral("HH:mm:ss");
    if (lengthMsecs <= 24LL * 60 * 60 * 1000)
        return QStringLiteral("HH:mm");
    return QStringLiteral("dd MMM HH:mm");
}

} // namespace

// The lines of the readings over the plot area, mapped through the time axis and each reading's
// value axis as they stand when drawn, so that zooming an axis needs no new data.
class TrendChart::Lines final : public QGraphicsItem {
public:
    Lines(QChart* chart, const QDateTimeAxis* time, const std::array<QValueAxis*, TrendAxisCount>& values)
        : QGraphicsItem(chart), m_chart(chart), m_time(time), m_values(values) {}

    void Set(std::array<std::vector<std::vector<QPointF>>, UnitReadingCount> runs) {
        m_runs = std::move(runs);
        update();
    }
    const std::vector<std::vector<QPointF>>& Runs(UnitReading reading) const {
        return m_runs[IndexOf(reading)];
    }
    // The bounding rect follows the plot area, so the scene must be told before it changes.
    void Relayout() { prepareGeometryChange(); }

    QRectF boundingRect() const override { return m_chart->plotArea(); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QRectF plot = m_chart->plotArea();
        const double from = static_cast<double>(m_time->min().toMSecsSinceEpoch());
        const double to = static_cast<double>(m_time->max().toMSecsSinceEpoch());
        // An empty plot or zero-length window would divide by zero in the mapping below.
        if (plot.isEmpty() || to <= from)
            return;
        painter->save();
        painter->setClipRect(plot);
        painter->setRenderHint(QPainter::Antialiasing);
        // Reused across runs and readings, so each run reuses the earlier capacity.
        std::vector<QPointF> mapped;
        for (const TrendSeriesStyle& style : TrendSeriesStyles) {
            const std::vector<std::vector<QPointF>>& runs = m_runs[IndexOf(style.reading)];
            if (runs.empty())
                continue;
            const QValueAxis* axis = m_values[static_cast<std::size_t>(style.axis)];
            const double low = axis->min();
            const double high = axis->max();
            // A collapsed axis range would divide by zero, so its reading is skipped.
            if (high <= low)
                continue;
            // One pixel wide: the rasteriser's fast line path; wider pens go through the stroker.
            QPen pen(style.colour, 1);
            pen.setCosmetic(true);
            painter->setPen(pen);
            painter->setBrush(style.colour);
            for (const std::vector<QPointF>& run : runs) {
                mapped.clear();
                for (const QPointF& point : run)
                    mapped.emplace_back(plot.left() + (point.x() - from) / (to - from) * plot.width(),
                                        plot.bottom() - (point.y() - low) / (high - low) * plot.height());
                // A lone point between two gaps has no line to show it: a dot does.
                if (mapped.size() == 1)
                    painter->drawEllipse(mapped.front(), 2.0, 2.0);
                else
                    painter->drawPolyline(mapped.data(), static_cast<int>(mapped.size()));
            }
        }
        painter->restore();
    }

private:
    QChart* m_chart;
    const QDateTimeAxis* m_time;
    std::array<QValueAxis*, TrendAxisCount> m_values;
    std::array<std::vector<std::vector<QPointF>>, UnitReadingCount> m_runs;
};

TrendChart::TrendChart(QWidget* parent) : QChartView(new QChart, parent) {
    QChart* c = chart();
    c->legend()->hide();
    c->setMargins(QMargins(2, 4, 2, 2));
    c->setBackgroundRoundness(0);
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);

    QFont small = font();
    small.setPointSizeF(7.5);
    m_timeAxis = new QDateTimeAxis(c);
    m_timeAxis->setTickCount(5);
    m_timeAxis->setLabelsFont(small);
    c->addAxis(m_timeAxis, Qt::AlignBottom);
    for (std::size_t i = 0; i < TrendAxisCount; ++i) {
        auto* axis = new QValueAxis(c);
        const AxisDesign& design = AxisDesigns[i];
        axis->setTickCount(5);
        axis->setLabelsFont(small);
        axis->setLabelsColor(design.colour);
        axis->setTitleFont(small);
        axis->setTitleBrush(design.colour);
        axis->setTitleText(QString::fromUtf8(AxisUnit(static_cast<TrendAxis>(i))));
        // Axes stay hidden until Draw shows a reading on them.
        axis->setVisible(false);
        c->addAxis(axis, design.side);
        m_valueAxes[i] = axis;
    }
    m_lines = new Lines(c, m_timeAxis, m_valueAxes);
    m_lines->setZValue(50);
    // A layout change moves the plot area; the lines re-bound and the cursor is re-placed from its
    // stored fraction.
    connect(c, &QChart::plotAreaChanged, this, [this] {
        m_lines->Relayout();
        SetCursor(m_cursorFraction);
    });
    m_cursor = new QGraphicsLineItem(c);
    m_cursor->setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
    // Above the lines (50), so the dashed cursor is never hidden by them.
    m_cursor->setZValue(100);
    m_cursor->hide();
}

void TrendChart::Draw(const Request& request) {
    const auto [from, to] = request.window;
    m_timeAxis->setFormat(TimeFormat(to - from));
    m_timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));

    std::array<bool, TrendAxisCount> axisShown{};
    std::array<std::pair<double, double>, TrendAxisCount> extent;
    extent.fill({std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()});
    // One bucket per plot pixel, with at least 50 so a tiny or not yet laid-out plot still gets a
    // useful line.
    const int buckets = std::max(PlotWidth(), 50);

    std::array<std::vector<std::vector<QPointF>>, UnitReadingCount> lines;
    for (const TrendSeriesStyle& style : TrendSeriesStyles) {
        const std::size_t r = IndexOf(style.reading);
        const std::size_t a = static_cast<std::size_t>(style.axis);
        // Without a store nothing is drawn and every axis is hidden.
        if (!request.shown[r] || !request.store)
            continue;
        axisShown[a] = true;
        lines[r] = SplitAtGaps(request.store->Decimated(style.reading, from, to, buckets));
        for (const std::vector<QPointF>& run : lines[r]) {
            for (const QPointF& point : run) {
                // Points outside the window, if the store returns any, do not widen the axis.
                if (point.x() >= static_cast<double>(from) && point.x() <= static_cast<double>(to)) {
                    extent[a].first = std::min(extent[a].first, point.y());
                    extent[a].second = std::max(extent[a].second, point.y());
                }
            }
        }
    }
    m_lines->Set(std::move(lines));

    for (std::size_t a = 0; a < TrendAxisCount; ++a) {
        QValueAxis* axis = m_valueAxes[a];
        const bool wasShown = axis->isVisible();
        axis->setVisible(axisShown[a]);
        // Without autoscale, an axis already shown keeps its range, zoom included; only a newly
        // shown axis is fitted.
        if (!axisShown[a] || (!request.autoscale && wasShown))
            continue;
        auto [low, high] = extent[a];
        // No points inside the window leaves the extent at +inf/−inf; a range of 0–1 is used
        // instead.
        if (low > high) {
            low = 0;
            high = 1;
        }
        const double middle = (low + high) / 2;
        // Data from 3700 to 4100 gives span 440, so 3680–4120 before nice numbers. A flat line at
        // 3900 gets the narrowest span of 4, so 3898–3902.
        const double span = std::max((high - low) * (1 + 2 * AutoscaleMargin), AxisDesigns[a].narrowestSpan);
        axis->setRange(middle - span / 2, middle + span / 2);
        axis->applyNiceNumbers();
    }
    SetCursor(m_cursorFraction);
}

std::vector<std::vector<QPointF>> TrendChart::Runs(UnitReading reading) const {
    return m_lines->Runs(reading);
}

std::optional<std::pair<double, double>> TrendChart::AxisRange(TrendAxis axis) const {
    const QValueAxis* valueAxis = m_valueAxes[static_cast<std::size_t>(axis)];
    if (!valueAxis->isVisible())
        return std::nullopt;
    return std::make_pair(valueAxis->min(), valueAxis->max());
}

int TrendChart::PlotLeft() const {
    // The plot area is in chart coordinates; adding the chart's position gives view coordinates.
    return static_cast<int>(std::lround(chart()->plotArea().left() + chart()->pos().x()));
}

int TrendChart::PlotWidth() const {
    return static_cast<int>(std::lround(chart()->plotArea().width()));
}

std::optional<double> TrendChart::FractionAt(double x) const {
    const QRectF plot = chart()->plotArea();
    // View x back into chart coordinates; points outside the plot give no fraction.
    const double local = x - chart()->pos().x();
    if (plot.width() <= 0 || local < plot.left() || local > plot.right())
        return std::nullopt;
    return (local - plot.left()) / plot.width();
}

void TrendChart::SetCursor(std::optional<double> fraction) {
    m_cursorFraction = fraction;
    if (!fraction) {
        m_cursor->hide();
        return;
    }
    const QRectF plot = chart()->plotArea();
    const double x = plot.left() + *fraction * plot.width();
    m_cursor->setLine(x, plot.top(), x, plot.bottom());
    m_cursor->show();
}

void TrendChart::ZoomValues(double factor, double anchorFraction) {
    for (QValueAxis* axis : m_valueAxes) {
        if (!axis->isVisible())
            continue;
        // Range 0–100, anchor 0.25 and factor 0.8 give anchor 25 and a new range 5–85; the anchor
        // keeps its place on screen.
        const double anchor = axis->min() + (axis->max() - axis->min()) * anchorFraction;
        axis->setRange(anchor - (anchor - axis->min()) * factor, anchor + (axis->max() - anchor) * factor);
    }
    m_lines->update();
}

void TrendChart::mousePressEvent(QMouseEvent* event) {
    // A drag starts only inside the plot; other presses go to the chart view.
    if (event->button() == Qt::LeftButton && FractionAt(event->position().x())) {
        m_dragFromX = event->position().x();
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void TrendChart::mouseMoveEvent(QMouseEvent* event) {
    const double x = event->position().x();
    if (m_dragFromX && onPan && PlotWidth() > 0) {
        // A 40-pixel move on a 400-pixel plot reports 0.1. The start then resets, so each move
        // reports only new movement.
        onPan((x - *m_dragFromX) / PlotWidth());
        m_dragFromX = x;
    }
    if (onPointer)
        onPointer(FractionAt(x));
    QChartView::mouseMoveEvent(event);
}

void TrendChart::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_dragFromX.reset();
    QChartView::mouseReleaseEvent(event);
}

void TrendChart::wheelEvent(QWheelEvent* event) {
    // Some platforms turn Shift+wheel into a sideways wheel.
    const QPoint delta = event->angleDelta();
    // A delta of 240 is 2 steps and factor 0.64; −120 gives 1.25, which widens the range.
    const double steps = (delta.y() != 0 ? delta.y() : delta.x()) / WheelStep;
    const std::optional<double> across = FractionAt(event->position().x());
    // Ignored events are free to go to the parent, for example for scrolling.
    if (steps == 0 || !across) {
        event->ignore();
        return;
    }
    const double factor = std::pow(ZoomPerWheelStep, steps);
    if (event->modifiers() & Qt::ShiftModifier) {
        const QRectF plot = chart()->plotArea();
        const double local = event->position().y() - chart()->pos().y();
        // The value anchor is measured up from the bottom and clamped to 0–1; it is 0.5 when the
        // plot has no height.
        const double up =
            plot.height() > 0 ? std::clamp((plot.bottom() - local) / plot.height(), 0.0, 1.0) : 0.5;
        if (onZoomValues)
            onZoomValues(factor, up);
    } else if (onZoomTime) {
        onZoomTime(factor, *across);
    }
    event->accept();
}

void TrendChart::leaveEvent(QEvent* event) {
    // A release outside the view may never arrive, so leaving ends the drag and clears the
    // pointer.
    m_dragFromX.reset();
    if (onPointer)
        onPointer(std::nullopt);
    QChartView::leaveEvent(event);
}

} // namespace quorvel
