/*
 * Builds the Trends page's controls and chart and keeps them consistent with its state: the range,
 * pause, autoscale and shown-reading flags, and the choice between the live store and a store
 * loaded from a file. Every user action follows one path: change m_view or a flag, call
 * SyncControls to mirror the state into the widgets, then Redraw. Redraw draws from Store() into
 * the window computed for Now(), stores that window for the readout and retunes the timer from the
 * time each pixel covers. The timer runs only while the page is shown, and its ticks redraw only a
 * live, unpaused window.
 */
#include "trends/TrendsPage.h"

#include "trends/TrendChart.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr const char* LiveCaption = "Live";
// The live window moves on at most once a second and at least once in ten, or as soon as it has
// moved by a pixel, whichever is later.
constexpr int FastestRedrawMsecs = 1000;
constexpr int SlowestRedrawMsecs = 10000;
// How near the pointer must be to the last point of a line for the readout to give its value.
constexpr int ReadoutTolerancePixels = 4;

struct RangeButton {
    TrendRange range;
    const char* caption;
    const char* name;
};
// Each button's id in the group is its TrendRange value, so idClicked can cast the id back; Custom
// has no button.
constexpr std::array<RangeButton, 3> RangeButtons{{
    {TrendRange::FiveMinutes, "5 min", "cmdTrendFiveMinutes"},
    {TrendRange::OneHour, "1 h", "cmdTrendHour"},
    {TrendRange::All, "All", "cmdTrendAll"},
}};

QString TimeText(std::int64_t msecs, std::int64_t windowMsecs) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs);
    // Windows longer than a day show the date as well, since the times alone could repeat within
    // one window.
    return at.toString(windowMsecs > 24LL * 60 * 60 * 1000 ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                           : QStringLiteral("HH:mm:ss"));
}

} // namespace

TrendsPage::TrendsPage(Services services, const TrendStore& live, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_live(live),
      m_timer(m_services.runtime.CreateTimer()) {
    setObjectName(QStringLiteral("TrendsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* controls = new QHBoxLayout;
    m_ranges = new QButtonGroup(this);
    for (const RangeButton& design : RangeButtons) {
        auto* button = new QPushButton(QString::fromLatin1(design.caption), this);
        button->setObjectName(QString::fromLatin1(design.name));
        button->setCheckable(true);
        button->setAutoDefault(false);
        m_ranges->addButton(button, static_cast<int>(design.range));
        controls->addWidget(button);
    }
    connect(m_ranges, &QButtonGroup::idClicked, this,
            [this](int id) { SetRange(static_cast<TrendRange>(id)); });
    controls->addSpacing(12);
    m_chkPause = new QCheckBox(QStringLiteral("Pause"), this);
    m_chkPause->setObjectName(QStringLiteral("chkTrendPause"));
    // The boxes react to clicked, which user clicks emit and setChecked does not, so SyncControls
    // can set them without calling back into the page.
    connect(m_chkPause, &QCheckBox::clicked, this, [this](bool checked) { SetPaused(checked); });
    controls->addWidget(m_chkPause);
    m_chkAutoscale = new QCheckBox(QStringLiteral("Autoscale"), this);
    m_chkAutoscale->setObjectName(QStringLiteral("chkTrendAutoscale"));
    connect(m_chkAutoscale, &QCheckBox::clicked, this, [this](bool checked) { SetAutoscale(checked); });
    controls->addWidget(m_chkAutoscale);
    controls->addStretch(1);
    m_lblSource = new QLabel(this);
    m_lblSource->setObjectName(QStringLiteral("lblTrendSource"));
    controls->addWidget(m_lblSource);
    m_cmdLive = new QPushButton(QString::fromLatin1(LiveCaption), this);
    m_cmdLive->setObjectName(QStringLiteral("cmdTrendLive"));
    m_cmdLive->setAutoDefault(false);
    connect(m_cmdLive, &QPushButton::clicked, this, [this] { ShowLive(); });
    controls->addWidget(m_cmdLive);
    layout->addLayout(controls);

    auto* toggles = new QHBoxLayout;
    for (const TrendSeriesStyle& style : TrendSeriesStyles) {
        const std::size_t r = IndexOf(style.reading);
        auto* box = new QCheckBox(
            QStringLiteral("%1 (%2)").arg(QString::fromLatin1(style.caption), QString::fromUtf8(style.unit)),
            this);
        box->setObjectName(QStringLiteral("chkTrendSeries%1").arg(r));
        QPalette colours = box->palette();
        colours.setColor(QPalette::WindowText, style.colour);
        box->setPalette(colours);
        connect(box, &QCheckBox::clicked, this,
                [this, style](bool checked) { SetShown(style.reading, checked); });
        m_chkShown[r] = box;
        // Each reading starts shown or hidden as its style says; the SyncControls call at the end
        // of the constructor puts this into the boxes.
        m_shown[r] = style.shownAtStart;
        toggles->addWidget(box);
    }
    toggles->addStretch(1);
    layout->addLayout(toggles);

    m_chart = new TrendChart(this);
    m_chart->setObjectName(QStringLiteral("chtTrends"));
    // Wheel and drag on the chart arrive here as fractions of the plot and go through the page's
    // own methods, so controls and redraws stay in step.
    m_chart->onZoomTime = [this](double factor, double anchor) { ZoomTime(factor, anchor); };
    m_chart->onZoomValues = [this](double factor, double anchor) { ZoomValues(factor, anchor); };
    m_chart->onPan = [this](double fraction) { Pan(fraction); };
    m_chart->onPointer = [this](std::optional<double> fraction) { PointAt(fraction); };
    layout->addWidget(m_chart, 1);

    m_lblReadout = new QLabel(this);
    m_lblReadout->setObjectName(QStringLiteral("lblTrendReadout"));
    m_lblReadout->setTextFormat(Qt::PlainText);
    layout->addWidget(m_lblReadout);

    // showEvent enables the timer and Redraw retunes its interval; this is only its starting
    // value.
    m_timer->SetInterval(FastestRedrawMsecs);
    m_timer->SetOnTick([this] { OnTick(); });
    SyncControls();
}

TrendsPage::~TrendsPage() {
    // The timer is stopped first so that no tick reaches OnTick while the page is being torn down.
    m_timer->SetEnabled(false);
}

const TrendStore& TrendsPage::Store() const {
    return m_fileStore ? *m_fileStore : m_live;
}

std::int64_t TrendsPage::Now() const {
    if (m_fileStore) {
        const auto span = m_fileStore->TimeSpan();
        // A file's "now" is the time of its last point, so following a file shows its end; an
        // empty file gives 0.
        return span ? span->second : 0;
    }
    return m_services.nowMsecs();
}

TimeWindow TrendsPage::Window() const {
    return m_view.Window(Now(), Store().TimeSpan());
}

void TrendsPage::SyncControls() {
    // A Custom window has no button, so the lookup returns null; an exclusive group will not
    // uncheck its checked button, which is why exclusivity is lifted while every button is
    // cleared.
    if (QAbstractButton* button = m_ranges->button(static_cast<int>(m_view.Range()))) {
        button->setChecked(true);
    } else {
        // A window zoomed or panned by hand is none of the three.
        m_ranges->setExclusive(false);
        for (QAbstractButton* any : m_ranges->buttons())
            any->setChecked(false);
        m_ranges->setExclusive(true);
    }
    m_chkPause->setChecked(m_view.Paused());
    // A file has a fixed end, so pausing it has no meaning and the box is disabled.
    m_chkPause->setEnabled(!ShowingFile());
    m_chkAutoscale->setChecked(m_autoscale);
    for (std::size_t r = 0; r < UnitReadingCount; ++r)
        m_chkShown[r]->setChecked(m_shown[r]);
    m_lblSource->setText(Source());
    m_cmdLive->setVisible(ShowingFile());
}

QString TrendsPage::Source() const {
    return m_fileStore ? m_fileName : QString::fromLatin1(LiveCaption);
}

void TrendsPage::ShowFile(std::unique_ptr<TrendStore> store, const QString& name) {
    m_fileStore = std::move(store);
    // A fresh view drops any zoom, pan or pause from the live readings, and All shows the whole
    // file.
    m_view = TrendView();
    m_view.SetRange(TrendRange::All);
    m_fileName = name;
    SyncControls();
    Redraw();
}

void TrendsPage::ShowLive() {
    m_fileStore.reset();
    // Back to the default view: the last five minutes, following the wall clock.
    m_view = TrendView();
    SyncControls();
    Redraw();
}

void TrendsPage::SetRange(TrendRange range) {
    m_view.SetRange(range);
    SyncControls();
    Redraw();
}

void TrendsPage::SetPaused(bool paused) {
    // Forced off for a file, so a file view is never left paused.
    if (ShowingFile())
        paused = false;
    m_view.SetPaused(paused, Now(), Store().TimeSpan());
    SyncControls();
    Redraw();
}

void TrendsPage::SetAutoscale(bool on) {
    m_autoscale = on;
    SyncControls();
    // Turning autoscale off keeps the axes as they are drawn, so only turning it on needs a
    // redraw.
    if (on)
        Redraw();
}

void TrendsPage::SetShown(UnitReading reading, bool shown) {
    m_shown[IndexOf(reading)] = shown;
    SyncControls();
    Redraw();
}

void TrendsPage::ZoomTime(double factor, double anchorFraction) {
    m_view.Zoom(factor, anchorFraction, Now(), Store().TimeSpan());
    SyncControls();
    Redraw();
}

void TrendsPage::ZoomValues(double factor, double anchorFraction) {
    // Autoscale goes off first so that the next redraw does not refit the axes the chart is
    // zooming; the chart zooms itself without a page redraw.
    m_autoscale = false;
    SyncControls();
    m_chart->ZoomValues(factor, anchorFraction);
}

void TrendsPage::Pan(double fraction) {
    // A zero pan returns early because TrendView::Pan would otherwise still pause and switch to
    // Custom without moving.
    if (fraction == 0)
        return;
    m_view.Pan(fraction, Now(), Store().TimeSpan());
    SyncControls();
    Redraw();
}

void TrendsPage::PointAt(std::optional<double> fraction) {
    m_pointer = fraction;
    m_chart->SetCursor(fraction);
    UpdateReadout();
}

QString TrendsPage::Readout() const {
    return m_lblReadout->text();
}

void TrendsPage::UpdateReadout() {
    if (!m_pointer) {
        m_lblReadout->clear();
        return;
    }
    // The readout uses the window last drawn rather than a fresh one, so the time it gives matches
    // what is on screen.
    const auto [from, to] = m_drawnWindow;
    const std::int64_t length = std::max<std::int64_t>(to - from, 1);
    // Window (0, 60000) with the pointer at 0.5 gives the time 30000.
    const auto at = from + static_cast<std::int64_t>(std::llround(*m_pointer * static_cast<double>(length)));
    // The tolerance is ReadoutTolerancePixels turned into milliseconds: 60000 ms over 600 pixels
    // gives 4 * 100 = 400 ms.
    const std::int64_t tolerance = length * ReadoutTolerancePixels / std::max(m_chart->PlotWidth(), 1);
    QStringList parts{TimeText(at, length)};
    for (const TrendSeriesStyle& style : TrendSeriesStyles) {
        if (!m_shown[IndexOf(style.reading)])
            continue;
        const std::optional<float> value = Store().ValueAt(style.reading, at, tolerance);
        const QString text = value ? QStringLiteral("%1 %2")
                                         .arg(static_cast<double>(*value), 0, 'f', style.decimals)
                                         .arg(QString::fromUtf8(style.unit))
                                   : QStringLiteral("\u2013");
        parts << QStringLiteral("%1 %2").arg(QString::fromLatin1(style.caption), text);
    }
    m_lblReadout->setText(parts.join(QStringLiteral("   ")));
}

void TrendsPage::Redraw() {
    // Hidden, the page leaves its chart as it is; showing it draws it afresh.
    if (!isVisible())
        return;
    m_drawnWindow = Window();
    m_chart->Draw({&Store(), m_drawnWindow, m_shown, m_autoscale});
    ++m_redraws;
    UpdateReadout();
    // The interval follows the time one pixel covers, clamped to 1 to 10 seconds: five minutes
    // over 600 pixels is 500 ms and becomes 1000, one hour over 600 pixels is 6000 ms.
    const std::int64_t msecsPerPixel =
        (m_drawnWindow.second - m_drawnWindow.first) / std::max(m_chart->PlotWidth(), 1);
    m_timer->SetInterval(
        static_cast<int>(std::clamp<std::int64_t>(msecsPerPixel, FastestRedrawMsecs, SlowestRedrawMsecs)));
}

void TrendsPage::OnTick() {
    if (!isVisible())
        return;
    // A file does not change, and a paused window lies before the readings still coming in.
    if (!ShowingFile() && !m_view.Paused())
        Redraw();
}

void TrendsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Redraw skipped everything while hidden, so showing the page draws it afresh for the current
    // data.
    m_timer->SetEnabled(true);
    Redraw();
}

void TrendsPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // While hidden the timer stops, so the page costs nothing between showings.
    m_timer->SetEnabled(false);
}

} // namespace quorvel
