// Figures for the register page polling the simulated board at the default settings: CPU share,
// period of a full cycle against the period the timer and the reply waits imply, peak memory.
//   build/bin/poll_bench [seconds=60]
#include "ProcessFigures.h"
#include "link/ChipOwner.h"
#include "link/Communication.h"
#include "link/FrmComm.h"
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
    quorvel::QtRuntime runtime;
    quorvel::ScriptedDialogs dialogs;
    quorvel::QtSerialPort port([&](int) { return sim.Link(); });
    quorvel::FrmComm comm(port, runtime, dialogs, "Quorvel Monitor");
    quorvel::ProgramValues values; // CommDelay 0.07 s
    ScanProxy scan;
    quorvel::Communication link(comm, runtime, values, scan);
    quorvel::ChipOwner owner(runtime, dialogs, values, scan);
    std::int16_t portNumber = 1;
    if (comm.ValidateCommPort(portNumber) != 0)
        return 1;

    const quorvel::Twips twips(96.0);
    QWidget form;
    form.resize(twips.Size(12000, 9000));
    auto* picRegisters = new QWidget(&form);
    picRegisters->setGeometry(twips.Rect(1670, 2475, 10215, 5535));

    std::vector<double> cycleEnds;
    int statusFailures = 0;
    quorvel::RegisterMonitor* page = nullptr;
    quorvel::RegisterMonitor monitor({runtime, link, owner, dialogs, values, "Quorvel Monitor",
                                      [&](const std::string& text) {
                                          statusFailures += text != "Communication Status OK";
                                          // The first status after the voltage step marks the start of the
                                          // next cycle.
                                          if (page &&
                                              static_cast<std::size_t>(page->CycleCount()) > cycleEnds.size())
                                              cycleEnds.push_back(runtime.NowSeconds());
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
    const double wall = runtime.NowSeconds() - wallBefore;
    const double cpu = CpuSeconds() - cpuBefore;

    const double tickSeconds = monitor.Timer1().Interval() / 1000.0;
    const double commDelay = values.CommDelay;
    int frames = 0;
    int timerPeriods = 0;
    for (int exchanges : ExchangesPerStep()) {
        frames += exchanges;
        // A tick that is still waiting for replies when the timer comes round again loses that tick.
        timerPeriods +=
            exchanges == 0 ? 1 : static_cast<int>(std::floor(exchanges * commDelay / tickSeconds)) + 1;
    }
    const int steps = static_cast<int>(ExchangesPerStep().size());

    std::printf(
        "poll_bench: %.0f s of polling at the defaults (Timer1 %.0f ms, CommDelay %.0f ms), offscreen\n",
        wall, tickSeconds * 1000, commDelay * 1000);
    std::printf("CPU: %.3f s in %.1f s wall = %.2f %% of one core (target <= 2 %%)\n", cpu, wall,
                100.0 * cpu / wall);
    if (cycleEnds.size() >= 2) {
        const double measured =
            (cycleEnds.back() - cycleEnds.front()) / static_cast<double>(cycleEnds.size() - 1);
        std::printf("Full cycles: %zu, measured period %.3f s\n", cycleEnds.size(), measured);
    } else {
        std::printf("Full cycles: %zu (too few to measure a period)\n", cycleEnds.size());
    }
    std::printf(
        "Implied period: %d steps, %d frames per cycle; ticks that outlast %.0f ms lose the next tick, so\n"
        "  %d timer periods = %.3f s (a plain sum of %d ticks and %d exchanges would be %.3f s)\n",
        steps, frames, tickSeconds * 1000, timerPeriods, timerPeriods * tickSeconds, steps, frames,
        steps * tickSeconds + frames * commDelay);
    std::printf("Status failures: %d; cycles completed: %d\n", statusFailures, monitor.CycleCount());
    std::printf("Peak RSS: %.1f MB (target <= 60 MB)\n", PeakRssMegabytes());
    return 0;
}
