#include "DataLogFixture.h"
#include "logging/CsvLog.h"
#include "logging/LogNames.h"
#include "monitor/RegisterMonitor.h"
#include "monitor/VoltageConversion.h"
#include "support/SimBoardLink.h"

#include <QRegularExpression>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace quorvel::test {
namespace {

QStringList Lines(const std::string& text) {
    QStringList lines = QString::fromStdString(text).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.pop_back();
    return lines;
}

// The whole road: the simulated board on a pseudo-terminal, the real register page polling it,
// and a log at a one-second interval of what the polling read. The pack starts in a charge phase,
// so the charge count and the charge timer climb while the discharge count stands still.
TEST(DataLogEndToEndTest, LoggedReadingsFollowTheSimulatedChip) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The link is built before the register page that owns the Scan box it consults.
    SimBoardLink board(0.07f, {QStringLiteral("--speed"), QStringLiteral("60")});
    ASSERT_TRUE(board.sim.Running());
    ASSERT_EQ(board.openResult, 0);
    QtRuntime& runtime = board.runtime;
    ScriptedDialogs& dialogs = board.dialogs;
    ProgramValues& values = board.values;
    Communication& link = board.link;
    values.LogRate = "1";
    values.LogRegisterList = AllNine;
    values.WriteCsv = true;
    link.SendCommandR();
    link.SendCommandR();
    const std::string romId = link.ReadIDRom().Text();

    ChipOwner owner(runtime, dialogs, values, board.scan);
    QWidget form;
    QWidget picRegisters(&form);
    RegisterMonitor monitor(
        MonitorServices{runtime, link, owner, dialogs, values, "Quorvel Monitor", [](const std::string&) {}},
        &form, &picRegisters, Twips(96.0));
    board.scan.target = &monitor;
    monitor.InitRegisterGrid();
    monitor.SetScanChecked(true);

    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("sim.LOG")).toStdString();
    std::string caption;
    LogServices services{runtime,
                         dialogs,
                         values,
                         monitor.State(),
                         owner,
                         "Quorvel Monitor",
                         [&] { return romId; },
                         [&](const std::string& c) { caption = c; },
                         {}};
    services.correctedVoltage = [&] { return monitor.Readings().CorrectedVoltage; };
    services.linkState = [&] { return monitor.CurrentLinkState(); };
    DataLog log(std::move(services));
    dialogs.QueueFile(path);
    log.MnuLogClick();
    ASSERT_TRUE(log.Logging());
    EXPECT_EQ(caption, "Quorvel Monitor [LOGGING]");
    runtime.ProcessUntil(runtime.NowSeconds() + 10.5);
    log.MnuLogClick();
    EXPECT_FALSE(log.Logging());
    EXPECT_TRUE(dialogs.Messages().empty());

    const QStringList lines = Lines(ReadFile(path));
    ASSERT_GE(lines.size(), 6 + 8);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ROM ID: ([0-9A-F]{2} ){8}$")).match(lines[2]).hasMatch())
        << lines[2].toStdString();
    EXPECT_NE(lines[2], QStringLiteral("ROM ID: 00 00 00 00 00 00 00 00 "));

    struct Sample {
        int number;
        int elapsed;
        QStringList values;
    };
    std::vector<Sample> samples;
    for (qsizetype i = 6; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u'\t');
        ASSERT_EQ(fields.size(), 12) << lines[i].toStdString();
        QStringList readings;
        for (qsizetype f = 3; f < fields.size(); ++f)
            readings << fields[f].trimmed();
        samples.push_back({fields[0].trimmed().toInt(), fields[2].trimmed().toInt(), readings});
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i].number, static_cast<int>(i) + 1);
        // One second apart on the wall clock, give or take the second boundaries.
        EXPECT_NEAR(samples[i].elapsed, static_cast<int>(i) + 1, 1);
    }

    // By the last sample the polling cycle has read every register at least once. The register
    // text is hex without leading zeros ("9E D").
    const QStringList& last = samples.back().values;
    const double kelvin = last[7].toDouble();
    EXPECT_GT(kelvin, 280.0);
    EXPECT_LT(kelvin, 330.0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{1,2} [0-9A-F]{1,2}$")).match(last[8]).hasMatch())
        << last[8].toStdString();
    EXPECT_NE(last[8], QStringLiteral("0 0"));

    // Charging: CCR and CTC never go back and have moved over the log; DCR stands still once read,
    // and is blank before that, never a 0 nobody read.
    int previousCcr = 0;
    int previousCtc = 0;
    std::optional<QString> dcr;
    for (const Sample& sample : samples) {
        EXPECT_GE(sample.values[1].toInt(), previousCcr);
        EXPECT_GE(sample.values[4].toInt(), previousCtc);
        if (sample.values[0].isEmpty()) {
            EXPECT_FALSE(dcr) << "a reading once read stays read while the board answers";
        } else {
            dcr = dcr.value_or(sample.values[0]);
            EXPECT_EQ(sample.values[0], *dcr);
        }
        previousCcr = sample.values[1].toInt();
        previousCtc = sample.values[4].toInt();
    }
    const Sample* firstRead = nullptr;
    for (const Sample& sample : samples)
        if (firstRead == nullptr && sample.values[4].toInt() > 0)
            firstRead = &sample;
    ASSERT_NE(firstRead, nullptr) << "the charge timer was never read";
    EXPECT_GT(last[4].toInt(), firstRead->values[4].toInt());
    EXPECT_GT(last[1].toInt(), 0);

    // The CSV beside the log holds the same samples: the same elapsed seconds and raw values, with
    // the voltage in millivolts within what the gain trim can move the nominal conversion.
    std::vector<std::vector<std::string>> records;
    ASSERT_TRUE(
        ReadCsvRecords(ReadFile(dir.filePath(QStringLiteral("sim.csv")).toStdString()), records).Ok());
    ASSERT_EQ(records.size(), samples.size() + 1);
    const std::vector<std::string>& header = records[0];
    auto column = [&](const std::string& name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::vector<std::string>& row = records[i + 1];
        ASSERT_EQ(row.size(), header.size());
        EXPECT_EQ(row[column("Elapsed (s)")], std::to_string(samples[i].elapsed));
        EXPECT_EQ(row[column("CCR raw")], samples[i].values[1].toStdString());
        EXPECT_EQ(row[column("BAT raw")], samples[i].values[8].toStdString());
        EXPECT_EQ(row[column("Link")], "up");
    }
    const QStringList bat = QString::fromStdString(records.back()[column("BAT raw")]).split(u' ');
    const float nominal =
        ConvertVoltage(bat[0].toInt(nullptr, 16), bat[1].toInt(nullptr, 16), 0).correctedVoltage;
    EXPECT_NEAR(std::stod(records.back()[column("BAT (mV)")]), nominal, 2047 * 0.128);
    QLocale::setDefault(QLocale::system());
}

// A board that puts one to three noise bytes before every seventh reply. The log must hold only what
// the chip holds: each logged value is either blank (not read, or its latest read failed) or one the
// chip had.
// A value built from a noisy reply shows: the register's address or the sync byte as a counter's
// high byte, an address as MODE/WOE, bits outside the fused offset in BATH.
TEST(DataLogEndToEndTest, TheLogNeverRecordsAValueBuiltFromABadReply) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SimBoardLink board(0.07f, {QStringLiteral("--speed"), QStringLiteral("60"),
                               QStringLiteral("--noise-every"), QStringLiteral("7")});
    ASSERT_TRUE(board.sim.Running());
    ASSERT_EQ(board.openResult, 0);
    QtRuntime& runtime = board.runtime;
    ProgramValues& values = board.values;
    Communication& link = board.link;
    values.LogRate = "1";
    values.LogRegisterList = AllNine;
    link.SendCommandR();

    ChipOwner owner(runtime, board.dialogs, values, board.scan);
    QWidget form;
    QWidget picRegisters(&form);
    int syncLost = 0;
    RegisterMonitor monitor(
        MonitorServices{runtime, link, owner, board.dialogs, values, "Quorvel Monitor",
                        [&](const std::string& text) { syncLost += text == "ERROR - Sync Byte Lost"; }},
        &form, &picRegisters, Twips(96.0));
    board.scan.target = &monitor;
    monitor.InitRegisterGrid();
    monitor.SetScanChecked(true);

    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("noisy.LOG")).toStdString();
    DataLog log(LogServices{runtime,
                            board.dialogs,
                            values,
                            monitor.State(),
                            owner,
                            "Quorvel Monitor",
                            [] { return std::string(); },
                            {},
                            {}});
    board.dialogs.QueueFile(path);
    log.MnuLogClick();
    ASSERT_TRUE(log.Logging());
    runtime.ProcessUntil(runtime.NowSeconds() + 8.5);
    log.MnuLogClick();
    // What the chip holds now, read between ticks and again until a read comes through clean.
    owner.PausePolling();
    while (owner.TickRunning())
        runtime.ProcessUntil(runtime.NowSeconds() + 0.02);
    auto clean = [&](int address) {
        int value = -1;
        for (int attempt = 0; attempt < 10 && link.ReadByte(address, value) != ResultCode::InSync; ++attempt)
            value = -1;
        return value;
    };
    auto cleanWord = [&](int lowAddress) {
        int high = 0, low = 0, word = -1;
        for (int attempt = 0;
             attempt < 10 && link.ReadWord(lowAddress, high, low, word) != ResultCode::InSync; ++attempt)
            word = -1;
        return word;
    };
    const int counterLimits[] = {cleanWord(0x6D), cleanWord(0x6B), cleanWord(0x69), cleanWord(0x67),
                                 cleanWord(0x65)};
    const int modeWoe = clean(0x64);
    const int clr = clean(0x63);
    EXPECT_GT(syncLost, 0) << "the board's noise never reached the polling";

    const QStringList lines = Lines(ReadFile(path));
    ASSERT_GE(lines.size(), 6 + 6);
    std::vector<int> previous(5, 0);
    for (qsizetype i = 6; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        const QStringList fields = lines[i].split(u'\t');
        ASSERT_EQ(fields.size(), 12);
        // Counters only count up, and never beyond what the chip holds after the log; one whose
        // latest read failed is blank.
        for (int c = 0; c < 5; ++c) {
            if (fields[3 + c].trimmed().isEmpty())
                continue;
            const int value = fields[3 + c].trimmed().toInt();
            EXPECT_GE(value, previous[static_cast<std::size_t>(c)]) << LogNames[static_cast<std::size_t>(c)];
            EXPECT_LE(value, counterLimits[c]) << LogNames[static_cast<std::size_t>(c)];
            previous[static_cast<std::size_t>(c)] = value;
        }
        // The charge direction bits may change; POR and the WOE code do not.
        const QString mode = fields[8].trimmed();
        EXPECT_TRUE(mode.isEmpty() || (mode.toInt() & 0x0F) == (modeWoe & 0x0F)) << mode.toStdString();
        const QString clrLogged = fields[9].trimmed();
        EXPECT_TRUE(clrLogged.isEmpty() || clrLogged.toInt() == clr) << clrLogged.toStdString();
        const QString bat = fields[11].trimmed();
        if (!bat.isEmpty()) {
            EXPECT_EQ(bat.section(u' ', 0, 0).toInt(nullptr, 16) & 0xF8, 0x98) << bat.toStdString();
        }
    }
    EXPECT_GT(previous[1], 0) << "the charge count was never logged";
    QLocale::setDefault(QLocale::system());
}

} // namespace
} // namespace quorvel::test
