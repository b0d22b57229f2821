/*
 * Runs the quorvel-sim program as a child process, reads the pseudo-terminal path it prints, and
 * talks to that port in five-byte frames as a host would. SimProcess owns the child and the pipe
 * on its standard output. NextLine must come first, because the announced line means the device is
 * ready to open. OpenPort, ReadBytes and Exchange open the port in raw mode and wait on each read
 * with a bounded poll, so a silent or vanished device ends a test instead of hanging it. The tests
 * check the link, reopening the port, state saving, vanishing and returning, and refusing bad
 * state files.
 */
#include "TempDir.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The real quorvel-sim over its pseudo-terminal, driven with plain POSIX I/O as a host would.
namespace quorvel::sim::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The limit applies to each single poll, not to a whole reply or line.
constexpr int kReplyTimeoutMilliseconds = 3000;

class SimProcess {
public:
    explicit SimProcess(const std::vector<std::string>& args) {
        int out[2];
        if (::pipe(out) != 0)
            return;
        // If pipe or fork fails, m_pid or m_stdout stays -1. NextLine then times out with an empty
        // line, and the destructor kills nothing.
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            // argv[0] is the program's own path, and execv needs the trailing null.
            std::vector<char*> argv{const_cast<char*>(QUORVEL_SIM_PATH)};
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(QUORVEL_SIM_PATH, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        m_stdout = out[0];
    }

    ~SimProcess() {
        // This runs only when no exit status has been collected yet. waitpid reaps the killed
        // child so it does not linger.
        if (m_pid > 0 && !m_exitCode) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_stdout >= 0)
            ::close(m_stdout);
    }

    // The next line of standard output (the device path first), or empty if none came in time.
    std::string NextLine() {
        // One byte is read at a time, so nothing past the newline is consumed and the next
        // announced line stays in the pipe. A timeout or end-of-file returns empty and drops any
        // partial line.
        std::string line;
        char c = 0;
        pollfd watch{m_stdout, POLLIN, 0};
        while (::poll(&watch, 1, kReplyTimeoutMilliseconds) > 0 && ::read(m_stdout, &c, 1) == 1) {
            if (c == '\n')
                return line;
            line += c;
        }
        return {};
    }

    // Waits a bounded time for the process to end by itself; its exit code if it did.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!m_exitCode && std::chrono::steady_clock::now() < end) {
            int status = 0;
            // WNOHANG lets the loop check every 10 ms until the limit. A signal death is reported
            // as 128 plus the signal number, as shells do. Once set, the status is returned at
            // once on later calls.
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return m_exitCode;
    }

    std::optional<int> Terminate() {
        ::kill(m_pid, SIGTERM);
        return WaitForExit();
    }

private:
    pid_t m_pid = -1;
    int m_stdout = -1;
    std::optional<int> m_exitCode;
};

int OpenPort(const std::string& path) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return fd;
    termios settings{};
    ::tcgetattr(fd, &settings);
    ::cfmakeraw(&settings);
    ::cfsetspeed(&settings, B19200);
    ::tcsetattr(fd, TCSANOW, &settings);
    return fd;
}

// Reads until count bytes came, the device hung up, or the time ran out.
Bytes ReadBytes(int fd, std::size_t count, bool* hungUp = nullptr) {
    Bytes bytes;
    pollfd watch{fd, POLLIN, 0};
    // A poll that times out ends the loop without touching hungUp, so a silent device is told
    // apart from one that hung up.
    while (bytes.size() < count && ::poll(&watch, 1, kReplyTimeoutMilliseconds) > 0) {
        std::uint8_t buffer[64];
        const ssize_t n =
            (watch.revents & POLLIN) ? ::read(fd, buffer, std::min(sizeof buffer, count - bytes.size())) : -1;
        if (n <= 0) {
            if (hungUp)
                *hungUp = n == 0 || errno == EIO || (watch.revents & POLLHUP);
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

Bytes Exchange(int fd, Bytes frame, bool* hungUp = nullptr) {
    // A short or failed write returns an empty reply, just as a missing answer does.
    if (::write(fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
        return {};
    // Every reply the tests expect is exactly five bytes.
    return ReadBytes(fd, 5, hungUp);
}

// A missing file yields an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SimProcess, ServesFramesAcrossPortReopensAndSavesStateOnTerminate) {
    TempDir dir;
    const std::string link = dir.File("port");
    const std::string state = dir.File("chip.state");
    SimProcess sim({"--link", link, "--state", state, "--speed", "60"});

    // The announced device must be a /dev/pts path, and the link must point at it.
    const std::string device = sim.NextLine();
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << "first line: " << device;
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), device);

    int fd = OpenPort(link);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Exchange(fd, {0xAA, 0x50, 0x79, 0x00, 0x00}), (Bytes{0xAA, 0x50, 0x79, 0xFB, 0x00}));
    EXPECT_EQ(Exchange(fd, {0xAA, 0x51, 0x1C, 0x5A, 0x00}), (Bytes{0xAA, 0x51, 0x1C, 0x5A, 0x00}));
    // A host that closes its port and opens it again must find the board still answering.
    ::close(fd);
    fd = OpenPort(link);
    ASSERT_GE(fd, 0);
    // The two leading bytes come before the frame's first byte and must be skipped, not answered.
    EXPECT_EQ(Exchange(fd, {0x13, 0x37, 0xAA, 0x50, 0x1C, 0x00, 0x00}), (Bytes{0xAA, 0x50, 0x1C, 0x5A, 0x00}))
        << "noise before the frame is skipped";
    EXPECT_EQ(Exchange(fd, {0xAA, 0x52, 0x00, 0x00, 0x00}), (Bytes{0xAA, 0x52, 0x00, 0x00, 0x00}));

    // RAM to flash page 0: the state file has the new page by the time the reply is in.
    EXPECT_EQ(Exchange(fd, {0xAA, 0x51, 0x62, 0x40, 0x00}).size(), 5u);
    EXPECT_EQ(Exchange(fd, {0xAA, 0x51, 0x62, 0x45, 0x00}).size(), 5u);
    // The text ends with a space, so it matches the start of the page line rather than the whole
    // line. The leading newline in the search makes the name start a line.
    const std::string page0 =
        " 06 72 14 01 90 00 C8 AA 46 0A 05 1E 3C 64 02 58 00 32 0F A0 10 00 00 00 01 06 00 00 5A ";
    EXPECT_NE(ReadText(state).find("\nflash0" + page0), std::string::npos) << ReadText(state);
    ::close(fd);

    EXPECT_EQ(sim.Terminate(), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link))) << "link removed on exit";
    // On shutdown the state file holds the RAM, and the page copied from RAM must match it.
    EXPECT_NE(ReadText(state).find("\nram" + page0), std::string::npos) << ReadText(state);
}

TEST(SimProcess, VanishesLikeAnUnpluggedBoard) {
    TempDir dir;
    const std::string link = dir.File("port");
    // The board answers two frames and then disappears.
    SimProcess sim({"--link", link, "--vanish-after-frames", "2"});
    ASSERT_FALSE(sim.NextLine().empty());

    const int fd = OpenPort(link);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Exchange(fd, {0xAA, 0x50, 0x78, 0x00, 0x00}).size(), 5u);
    EXPECT_EQ(Exchange(fd, {0xAA, 0x50, 0x79, 0x00, 0x00}), (Bytes{0xAA, 0x50, 0x79, 0xFB, 0x00}))
        << "the last frame is still answered";

    bool hungUp = false;
    // The third frame gets no reply, and the host sees a hang-up instead of a silent timeout.
    EXPECT_TRUE(Exchange(fd, {0xAA, 0x50, 0x7A, 0x00, 0x00}, &hungUp).empty());
    EXPECT_TRUE(hungUp) << "the host sees the device hang up";
    ::close(fd);

    EXPECT_EQ(sim.WaitForExit(), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

TEST(SimProcess, ComesBackAtTheSameLinkWithTheSameChip) {
    TempDir dir;
    const std::string link = dir.File("port");
    // After the first answered frame the board vanishes, and it comes back 500 ms later.
    SimProcess sim({"--link", link, "--vanish-after-frames", "1", "--return-after-ms", "500"});
    ASSERT_FALSE(sim.NextLine().empty());

    int fd = OpenPort(link);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Exchange(fd, {0xAA, 0x52, 0x00, 0x00, 0x00}).size(), 5u);
    bool hungUp = false;
    EXPECT_TRUE(Exchange(fd, {0xAA, 0x50, 0x78, 0x00, 0x00}, &hungUp).empty());
    EXPECT_TRUE(hungUp);
    ::close(fd);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link))) << "gone while unplugged";

    // The new device is announced once it is there, and the old name leads to it.
    const std::string second = sim.NextLine();
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), second);
    fd = OpenPort(link);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Exchange(fd, {0xAA, 0x50, 0x79, 0x00, 0x00}), (Bytes{0xAA, 0x50, 0x79, 0xFB, 0x00}));
    // The reply from the returned board must match the one the vanish test got before vanishing.
    EXPECT_EQ(Exchange(fd, {0xAA, 0x50, 0x7A, 0x00, 0x00}).size(), 5u) << "it vanishes only once";
    ::close(fd);
    EXPECT_EQ(sim.Terminate(), 0);
}

TEST(SimProcess, RefusesAMalformedStateFileRatherThanOverwriteIt) {
    TempDir dir;
    const std::string state = dir.File("chip.state");
    std::ofstream(state) << "ram not hex\n";
    SimProcess sim({"--state", state});
    // No device line comes, and the exit code is 1. The file must keep its first line, so a bad
    // state is never overwritten.
    EXPECT_TRUE(sim.NextLine().empty());
    EXPECT_EQ(sim.WaitForExit(), 1);
    std::ifstream kept(state);
    std::string line;
    std::getline(kept, line);
    EXPECT_EQ(line, "ram not hex");
}

// A FIFO with no writer once held the start-up in its open, where no signal ended it.
TEST(SimProcess, RefusesAStateNameThatIsAFifoAtOnce) {
    TempDir dir;
    const std::string fifo = dir.File("chip.state");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    SimProcess sim({"--state", fifo});
    // An empty line within the timeout and an exit code of 1 show that start-up refuses the FIFO
    // instead of blocking on it.
    EXPECT_TRUE(sim.NextLine().empty());
    EXPECT_EQ(sim.WaitForExit(), 1);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

} // namespace
} // namespace quorvel::sim::test
