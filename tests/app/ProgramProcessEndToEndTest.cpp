/*
 * Runs the real program as a child process on Qt's offscreen platform. The first test checks that
 * SIGTERM, SIGINT and SIGHUP each end it with status 0 and remove the serial lock file, against a
 * fresh simulator for each signal. The second test gives --settings an executable copy or a small
 * binary file. It expects status 2, a "not a settings file" error, and the file left byte for byte
 * as it was.
 */
#include "platform/SerialLock.h"
#include "support/ChildProcess.h"
#include "support/SimProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <signal.h>

namespace quorvel::test {
namespace {

// The program itself as a process, on the offscreen platform, with the settings file given.
class ProgramProcess : public ChildProcess {
public:
    // QUORVEL_PATH is a build-time string naming the program binary.
    explicit ProgramProcess(const QString& settingsFile)
        : ChildProcess(QStringLiteral(QUORVEL_PATH), {QStringLiteral("--settings"), settingsFile},
                       Offscreen()) {}

private:
    static QProcessEnvironment Offscreen() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the window be created without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }
};

std::string ReadAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty string.
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

TEST(ProgramProcessEndToEnd, AStopSignalEndsTheProgramAsClosingTheWindowDoesAndReleasesThePort) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        SimProcess sim;
        ASSERT_TRUE(sim.Running());
        const QString settings = sim.Folder() + QStringLiteral("/lab.ini");
        {
            QFile file(settings);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The settings file maps port 1 to the simulator's link, using CRLF line ends.
            file.write("[Ports]\r\n1=" + QByteArray::fromStdString(sim.Link()) + "\r\n");
        }
        // The lock file's appearance is the sign that the program has opened the port.
        const QString lock = QString::fromStdString(SerialLockFilePath(CanonicalDevicePath(sim.Link())));
        ASSERT_FALSE(lock.isEmpty());

        ProgramProcess program(settings);
        QElapsedTimer waited;
        waited.start();
        // Polls every 20 ms for up to 20 s, stopping early if the program exits.
        while (!QFile::exists(lock) && program.Running() && waited.elapsed() < 20000)
            QThread::msleep(20);
        ASSERT_TRUE(QFile::exists(lock)) << "the port was opened";
        program.Signal(signal);
        EXPECT_EQ(program.Wait(), 0) << program.Errors();
        EXPECT_FALSE(QFile::exists(lock));
        // Removes any lock left behind so the next signal's run starts without one.
        QFile::remove(lock);
    }
}

// A --settings that names a program or a binary file is refused before anything is written to it.
TEST(ProgramProcessEndToEnd, SettingsGivenAsABinaryOrAnExecutableAreLeftByteForByte) {
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("copy-of-quorvel-sim"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVEL_SIM_PATH), program));
    const QString binary = dir.filePath(QStringLiteral("readings.bin"));
    {
        QFile file(binary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Seven bytes, including NUL bytes, so the file cannot be read as text settings.
        file.write(QByteArray("\x01\x00\x02\x00QRV", 7));
    }
    for (const QString& file : {program, binary}) {
        SCOPED_TRACE(file.toStdString());
        const std::string before = ReadAll(file);
        ProgramProcess refused(file);
        // Exit status 2 marks the refused settings path.
        EXPECT_EQ(refused.Wait(), 2);
        const std::string& errors = refused.Errors();
        EXPECT_NE(errors.find("quorvel: --settings " + file.toStdString() + ": not a settings file"),
                  std::string::npos)
            << errors;
        EXPECT_EQ(ReadAll(file), before);
    }
}

} // namespace
} // namespace quorvel::test
