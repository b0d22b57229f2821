#include "SimProgram.h"
#include "app/StatusBar.h"
#include "monitor/RegisterMonitor.h"

#include <QAction>
#include <QFileInfo>
#include <algorithm>

namespace quorvel::test {
namespace {

// The simulated board vanishes in the middle of a logged session (its device closes and its link
// goes) and comes back at the same link 1.5 s later. The program polls again on its own, within
// two seconds of the return, and the log that ran across the gap has only whole lines.
TEST(ReconnectEndToEndTest, PollingResumesByItselfAndTheLogRunsAcrossTheGap) {
    SimProcess sim({QStringLiteral("--vanish-after-frames"), QStringLiteral("25"),
                    QStringLiteral("--return-after-ms"), QStringLiteral("1500")});
    ASSERT_TRUE(sim.Running());
    Program program(sim, "[Logging]\r\nLog Rate=1\r\n");
    QtRuntime& runtime = program.runtime;
    Main(program.about, program.form, runtime);
    ASSERT_TRUE(program.form.Values().CommOk);
    const std::string logPath = program.folder + "/gap.LOG";
    program.dialogs.QueueFile(logPath);
    program.form.findChild<QAction*>(QStringLiteral("mnuLog"))->trigger();

    auto panel1 = [&] { return program.form.Status().Panel(1)->text().toStdString(); };
    std::vector<std::string> seen; // every text panel 1 showed, for a failure's message
    auto waitFor = [&](const std::function<bool()>& done, double limitSeconds) {
        const double end = runtime.NowSeconds() + limitSeconds;
        while (!done() && runtime.NowSeconds() < end) {
            runtime.ProcessUntil(runtime.NowSeconds() + 0.005);
            if (seen.empty() || seen.back() != panel1())
                seen.push_back(panel1());
        }
        return done();
    };
    const QString link = QString::fromStdString(sim.Link());
    ASSERT_TRUE(waitFor([&] { return panel1().starts_with("Link down: " + sim.Link()); }, 20.0))
        << ::testing::PrintToString(seen);
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(link); }, 5.0)) << "the board came back";
    const double back = runtime.NowSeconds();
    ASSERT_TRUE(waitFor([&] { return panel1() == "Communication Status OK"; }, 5.0))
        << ::testing::PrintToString(seen);
    EXPECT_LT(runtime.NowSeconds() - back, 2.0);
    EXPECT_EQ(program.RomIdCaption(), ExpectedRomIdText());
    EXPECT_TRUE(program.dialogs.Messages().empty()) << "the same chip came back";

    // A whole cycle and a sample after it: every reading is taken again.
    const int cycles = program.form.Monitor().CycleCount();
    ASSERT_TRUE(waitFor([&] { return program.form.Monitor().CycleCount() > cycles + 1; }, 15.0));
    runtime.ProcessUntil(runtime.NowSeconds() + 1.2);
    program.form.findChild<QAction*>(QStringLiteral("mnuLog"))->trigger();

    const QStringList lines = QString::fromStdString(FileBytes(logPath)).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 6 + 6);
    EXPECT_TRUE(lines.back().isEmpty()) << "the file ends with a whole line";
    int number = 0;
    for (qsizetype i = 6; i + 1 < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u'\t');
        ASSERT_EQ(fields.size(), 3 + 9) << lines[i].toStdString();
        EXPECT_EQ(fields[0].trimmed().toInt(), ++number) << "no sample lost";
    }
    const std::vector<QStringList> samples = LogSampleFields(logPath);
    auto blanks = [](const QStringList& fields) {
        return std::count_if(fields.begin(), fields.end(), [](const QString& f) { return f.isEmpty(); });
    };
    EXPECT_GE(
        std::count_if(samples.begin(), samples.end(), [&](const QStringList& f) { return blanks(f) == 9; }),
        1)
        << "samples while the board was gone are blank";
    EXPECT_EQ(blanks(samples.back()), 0);
}

} // namespace
} // namespace quorvel::test
