#include "platform/SerialLock.h"
#include "support/ChildProcess.h"
#include "support/SimProcess.h"

#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

namespace quorvel::test {
namespace {

// quorvel-log as a child process.
class Logger : public ChildProcess {
public:
    explicit Logger(const QStringList& arguments)
        : ChildProcess(QStringLiteral(QUORVEL_LOG_PATH), arguments) {}
};

const std::string Started = "ROM ID ";

QStringList Arguments(const std::string& port, const SimProcess& sim, const QStringList& more = {}) {
    return QStringList{QStringLiteral("--port"),     QString::fromStdString(port),
                       QStringLiteral("--interval"), QStringLiteral("1"),
                       QStringLiteral("--log"),      sim.Folder() + QStringLiteral("/run.LOG")} +
           more;
}

// The lock file the port takes for the simulated board, whatever name reaches it.
QString LockOf(const SimProcess& sim) {
    return QString::fromStdString(SerialLockFilePath(CanonicalDevicePath(sim.Link())));
}

std::string ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

void WriteLock(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// A process number that no process has any more: one of a program that ran and ended.
pid_t DeadPid() {
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"), {});
    ended.waitForStarted(5000);
    const auto pid = static_cast<pid_t>(ended.processId());
    ended.waitForFinished(5000);
    return pid;
}

std::string UucpLock(pid_t pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

std::string HostName() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

TEST(LoggerEndingsEndToEnd, EveryEndingOfARunReleasesThePortLock) {
    const struct {
        const char* label;
        int signal; // 0: the run ends on its own
        QStringList more;
        int exitCode;
    } cases[]{
        {"duration over", 0, {QStringLiteral("--duration"), QStringLiteral("2")}, 0},
        {"SIGINT", SIGINT, {}, 0},
        {"SIGTERM", SIGTERM, {}, 0},
        {"SIGHUP", SIGHUP, {}, 0},
        // The CSV fails once the port is open, before the log starts.
        {"a file that cannot be written", 0, {QStringLiteral("--csv"), QStringLiteral("/dev/full")}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SimProcess sim;
        ASSERT_TRUE(sim.Running());
        const QString lock = LockOf(sim);
        ASSERT_FALSE(lock.isEmpty());
        Logger logger(Arguments(sim.Link(), sim, c.more));
        if (c.exitCode == 0) {
            ASSERT_TRUE(logger.WaitFor(Started));
            EXPECT_TRUE(QFile::exists(lock)) << "the open port holds its lock";
        }
        if (c.signal)
            logger.Signal(c.signal);
        EXPECT_EQ(logger.Wait(), c.exitCode) << logger.Errors();
        EXPECT_FALSE(QFile::exists(lock));
        QFile::remove(lock);
    }
}

// The duration counts from the log's start and takes in the sample due at its end: as long as the
// interval, it holds exactly one sample; twice as long, two.
TEST(LoggerEndingsEndToEnd, ADurationOfWholeIntervalsHoldsASampleForEachOfThem) {
    SimProcess sim;
    ASSERT_TRUE(sim.Running());
    for (const int intervals : {1, 2}) {
        SCOPED_TRACE(intervals);
        const QString log = sim.Folder() + QStringLiteral("/run.LOG");
        Logger logger(Arguments(sim.Link(), sim, {QStringLiteral("--duration"), QString::number(intervals)}));
        EXPECT_EQ(logger.Wait(), 0) << logger.Errors();
        const std::string text = ReadAll(log);
        // Six header lines, then one line per sample.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6 + intervals) << text;
    }
}

// A lock whose owner no longer runs is taken over as UUCP locking does; one whose owner runs stays
// and its owner is named.
TEST(LoggerEndingsEndToEnd, ALockOfAProcessThatIsGoneIsTakenOverAndALiveOneIsLeftAlone) {
    const std::string host = HostName();
    int held = -1; // the device as the live owner holds it
    const struct {
        const char* label;
        std::function<std::string(const SimProcess&)> leaveLock; // the bytes left in the lock file
        bool opens;
    } cases[]{
        {"a logger killed with SIGKILL",
         [](const SimProcess& sim) {
             Logger killed(Arguments(sim.Link(), sim));
             EXPECT_TRUE(killed.WaitFor(Started));
             killed.Signal(SIGKILL);
             killed.Wait();
             return ReadAll(LockOf(sim));
         },
         true},
        {"a dead program's lock in the serial layer's format",
         [&host](const SimProcess& sim) {
             const std::string bytes = std::to_string(DeadPid()) + "\nminicom\n" + host + "\n";
             WriteLock(LockOf(sim), bytes);
             return bytes;
         },
         true},
        {"a number that went to another program after its owner died",
         [&host](const SimProcess& sim) {
             const std::string bytes = std::to_string(::getpid()) + "\nquorvel-log\n" + host + "\n";
             WriteLock(LockOf(sim), bytes);
             return bytes;
         },
         true},
        {"a dead program's UUCP lock",
         [](const SimProcess& sim) {
             const std::string bytes = UucpLock(DeadPid());
             WriteLock(LockOf(sim), bytes);
             return bytes;
         },
         true},
        {"a live program's UUCP lock",
         [&held](const SimProcess& sim) {
             held = ::open(sim.Device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
             EXPECT_GE(held, 0);
             const std::string bytes = UucpLock(::getpid());
             WriteLock(LockOf(sim), bytes);
             return bytes;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SimProcess sim;
        ASSERT_TRUE(sim.Running());
        const QString lock = LockOf(sim);
        const std::string left = c.leaveLock(sim);
        ASSERT_FALSE(left.empty()) << "a lock was left behind";
        Logger logger(Arguments(sim.Link(), sim));
        if (c.opens) {
            EXPECT_TRUE(logger.WaitFor(Started));
            logger.Signal(SIGTERM);
            EXPECT_EQ(logger.Wait(), 0) << logger.Errors();
            EXPECT_FALSE(QFile::exists(lock));
        } else {
            EXPECT_EQ(logger.Wait(), 3);
            EXPECT_NE(logger.Errors().find("is in use by " + ProcessText(::getpid())), std::string::npos)
                << logger.Errors();
            EXPECT_EQ(ReadAll(lock), left) << "a live owner's lock stays as it was";
            ::close(held);
        }
        QFile::remove(lock);
    }
}

// The pseudo-terminal is reached through the simulator's link and through /dev/pts: one device, one
// lock. A holder that only took an flock on the device node is found as well.
TEST(LoggerEndingsEndToEnd, TheSameDeviceUnderAnotherNameIsRefusedNamingItsHolder) {
    SimProcess sim;
    ASSERT_TRUE(sim.Running());
    ASSERT_NE(sim.Device(), sim.Link());
    {
        SCOPED_TRACE("a logger on the link, another on /dev/pts");
        Logger first(Arguments(sim.Link(), sim));
        ASSERT_TRUE(first.WaitFor(Started));
        Logger second(Arguments(sim.Device(), sim));
        EXPECT_EQ(second.Wait(), 3);
        EXPECT_NE(second.Errors().find(sim.Device() + " is in use by quorvel-log (process " +
                                       std::to_string(first.Pid()) + ")"),
                  std::string::npos)
            << second.Errors();
        // The first goes on undisturbed and ends as usual.
        first.Signal(SIGTERM);
        EXPECT_EQ(first.Wait(), 0) << first.Errors();
    }
    {
        SCOPED_TRACE("an flock on the device node, no lock file");
        const int held = ::open(sim.Device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        Logger refused(Arguments(sim.Link(), sim));
        EXPECT_EQ(refused.Wait(), 3);
        EXPECT_NE(refused.Errors().find("(process " + std::to_string(::getpid()) + ")"), std::string::npos)
            << refused.Errors();
        ::close(held);
        EXPECT_FALSE(QFile::exists(LockOf(sim)));
    }
}

} // namespace
} // namespace quorvel::test
