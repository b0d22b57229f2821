// Figures for the program while the serial device is gone and when it comes back: the whole main
// window against quorvel-sim, which vanishes after some frames and returns at the same link later.
// For each round: the CPU the program uses while it waits for the device (after it has noticed the
// loss), and the time from the board's return (its new device announced) to the first polling frame.
//   build/bin/reconnect_bench [rounds=3] [seconds down measured=5]
#include "RecordingPort.h"
#include "app/AboutBox.h"
#include "app/AppEnvironment.h"
#include "app/Main.h"
#include "app/MainWindow.h"
#include "app/Settings.h"
#include "app/StatusBar.h"
#include "platform/QtRuntime.h"
#include "platform/QtSerialPort.h"
#include "platform/ScriptedDialogs.h"
#include "support/SimProcess.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

struct Round {
    double cpuSeconds = 0;
    double downSeconds = 0;
    std::optional<double> returnToFirstPoll;
};

Round RunRound(double measuredSeconds) {
    // Down long enough to measure, with room for noticing the loss first.
    const int downMilliseconds = static_cast<int>((measuredSeconds + 2.0) * 1000.0);
    quorvel::test::SimProcess sim({QStringLiteral("--vanish-after-frames"), QStringLiteral("30"),
                                   QStringLiteral("--return-after-ms"), QString::number(downMilliseconds)});
    if (!sim.Running())
        std::exit(1);
    std::optional<Clock::time_point> returnedAt;
    sim.OnLine([&](const std::string&) { returnedAt = Clock::now(); });

    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::ofstream(folder + "/QUORVEL.ini", std::ios::binary) << "[Ports]\r\n1=" << sim.Link() << "\r\n";
    quorvel::QtRuntime runtime;
    quorvel::ScriptedDialogs dialogs;
    quorvel::QtSerialPort serial(quorvel::PortsSectionResolver(folder + "/QUORVEL.ini"));
    quorvel::bench::RecordingPort port(serial);
    quorvel::AppEnvironment env{runtime, port, dialogs, folder, "quorvel", quorvel::Twips(96.0),
                                [] {},   {},   {},      {}};
    quorvel::AboutBox about(dialogs, env.twips, "");
    quorvel::MainWindow form(env, about);
    quorvel::Main(about, form, runtime);

    auto panel1 = [&] { return form.Status().Panel(1)->text().toStdString(); };
    auto waitFor = [&](const std::function<bool()>& done, double limitSeconds) {
        const double end = runtime.NowSeconds() + limitSeconds;
        while (!done() && runtime.NowSeconds() < end)
            runtime.ProcessUntil(runtime.NowSeconds() + 0.05);
        return done();
    };
    Round round;
    if (!waitFor([&] { return panel1().starts_with("Link down"); }, 30.0))
        return round;

    // The program waits for the device now: nothing but its own timers runs.
    const double cpuBefore = CpuSeconds();
    const double wallBefore = runtime.NowSeconds();
    runtime.ProcessUntil(wallBefore + measuredSeconds);
    round.cpuSeconds = CpuSeconds() - cpuBefore;
    round.downSeconds = runtime.NowSeconds() - wallBefore;

    if (!waitFor([&] { return returnedAt.has_value(); }, 10.0))
        return round;
    const std::size_t framesAtReturn = port.frames.size();
    waitFor(
        [&] {
            for (std::size_t i = framesAtReturn; i < port.frames.size(); ++i) {
                const auto& frame = port.frames[i];
                // Polling reads the register block; the wake-up sends 'R' and reads the ROM ID above it.
                if (frame[1] == 'P' && frame[2] >= 0x60 && frame[2] <= 0x77) {
                    round.returnToFirstPoll =
                        std::chrono::duration<double>(port.sentAt[i] - *returnedAt).count();
                    return true;
                }
            }
            return false;
        },
        10.0);
    form.close();
    return round;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const double measured = argc > 2 ? std::atof(argv[2]) : 5.0;

    std::vector<double> cpuShares;
    std::vector<double> toFirstPoll;
    for (int i = 0; i < rounds; ++i) {
        const Round round = RunRound(measured);
        const double share = round.downSeconds > 0 ? 100.0 * round.cpuSeconds / round.downSeconds : 0.0;
        std::printf("round %d: CPU while down %.4f s in %.3f s = %.3f %%; return to first polling frame %s\n",
                    i + 1, round.cpuSeconds, round.downSeconds, share,
                    round.returnToFirstPoll ? (std::to_string(*round.returnToFirstPoll) + " s").c_str()
                                            : "never");
        cpuShares.push_back(share);
        if (round.returnToFirstPoll)
            toFirstPoll.push_back(*round.returnToFirstPoll);
    }
    std::printf("median CPU while the device is gone: %.3f %% of one core (target under 0.5 %%)\n",
                Median(cpuShares));
    std::printf("median time from the device's return to the first polling frame: %.3f s of %zu (target "
                "under 2 s)\n",
                Median(toFirstPoll), toFirstPoll.size());
    return toFirstPoll.size() == static_cast<std::size_t>(rounds) ? 0 : 1;
}
