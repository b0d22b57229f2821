// The flash editor's two long commands against quorvel-sim, with the full reply wait and with the
// fast link (the full program wait, and "Program Wait" 0), all in one run against one board: once
// with the board answering at once, once with each reply 5 ms late (the time five bytes each way
// take on a real 19200-baud line). Then saving the flash image into a 10 MB file that holds much
// else, on the disk and on a memory file system (which leaves the composing alone).
//   build/bin/fastlink_bench
#include "editors/FlashEditor.h"
#include "images/ImageFileCommands.h"
#include "platform/Profile.h"
#include "support/FakePolling.h"
#include "support/SimBoardLink.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace quorvel;

double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// A fast of true switches the board link to the fast link; a programWait of nullopt keeps the
// default program wait, while 0.0f sets "Program Wait" to zero.
struct Mode {
    const char* name;
    bool fast;
    std::optional<float> programWait;
};

// The times are wall seconds of each button click; gridMatches is true only when the grid read
// back equals the one written and no message was shown.
struct Timing {
    double writeSeconds;
    double readSeconds;
    bool gridMatches;
};

class Bench : public test::SimBoardLink {
public:
    explicit Bench(int replyDelayMs)
        : SimBoardLink(0.07f, {QStringLiteral("--delay-ms"), QString::number(replyDelayMs)}) {
        scan.target = &polling;
        picFlash.resize(800, 400);
        flash.InitFlashGrid();
        picFlash.show();
    }

    // Addresses 0x20..0x5F (64 bytes) map to row address / 16 - 1 and column address % 16 + 3, so
    // 0x20 lands at row 1, column 3 and 0x5F at row 4, column 18; the value depends on the round,
    // e.g. 0x20 in round 1 gives (32 * 37 + 11) % 256 = 171, so each round writes a pattern the
    // last one did not leave.
    void Fill(int round) {
        for (int address = 0x20; address <= 0x5F; ++address)
            flash.SetCellText(address / 16 - 1, address % 16 + 3, HexByte((address * 37 + round * 11) % 256));
    }
    std::vector<std::string> Grid() const {
        // Cells are collected in the same address order Fill uses, so two grids compare element by
        // element.
        std::vector<std::string> cells;
        for (int address = 0x20; address <= 0x5F; ++address)
            cells.push_back(flash.CellText(address / 16 - 1, address % 16 + 3));
        return cells;
    }
    double Click(const char* button) {
        QElapsedTimer timer;
        timer.start();
        picFlash.findChild<QPushButton*>(QString::fromLatin1(button))->click();
        return static_cast<double>(timer.nsecsElapsed()) * 1e-9;
    }

    Timing Run(const Mode& mode, int round) {
        // The mode is set on the shared values before any click, so both commands of this run use
        // it.
        values.FastLink = mode.fast;
        values.ProgramWait = mode.programWait;
        Fill(round);
        const std::vector<std::string> written = Grid();
        flash.EnableWriteFlash();
        const double write = Click("cmdWriteAllFlash");
        // Blanking the cells means a matching grid afterwards can only come from what Read Flash
        // brought back.
        for (int address = 0x20; address <= 0x5F; ++address)
            flash.SetCellText(address / 16 - 1, address % 16 + 3, "");
        const double read = Click("cmdReadFlash");
        // Any message the dialogs recorded counts as a failure, even when the grid matches.
        return {write, read, Grid() == written && dialogs.Messages().empty()};
    }

    // Members are built in declaration order: polling and picFlash must exist before services and
    // flash, which take references to them.
    test::FakePolling polling{runtime, dialogs, values};
    QWidget picFlash;
    EditorServices services{runtime, link, dialogs, polling.owner, polling, "Quorvel Monitor"};
    FlashEditor flash{services, &picFlash, Twips(96.0)};
};

void SaveIntoLargeFile(Bench& bench, const char* where, const QString& folder) {
    QTemporaryDir dir(folder + QStringLiteral("/fastlink_bench-XXXXXX"));
    const std::string path = dir.filePath(QStringLiteral("big.txt")).toStdString();
    // An image file that other programs filled with 10 MB of their own sections.
    std::string other;
    // The loop checks the size only between sections of about 1.9 KB each, so the text ends just
    // past 10 MiB (10 << 20 bytes).
    for (int section = 0; other.size() < (10u << 20); ++section) {
        other += "[Other " + std::to_string(section) + "]\r\n";
        for (int key = 0; key < 40; ++key)
            other += "Key" + std::to_string(key) + "=" + std::string(40, 'v') + "\r\n";
    }
    RamEditor ram(bench.services, &bench.picFlash, Twips(96.0));
    ImageFileCommands images(bench.dialogs, bench.polling.owner, bench.flash, ram, "Quorvel Monitor", {});
    std::vector<double> ms;
    std::vector<double> cpuMs;
    for (int round = 0; round < 7; ++round) {
        // The file is rewritten every round, so each save starts from the same 10 MB file, not
        // from one already holding the previous round's flash data.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << other;
        ::sync(); // the file as another program left it: on the disk, nothing of it still to flush
        bench.Fill(round);
        // The queued file is the one the save dialog picks, and Yes answers the question the save
        // then asks, in that order.
        bench.dialogs.QueueFile(path);
        bench.dialogs.QueueAnswer(MessageResult::Yes);
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = CpuSeconds();
        images.SaveFlashFile();
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) * 1e-6);
        cpuMs.push_back((CpuSeconds() - cpuBefore) * 1000.0);
    }
    // With 7 sorted samples, index 3 is the median, front the minimum and back the maximum.
    std::sort(ms.begin(), ms.end());
    std::sort(cpuMs.begin(), cpuMs.end());
    std::string value;
    // Key 5F of "Flash Data" holds the byte at 0x5F from the last round (round 6), which shows
    // that the save really wrote into the big file.
    profile::GetString("Flash Data", "5F", "", value, 60, path);
    std::printf(
        "Save Flash File into a %.1f MB file %s: median %.1f ms of 7 (min %.1f, max %.1f), CPU median "
        "%.1f ms; 5F=%s\n",
        static_cast<double>(other.size()) / (1 << 20), where, ms[ms.size() / 2], ms.front(), ms.back(),
        cpuMs[cpuMs.size() / 2], value.c_str());
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // The first mode is the reference that the speed ratios divide by, so its own ratio prints as
    // 1.0.
    const Mode modes[] = {
        {"full reply wait (default)", false, std::nullopt},
        {"fast link, full program wait", true, std::nullopt},
        {"fast link, Program Wait 0", true, 0.0f},
    };
    for (const int replyDelayMs : {0, 5}) {
        Bench bench(replyDelayMs);
        // A nonzero openResult is treated as the link not opening, the same as the simulator not
        // running.
        if (!bench.sim.Running() || bench.openResult != 0) {
            std::fprintf(stderr, "quorvel-sim did not start\n");
            return 1;
        }
        std::printf(
            "Write Flash (64 bytes programmed, then read back) and Read Flash (64 reads), CommDelay 70 ms, "
            "quorvel-sim replying after %d ms:\n",
            replyDelayMs);
        std::optional<Timing> reference;
        int round = 0;
        for (const Mode& mode : modes) {
            // The pre-increment numbers the rounds 1, 2, 3, so each mode writes a different
            // pattern.
            const Timing t = bench.Run(mode, ++round);
            if (!reference)
                reference = t;
            std::printf("  %-30s Write Flash %6.2f s (%5.1fx faster)   Read Flash %5.2f s (%6.1fx faster)   "
                        "grid %s\n",
                        mode.name, t.writeSeconds, reference->writeSeconds / t.writeSeconds, t.readSeconds,
                        reference->readSeconds / t.readSeconds, t.gridMatches ? "matches" : "DIFFERS");
        }
        // Only the 0 ms pass runs the save figures, so each file system is measured once.
        if (replyDelayMs == 0) {
            SaveIntoLargeFile(bench, "on the disk", QDir::currentPath());
            // /dev/shm is a memory file system on Linux, so this figure leaves out disk time.
            SaveIntoLargeFile(bench, "on /dev/shm", QStringLiteral("/dev/shm"));
        }
    }
    return 0;
}
