// quorvel-log's session on the scripted board and the virtual clock: what it says when the board
// comes back after the device went away, and the start it refuses without a valid ROM ID.
#include "LoggingSession.h"

#include "logging/PosixLogFileWriter.h"
#include "platform/ScriptedDialogs.h"
#include "platform/ScriptedPort.h"
#include "platform/VirtualRuntime.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using Bytes = ScriptedPort::Bytes;

// A read of one chip byte as the board receives it.
Bytes ReadFrame(std::uint8_t address) {
    // Responders compare whole frames against this, so it picks out the board's read of a single
    // address from all the other traffic.
    return {0xAA, 'P', address, 0x00, 0x00};
}

// One case of the parameterised test; saysAnotherChip is the expected verdict in the "board
// answers again" line.
struct Return {
    const char* name;
    bool startReadLosesAReply; // one read of the ROM ID at start goes unanswered
    bool otherChipComesBack;
    bool saysAnotherChip;
};

class LoggingSessionReturn : public ::testing::TestWithParam<Return> {};

TEST_P(LoggingSessionReturn, NamesAnotherChipOnlyAgainstAWholeRomId) {
    const Return& c = GetParam();
    std::vector<std::uint8_t> memory(256);
    const std::uint8_t romId[8] = {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0xF8}; // CRC last
    // The ROM ID sits at 0x78 to 0x7F, so 0x7A is its third byte and 0x7E and 0x7F its last two.
    std::copy(std::begin(romId), std::end(romId), memory.begin() + 0x78);
    VirtualRuntime runtime;
    ScriptedPort port{runtime};
    int romIdReads = 0;
    port.SetResponder([&, board = ScriptedPort::Board(memory)](const Bytes& frame) {
        // Short-circuiting means romIdReads only counts in the lost-reply case. There, only the
        // first read of 0x7A gets an empty reply; every other frame goes to the board as usual.
        if (c.startReadLosesAReply && frame == ReadFrame(0x7A) && ++romIdReads == 1)
            return std::vector<ScriptedPort::ReplyPiece>{};
        return board(frame);
    });
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const std::string log = dir.filePath(QStringLiteral("run.LOG")).toStdString();
    const LoggerParse parse =
        ParseLoggerArguments({"--port", "/dev/scripted", "--interval", "1", "--log", log});
    ASSERT_TRUE(parse.error.empty()) << parse.error;
    std::vector<std::string> said;
    LoggingSession session(parse.options, LoggingSession::Platform{
                                              .runtime = runtime,
                                              .port = port,
                                              .dialogs = dialogs,
                                              .now = {},
                                              .createWriter = {},
                                              .say = [&](const std::string& line) { said.push_back(line); }});
    dialogs.QueueFile(log);
    std::string error;
    ASSERT_EQ(session.Start(error), ExitSuccess) << error;
    // Two counted reads is the unanswered one plus the retry. The other cases never count, so they
    // expect 0.
    ASSERT_EQ(romIdReads, c.startReadLosesAReply ? 2 : 0) << "the lost byte's read and the read again";
    // At a one-second interval this lets samples be taken before the device goes away.
    runtime.Advance(2.0);

    // The board is gone for two virtual seconds and then back. The last three seconds give the
    // session time to notice and say so.
    port.Vanish();
    if (c.otherChipComesBack) {
        // Rewriting the last two ROM ID bytes makes the returning board report a different ROM ID.
        memory[0x7E] = 0x37;
        memory[0x7F] = 0xA6;
    }
    runtime.Advance(2.0);
    port.Return(1);
    runtime.Advance(3.0);

    // The first line the session said that reports the board's return is the one checked.
    const auto back = std::find_if(said.begin(), said.end(), [](const std::string& line) {
        return line.find("the board answers again") != std::string::npos;
    });
    ASSERT_NE(back, said.end()) << testing::PrintToString(said);
    // "(another chip)" must appear exactly when the case expects it. After a lost start read, the
    // same chip must not be named as another.
    EXPECT_EQ(back->find("(another chip)") != std::string::npos, c.saysAnotherChip) << *back;
    session.Log().EndOfProgram();
}

INSTANTIATE_TEST_SUITE_P(Cases, LoggingSessionReturn,
                         ::testing::Values(Return{"SameChip", false, false, false},
                                           Return{"OtherChip", false, true, true},
                                           Return{"SameChipAfterALostStartRead", true, false, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// A log names its chip: a board that gives no valid ROM ID in all the reads of it is a port failure,
// and no log file is made.
TEST(LoggingSessionStart, RefusesABoardWithoutAValidRomId) {
    // Each case also carries the exact tail the error message must end with, including the last
    // eight bytes read.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> romId; // empty: the board answers nothing
        const char* why;
    };
    const Case cases[] = {
        {"no answer", {}, ": not every byte was answered (last read 00 00 00 00 00 00 00 00)"},
        {"a wrong check byte",
         {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0xF9},
         ": its check byte does not match the other seven (last read 30 31 32 33 34 35 36 F9)"},
        {"all zeros", std::vector<std::uint8_t>(8),
         ": family code 00 is no chip's (last read 00 00 00 00 00 00 00 00)"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> memory(256);
        std::copy(c.romId.begin(), c.romId.end(), memory.begin() + 0x78);
        VirtualRuntime runtime;
        ScriptedPort port{runtime};
        if (!c.romId.empty())
            port.SetResponder(ScriptedPort::Board(memory));
        ScriptedDialogs dialogs;
        QTemporaryDir dir;
        const std::string log = dir.filePath(QStringLiteral("run.LOG")).toStdString();
        const LoggerParse parse = ParseLoggerArguments({"--port", "/dev/scripted", "--log", log});
        ASSERT_TRUE(parse.error.empty()) << parse.error;
        LoggingSession session(
            parse.options, LoggingSession::Platform{.runtime = runtime, .port = port, .dialogs = dialogs});
        dialogs.QueueFile(log);
        std::string error;
        // Every case fails the start as a port failure rather than opening a log.
        EXPECT_EQ(session.Start(error), ExitPortFailure) << c.what;
        EXPECT_EQ(error, std::string("no valid ROM ID from the board on /dev/scripted in 3 reads") + c.why)
            << c.what;
        // Failing before the log starts means the queued file path is never created.
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(log))) << c.what;
        // Three reads of eight ROM ID bytes each, plus two other frames: 2 + 3 × 8 = 26 frames,
        // the same for all three cases.
        EXPECT_EQ(port.Frames().size(), 2u + 3 * 8) << c.what;
    }
}

} // namespace
} // namespace quorvel::test
