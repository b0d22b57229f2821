// How long one data-log sample keeps the window's thread, on a quiet disk and on a disk kept busy by
// another writer: written and synchronised in place, and handed to the background writer (the
// program's way), whose writes are then waited for outside the timing.
//   build/bin/logsync_bench [folder=build folder's parent] [samples=100]
#include "logging/BackgroundLogFileWriter.h"
#include "logging/PosixLogFileWriter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double median, p95, max;
    int over20;
};

Figures Measure(quorvel::LogFileWriter& writer, const std::string& path, int samples) {
    if (!writer.Open(path).Ok()) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
    // A sample line of all nine registers is about 110 bytes.
    const std::string line = "12\t12/13/2026 10:15:42\t110\t1234\t567\t89\t1500\t1400\t132\t0\t23.5\t3.876\t"
                             "4.012\t0.123\t3.999\t\r\n";
    std::vector<double> ms;
    for (int i = 0; i < samples; ++i) {
        const auto start = Clock::now();
        if (!writer.Write(line).Ok()) {
            std::fprintf(stderr, "write failed\n");
            std::exit(1);
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // Samples come seconds apart; a short pause keeps them from merging into one flush.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!writer.Finish().Ok())
        std::exit(1);
    writer.Close();
    ::unlink(path.c_str());
    std::sort(ms.begin(), ms.end());
    const int over = static_cast<int>(std::count_if(ms.begin(), ms.end(), [](double v) { return v > 20.0; }));
    return {ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back(), over};
}

void Print(const char* what, const Figures& f, int samples) {
    std::printf("%-44s median %7.2f ms, 95th %7.2f ms, max %7.2f ms, %d of %d over 20 ms\n", what, f.median,
                f.p95, f.max, f.over20, samples);
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    const int samples = argc > 2 ? std::atoi(argv[2]) : 100;
    const std::string log = folder + "/logsync_bench.log";
    const std::string load = folder + "/logsync_bench.load";

    auto both = [&](const char* disk) {
        quorvel::PosixLogFileWriter inPlace;
        Print((std::string(disk) + ", in place:").c_str(), Measure(inPlace, log, samples), samples);
        quorvel::BackgroundLogFileWriter background(std::make_unique<quorvel::PosixLogFileWriter>(),
                                                    [](std::function<void()>) {});
        Print((std::string(disk) + ", background writer:").c_str(), Measure(background, log, samples),
              samples);
    };
    both("quiet disk");

    // Another program writing large files and synchronising them, as a backup or a build would.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const std::vector<char> chunk(4 << 20, 'x');
        const int fd = ::open(load.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int written = 0;
        while (!stop) {
            if (::write(fd, chunk.data(), chunk.size()) < 0)
                break;
            // Start again every 256 MB, so the load never fills the disk.
            if (++written % 64 == 0)
                ::ftruncate(fd, 0), ::lseek(fd, 0, SEEK_SET);
            ::fsync(fd);
        }
        ::close(fd);
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    both("busy disk");
    stop = true;
    writer.join();
    ::unlink(load.c_str());
    return 0;
}
