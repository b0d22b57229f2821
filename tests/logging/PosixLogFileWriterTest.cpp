/*
 * Checks PosixLogFileWriter on real files in a fresh temporary folder for each test. Open empties
 * an existing file, and each Write is in the file as soon as it returns. Close can be repeated,
 * and any write after it fails with EBADF. A write stopped part-way by the file size limit reports
 * EFBIG, and the file is left ending at its last whole line. Opening a FIFO that has no reader
 * fails with ENXIO rather than waiting.
 */
#include "DataLogFixture.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace quorvel::test {
namespace {

class PosixLogFileWriterTest : public ::testing::Test {
protected:
    // Joins a name onto the temporary folder, which QTemporaryDir deletes when the fixture is
    // destroyed.
    std::string Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
    QTemporaryDir dir;
};

TEST_F(PosixLogFileWriterTest, ReplacesAnOldFileAndPutsEachWriteInItAtOnce) {
    WriteFile(Path("a.LOG"), "an older and longer content\r\n");
    PosixLogFileWriter writer;
    ASSERT_TRUE(writer.Open(Path("a.LOG")).Ok());
    EXPECT_EQ(ReadFile(Path("a.LOG")), "");
    ASSERT_TRUE(writer.Write("line 1\r\n").Ok());
    EXPECT_EQ(ReadFile(Path("a.LOG")), "line 1\r\n");
    ASSERT_TRUE(writer.Write("line 2\r\n").Ok());
    EXPECT_EQ(ReadFile(Path("a.LOG")), "line 1\r\nline 2\r\n");
    EXPECT_TRUE(writer.Close().Ok());
    EXPECT_TRUE(writer.Close().Ok());
    const Result afterClose = writer.Write("late\r\n");
    EXPECT_FALSE(afterClose.Ok());
    EXPECT_EQ(afterClose.number, EBADF);
    EXPECT_EQ(ReadFile(Path("a.LOG")), "line 1\r\nline 2\r\n");
}

// A disk that fills up in the middle of a line: the file size limit of the process stops the
// write part-way, as a full disk does.
TEST_F(PosixLogFileWriterTest, LineCutShortByAFullDiskIsTakenBackToTheLastWholeLine) {
    PosixLogFileWriter writer;
    ASSERT_TRUE(writer.Open(Path("full.LOG")).Ok());
    ASSERT_TRUE(writer.Write("header\r\n").Ok());

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process once a write passes the limit; ignoring it makes the
    // write return EFBIG instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // With 8 bytes already written, a limit of 12 lets in only 4 of the 10 bytes of "sample
    // 1\r\n", so the write stops part-way.
    limited.rlim_cur = 12;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const Result first = writer.Write("sample 1\r\n");
    const Result second = writer.Write("sample 2\r\n");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(first.Ok());
    EXPECT_EQ(first.number, EFBIG);
    EXPECT_EQ(first.description, std::strerror(EFBIG));
    EXPECT_FALSE(second.Ok());
    EXPECT_EQ(ReadFile(Path("full.LOG")), "header\r\n");
    // With room again, the next line follows the last whole one.
    EXPECT_TRUE(writer.Write("sample 3\r\n").Ok());
    EXPECT_EQ(ReadFile(Path("full.LOG")), "header\r\nsample 3\r\n");
}

TEST_F(PosixLogFileWriterTest, PipeWithoutReaderFailsAtOnceInsteadOfBlocking) {
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    PosixLogFileWriter writer;
    const Result opened = writer.Open(Path("pipe"));
    EXPECT_FALSE(opened.Ok());
    // ENXIO is what a non-blocking write-only open of a FIFO with no reader gives, so Open
    // returned at once.
    EXPECT_EQ(opened.number, ENXIO);
}

} // namespace
} // namespace quorvel::test
