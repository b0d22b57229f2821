// Figures for the register page polling the simulated board at the default settings: CPU share,
// period of a full cycle against the period the timer and the reply waits imply, peak memory. Then
// the same with the fast link, in the same run against the same board: its period and CPU as a
// ratio to the default's, and whether a cycle sends the same frames in the same order.
//   build/bin/poll_bench [seconds=60 per mode]
#include "ProcessFigures.h"
#include "RecordingPort.h"
#include "link/ChipOwner.h"
#include "link/Communication.h"
#include "link/SerialLink.h"
#include "monitor/RegisterMonitor.h"
#include "monitor/RegisterTable.h"
#include "platform/QtRuntime.h"
#include "platform/QtSerialPort.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "support/SimProcess.h"

#include <QApplication>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using quorvel::bench::CpuSeconds;
using quorvel::bench::PeakRssMegabytes;

class ScanProxy final : public quorvel::ScanState {
public:
    bool ScanChecked() const override { return target && target->ScanChecked(); }
    const quorvel::ScanState* target = nullptr;
};

// Exchanges of each polling step (2..18): single reads, word reads of three, display-only steps,
// and the three voltage reads of step 18.
std::vector<int> ExchangesPerStep() {
    std::vector<int> exchanges;
    for (int step = quorvel::FirstPollStep; step < quorvel::VoltageStep; ++step) {
        switch (quorvel::RegisterAt(quorvel::StepRow(step)).read) {
        case quorvel::RowRead::Byte:
            exchanges.push_back(1);
            break;
        case quorvel::RowRead::WordLow:
            exchanges.push_back(3);
            break;
        case quorvel::RowRead::WordHigh:
            exchanges.push_back(0);
            break;
        }
    }
    exchanges.push_back(3);
    return exchanges;
}

struct Polling {
    double cpu = 0;
    double wall = 0;
    double period = 0;
    std::size_t cycles = 0;
    int statusFailures = 0;
    int cyclesCompleted = 0;
    double tickSeconds = 0;
    double commDelay = 0;
    std::vector<std::vector<std::uint8_t>> cycleFrames; // the frames of the second full cycle
};

Polling Run(quorvel::test::SimProcess& sim, bool fastLink, double seconds) {
    quorvel::QtRuntime runtime;
    quorvel::ScriptedDialogs dialogs;
    quorvel::QtSerialPort serial([&](int) { return sim.Link(); });
    quorvel::bench::RecordingPort port(serial);
    quorvel::SerialLink comm(port, runtime, dialogs, "Quorvel Monitor");
    quorvel::ProgramValues values; // CommDelay 0.07 s
    values.FastLink = fastLink;
    ScanProxy scan;
    quorvel::Communication link(comm, runtime, values, scan);
    quorvel::ChipOwner owner(runtime, dialogs, values, scan);
    std::int16_t portNumber = 1;
    if (comm.ValidateCommPort(portNumber) != 0)
        std::exit(1);

    const quorvel::Twips twips(96.0);
    QWidget form;
    form.resize(twips.Size(12000, 9000));
    auto* picRegisters = new QWidget(&form);
    picRegisters->setGeometry(twips.Rect(1670, 2475, 10215, 5535));

    Polling result;
    std::vector<double> cycleEnds;
    std::vector<std::size_t> cycleFirstFrames;
    quorvel::RegisterMonitor* page = nullptr;
    quorvel::RegisterMonitor monitor({runtime, link, owner, dialogs, values, "Quorvel Monitor",
                                      [&](const std::string& text) {
                                          result.statusFailures += text != "Communication Status OK";
                                          // The first status after the voltage step marks the start of the
                                          // next cycle.
                                          if (page && static_cast<std::size_t>(page->CycleCount()) >
                                                          cycleEnds.size()) {
                                              cycleEnds.push_back(runtime.NowSeconds());
                                              cycleFirstFrames.push_back(port.frames.size());
                                          }
                                      }},
                                     &form, picRegisters, twips);
    page = &monitor;
    scan.target = &monitor;
    monitor.InitRegisterGrid();
    monitor.ShowBlockers();
    monitor.ApplyStartupLayout();
    form.show();
    link.SendCommandR();
    link.SendCommandR();

    const double cpuBefore = CpuSeconds();
    const double wallBefore = runtime.NowSeconds();
    monitor.SetScanChecked(true);
    runtime.ProcessUntil(wallBefore + seconds);
    monitor.SetScanChecked(false);
    result.wall = runtime.NowSeconds() - wallBefore;
    result.cpu = CpuSeconds() - cpuBefore;
    result.cycles = cycleEnds.size();
    if (cycleEnds.size() >= 2)
        result.period = (cycleEnds.back() - cycleEnds.front()) / static_cast<double>(cycleEnds.size() - 1);
    if (cycleFirstFrames.size() >= 3) {
        // The status of a step is shown after its frames, so the frames from one mark to the next
        // are those of one cycle, whatever step it is counted from.
        result.cycleFrames.assign(port.frames.begin() + static_cast<std::ptrdiff_t>(cycleFirstFrames[1]),
                                  port.frames.begin() + static_cast<std::ptrdiff_t>(cycleFirstFrames[2]));
    }
    result.cyclesCompleted = monitor.CycleCount();
    result.tickSeconds = monitor.PollingTimer().Interval() / 1000.0;
    result.commDelay = values.CommDelay;
    return result;
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;

    quorvel::test::SimProcess sim;
    if (!sim.Running()) {
        std::fprintf(stderr, "quorvel-sim did not start\n");
        return 1;
    }
    const Polling full = Run(sim, false, seconds);
    const Polling fast = Run(sim, true, seconds);

    int frames = 0;
    int timerPeriods = 0;
    for (int exchanges : ExchangesPerStep()) {
        frames += exchanges;
        // A tick that is still waiting for replies when the timer comes round again loses that tick.
        timerPeriods += exchanges == 0
                            ? 1
                            : static_cast<int>(std::floor(exchanges * full.commDelay / full.tickSeconds)) + 1;
    }
    const int steps = static_cast<int>(ExchangesPerStep().size());

    std::printf(
        "poll_bench: %.0f s of polling at the defaults (Timer1 %.0f ms, CommDelay %.0f ms), offscreen\n",
        full.wall, full.tickSeconds * 1000, full.commDelay * 1000);
    std::printf("CPU: %.3f s in %.1f s wall = %.2f %% of one core (target <= 2 %%)\n", full.cpu, full.wall,
                100.0 * full.cpu / full.wall);
    if (full.cycles >= 2)
        std::printf("Full cycles: %zu, measured period %.3f s\n", full.cycles, full.period);
    else
        std::printf("Full cycles: %zu (too few to measure a period)\n", full.cycles);
    std::printf(
        "Implied period: %d steps, %d frames per cycle; ticks that outlast %.0f ms lose the next tick, so\n"
        "  %d timer periods = %.3f s (a plain sum of %d ticks and %d exchanges would be %.3f s)\n",
        steps, frames, full.tickSeconds * 1000, timerPeriods, timerPeriods * full.tickSeconds, steps, frames,
        steps * full.tickSeconds + frames * full.commDelay);
    std::printf("Status failures: %d; cycles completed: %d\n", full.statusFailures, full.cyclesCompleted);

    std::printf("\nFast link, %.0f s, same board:\n", fast.wall);
    // The fast link runs more exchanges in the same time; per cycle is the fair comparison too.
    const double fullPerCycle = full.cpu / (full.wall / full.period);
    const double fastPerCycle = fast.cpu / (fast.wall / fast.period);
    std::printf("CPU: %.3f s in %.1f s wall = %.2f %% of one core (%.2fx the default's); %.1f ms per cycle "
                "(%.2fx the default's %.1f ms)\n",
                fast.cpu, fast.wall, 100.0 * fast.cpu / fast.wall,
                (fast.cpu / fast.wall) / (full.cpu / full.wall), fastPerCycle * 1000,
                fastPerCycle / fullPerCycle, fullPerCycle * 1000);
    std::printf("Full cycles: %zu, measured period %.3f s (%.2fx faster than the default's %.3f s)\n",
                fast.cycles, fast.period, full.period / fast.period, full.period);
    std::printf("Frames of one cycle: %zu with the fast link, %zu with the full wait: %s\n",
                fast.cycleFrames.size(), full.cycleFrames.size(),
                fast.cycleFrames == full.cycleFrames && !full.cycleFrames.empty()
                    ? "the same, in the same order"
                    : "DIFFERENT");
    std::printf("Status failures: %d; cycles completed: %d\n", fast.statusFailures, fast.cyclesCompleted);
    std::printf("Peak RSS: %.1f MB (target <= 60 MB)\n", PeakRssMegabytes());
    return 0;
}
