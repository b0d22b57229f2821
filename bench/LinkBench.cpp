// Figures for the device link: how much CPU a wait burns, and how long one exchange with the
// simulated board takes compared with the reply wait.
//   build/bin/link_bench [exchanges=200] [delaySeconds=5]
#include "ProcessFigures.h"
#include "link/Communication.h"
#include "link/Delay.h"
#include "link/SerialLink.h"
#include "platform/QtRuntime.h"
#include "platform/QtSerialPort.h"
#include "platform/ScriptedDialogs.h"
#include "support/SimProcess.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using quorvel::bench::CpuSeconds;

// ScanChecked always answers true, so Communication sees scanning as switched on for every
// exchange.
class Scanning final : public quorvel::ScanState {
public:
    bool ScanChecked() const override { return true; }
};

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Arguments go through atoi and atof, so text that is not a number gives 0.
    const int exchanges = argc > 1 ? std::atoi(argv[1]) : 200;
    const float delaySeconds = argc > 2 ? static_cast<float>(std::atof(argv[2])) : 5.0f;

    quorvel::QtRuntime runtime;
    const double cpuBefore = CpuSeconds();
    const double wallBefore = runtime.NowSeconds();
    // Comparing CPU with wall time over this wait shows whether Delay sleeps or keeps the core
    // busy.
    quorvel::Delay(runtime, delaySeconds);
    const double wall = runtime.NowSeconds() - wallBefore;
    const double cpu = CpuSeconds() - cpuBefore;
    std::printf("Delay(%.1f s): wall %.4f s, CPU %.4f s = %.3f %% of the wall time\n", delaySeconds, wall,
                cpu, 100.0 * cpu / wall);

    quorvel::test::SimProcess sim;
    if (!sim.Running()) {
        std::fprintf(stderr, "quorvel-sim did not start\n");
        return 1;
    }
    quorvel::ScriptedDialogs dialogs;
    // The resolver ignores the port number and always hands back the simulator's link.
    quorvel::QtSerialPort port([&](int) { return sim.Link(); });
    quorvel::SerialLink comm(port, runtime, dialogs, "Quorvel Monitor");
    quorvel::ProgramValues values;
    Scanning scan;
    quorvel::Communication link(comm, runtime, values, scan);
    std::int16_t portNumber = 1;
    // Port 1 is validated and opened here; any nonzero result ends the run with status 1 before
    // any exchange.
    if (comm.ValidateCommPort(portNumber) != 0)
        return 1;

    std::vector<double> milliseconds;
    int inSync = 0;
    for (int i = 0; i < exchanges; ++i) {
        int value = 0;
        const double start = runtime.NowSeconds();
        // The address cycles through 0x20..0x5F; for example i = 70 reads 0x20 + 6 = 0x26.
        const auto result = link.ReadByte(0x20 + i % 64, value);
        inSync += result == quorvel::ResultCode::InSync;
        if (result != quorvel::ResultCode::InSync)
            std::fprintf(stderr, "exchange %d: result %d\n", i, result);
        milliseconds.push_back((runtime.NowSeconds() - start) * 1000.0);
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    // For an even count this takes the upper middle: 200 exchanges give index 100.
    const double median = milliseconds[milliseconds.size() / 2];
    // Subtracting CommDelay from the median leaves the time an exchange takes beyond the fixed
    // reply wait.
    std::printf("%d exchanges (ReadByte) against quorvel-sim, CommDelay %.0f ms: median %.2f ms (CommDelay + "
                "%.2f ms), "
                "min %.2f ms, max %.2f ms, %d in sync\n",
                exchanges, values.CommDelay * 1000.0, median, median - values.CommDelay * 1000.0,
                milliseconds.front(), milliseconds.back(), inSync);

    // The same exchanges with the fast link: each ends once its reply is in.
    values.FastLink = true;
    // The same link, board and addresses are used as before; only FastLink differs, so the two
    // medians compare directly.
    std::vector<double> fast;
    int fastInSync = 0;
    for (int i = 0; i < exchanges; ++i) {
        int value = 0;
        const double start = runtime.NowSeconds();
        fastInSync += link.ReadByte(0x20 + i % 64, value) == quorvel::ResultCode::InSync;
        fast.push_back((runtime.NowSeconds() - start) * 1000.0);
    }
    std::sort(fast.begin(), fast.end());
    std::printf(
        "The same with the fast link: median %.2f ms (%.0fx faster), min %.2f ms, max %.2f ms, %d in sync\n",
        fast[fast.size() / 2], median / fast[fast.size() / 2], fast.front(), fast.back(), fastInSync);
    return 0;
}
