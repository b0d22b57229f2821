// Figures for the whole program polling the simulated board at the default settings: CPU share
// with the register page shown and then with the Trends page shown, and the peak memory. With
// --screenshot it saves a picture of the window showing the Trends page at the end.
//   build/bin/trends_bench [seconds=60] [--speed FACTOR] [--fill SECONDS] [--screenshot FILE.png]
// --fill polls that long before measuring, so that the trends have something to show. The
// picture for the README: trends_bench 5 --speed 60 --fill 300 --screenshot docs/trends.png
#include "ProcessFigures.h"
#include "app/AboutBox.h"
#include "app/AppEnvironment.h"
#include "app/Main.h"
#include "app/MainWindow.h"
#include "app/PageTabs.h"
#include "platform/QtRuntime.h"
#include "platform/QtSerialPort.h"
#include "platform/ScriptedDialogs.h"
#include "support/SimProcess.h"
#include "trends/TrendsPage.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using quorvel::bench::CpuSeconds;
using quorvel::bench::PeakRssMegabytes;

// CPU share of one core while the event loop runs for `seconds`.
double CpuShare(quorvel::QtRuntime& runtime, double seconds) {
    const double cpu = CpuSeconds();
    const double wall = runtime.NowSeconds();
    runtime.ProcessUntil(wall + seconds);
    return 100.0 * (CpuSeconds() - cpu) / (runtime.NowSeconds() - wall);
}

// A store as full as a week of the fastest polling leaves it, every reading moving.
void FillWeek(quorvel::TrendStore& store, std::int64_t nowMsecs) {
    const std::size_t points = quorvel::TrendStore::DefaultCapacity;
    for (std::size_t i = 0; i < points; ++i) {
        const std::int64_t at = nowMsecs - static_cast<std::int64_t>(points - i) * 3400;
        const double phase = static_cast<double>(i) / 500.0;
        for (quorvel::UnitReading reading : quorvel::AllUnitReadings) {
            const double base = 100.0 * (static_cast<double>(quorvel::IndexOf(reading)) + 1);
            store.Append(reading, at, static_cast<float>(base + 10.0 * std::sin(phase + base)));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    double seconds = 60;
    double fillSeconds = 0;
    QString speed = QStringLiteral("1");
    QString screenshot;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--speed" && i + 1 < argc)
            speed = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--fill" && i + 1 < argc)
            fillSeconds = std::atof(argv[++i]);
        else if (arg == "--screenshot" && i + 1 < argc)
            screenshot = QString::fromLocal8Bit(argv[++i]);
        else
            seconds = std::atof(argv[i]);
    }

    quorvel::test::SimProcess sim({QStringLiteral("--speed"), speed});
    if (!sim.Running()) {
        std::fprintf(stderr, "quorvel-sim did not start\n");
        return 1;
    }
    // A program folder of its own, so the settings file is a fresh one.
    QTemporaryDir folder;
    quorvel::QtRuntime runtime;
    quorvel::ScriptedDialogs dialogs;
    quorvel::QtSerialPort port([&](int) { return sim.Link(); });
    quorvel::AppEnvironment env{runtime,   port,
                                dialogs,   folder.path().toStdString(),
                                "quorvel", quorvel::Twips(96.0),
                                [] {},     [](const std::string&) { return true; }};
    quorvel::AboutBox about(dialogs, env.twips, quorvel::ExecutablePath(env.programFolder, "quorvel"));
    quorvel::MainWindow form(env, about);
    quorvel::Main(about, form, runtime);

    runtime.ProcessUntil(runtime.NowSeconds() + fillSeconds);
    const double registers = CpuShare(runtime, seconds);
    form.TxtPageClick(quorvel::PageTabs::Trends);
    const int redrawsBefore = form.Trends().Redraws();
    const double trends = CpuShare(runtime, seconds);
    const int redraws = form.Trends().Redraws() - redrawsBefore;

    std::printf(
        "trends_bench: the whole program polling quorvel-sim (--speed %s) at the defaults, offscreen\n",
        speed.toLocal8Bit().constData());
    std::printf("CPU, register page shown: %.2f %% of one core over %.0f s\n", registers, seconds);
    std::printf("CPU, Trends page shown:   %.2f %% of one core over %.0f s (target < 2 %%), %d redraws\n",
                trends, seconds, redraws);
    std::printf("Peak RSS: %.1f MB (target <= 60 MB)\n", PeakRssMegabytes());
    // The picture shows the readout too: the pointer four fifths across the plot.
    if (!screenshot.isEmpty())
        form.Trends().PointAt(0.8);
    if (!screenshot.isEmpty() && !form.grab().save(screenshot)) {
        std::fprintf(stderr, "could not save %s\n", screenshot.toLocal8Bit().constData());
        return 1;
    }

    // The heaviest view: a whole week in the store, everything shown, beside the polling program.
    form.TxtPageClick(0);
    quorvel::TrendStore week;
    FillWeek(week, QDateTime::currentMSecsSinceEpoch());
    quorvel::TrendsPage page({runtime, [] { return QDateTime::currentMSecsSinceEpoch(); }}, week);
    page.resize(form.Trends().size());
    page.show();
    page.SetRange(quorvel::TrendRange::All);
    for (quorvel::UnitReading reading : quorvel::AllUnitReadings)
        page.SetShown(reading, true);
    std::vector<double> redrawMs;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        page.Redraw();
        page.repaint();
        redrawMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(redrawMs.begin(), redrawMs.end());

    const double full = CpuShare(runtime, seconds);
    std::printf(
        "A week in the store (%zu points per reading), all six shown, range All: median redraw %.1f ms;\n"
        "  CPU with it shown beside the polling program: %.2f %% of one core over %.0f s\n",
        week.Size(quorvel::UnitReading::BatteryMillivolts), redrawMs[redrawMs.size() / 2], full, seconds);
    std::printf("Peak RSS with that store: %.1f MB\n", PeakRssMegabytes());
    return 0;
}
