#pragma once

#include "platform/Runtime.h"
#include "trends/TrendSeries.h"
#include "trends/TrendStore.h"
#include "trends/TrendView.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;

namespace quorvel {

class TrendChart;

// The Trends page: the readings over wall-clock time, live from the polling cycle or from a data
// log or its CSV. It shows the last 5 minutes, the last hour or everything; it can be paused,
// zoomed (wheel) and panned (drag); the value axes fit the data (autoscale) or are zoomed by hand
// (Shift+wheel); a readout gives the values under the pointer; a box per reading shows or hides it.
// It draws only while it is shown: hidden it costs the polling cycle nothing beyond the store.
class TrendsPage final : public QWidget {
public:
    struct Services {
        Runtime& runtime;
        std::function<std::int64_t()> nowMsecs; // the wall clock, msecs since the epoch
    };

    TrendsPage(Services services, const TrendStore& live, QWidget* parent = nullptr);
    ~TrendsPage() override;

    // Shows the readings of a file in place of the live ones, all of them at first.
    void ShowFile(std::unique_ptr<TrendStore> store, const QString& name);
    // Back to the live readings.
    void ShowLive();
    bool ShowingFile() const { return m_fileStore != nullptr; }

    void SetRange(TrendRange range);
    void SetPaused(bool paused);
    void SetAutoscale(bool on);
    void SetShown(UnitReading reading, bool shown);
    void ZoomTime(double factor, double anchorFraction);
    void ZoomValues(double factor, double anchorFraction);
    void Pan(double fraction);
    // The pointer at `fraction` of the plot's width, or gone.
    void PointAt(std::optional<double> fraction);

    // Draws the chart now for the current window and data.
    void Redraw();
    int Redraws() const { return m_redraws; }
    TimeWindow Window() const;
    const TrendView& View() const { return m_view; }
    TrendChart& Chart() { return *m_chart; }
    QString Readout() const;
    QString Source() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const TrendStore& Store() const;
    std::int64_t Now() const;
    void OnTick();
    void SyncControls();
    void UpdateReadout();

    Services m_services;
    const TrendStore& m_live;
    std::unique_ptr<TrendStore> m_fileStore;
    QString m_fileName;
    TrendView m_view;
    std::array<bool, UnitReadingCount> m_shown{};
    bool m_autoscale = true;
    std::optional<double> m_pointer;
    TimeWindow m_drawnWindow{0, 0};
    int m_redraws = 0;
    std::unique_ptr<Timer> m_timer;

    TrendChart* m_chart = nullptr;
    QButtonGroup* m_ranges = nullptr;
    QCheckBox* m_chkPause = nullptr;
    QCheckBox* m_chkAutoscale = nullptr;
    std::array<QCheckBox*, UnitReadingCount> m_chkShown{};
    QLabel* m_lblSource = nullptr;
    QPushButton* m_cmdLive = nullptr;
    QLabel* m_lblReadout = nullptr;
};

} // namespace quorvel
