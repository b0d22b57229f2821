// quorvel-log's session on the scripted board and the virtual clock: what it says when the board
// comes back after the device went away.
#include "LoggingSession.h"

#include "logging/PosixLogFileWriter.h"
#include "platform/ScriptedDialogs.h"
#include "platform/ScriptedPort.h"
#include "platform/VirtualRuntime.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using Bytes = ScriptedPort::Bytes;

// A read of one chip byte as the board receives it.
Bytes ReadFrame(std::uint8_t address) {
    return {0xAA, 'P', address, 0x00, 0x00};
}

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
    for (int i = 0; i < 8; ++i)
        memory[static_cast<std::size_t>(0x78 + i)] = static_cast<std::uint8_t>(0x30 + i);
    VirtualRuntime runtime;
    ScriptedPort port{runtime};
    int romIdReads = 0;
    port.SetResponder([&, board = ScriptedPort::Board(memory)](const Bytes& frame) {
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
    ASSERT_EQ(romIdReads, c.startReadLosesAReply ? 1 : 0);
    runtime.Advance(2.0);

    port.Vanish();
    if (c.otherChipComesBack)
        memory[0x7F] ^= 0xFF;
    runtime.Advance(2.0);
    port.Return(1);
    runtime.Advance(3.0);

    const auto back = std::find_if(said.begin(), said.end(), [](const std::string& line) {
        return line.find("the board answers again") != std::string::npos;
    });
    ASSERT_NE(back, said.end()) << testing::PrintToString(said);
    EXPECT_EQ(back->find("(another chip)") != std::string::npos, c.saysAnotherChip) << *back;
    session.Log().EndOfProgram();
}

INSTANTIATE_TEST_SUITE_P(Cases, LoggingSessionReturn,
                         ::testing::Values(Return{"SameChip", false, false, false},
                                           Return{"OtherChip", false, true, true},
                                           Return{"SameChipAfterALostStartRead", true, false, false}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace quorvel::test
