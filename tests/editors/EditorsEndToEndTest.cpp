// The editors on plain panels, through the program's link, against quorvel-sim on a real
// pseudo-terminal.
#include "EditorFixture.h"
#include "support/SimBoardLink.h"

#include <QFile>
#include <QTemporaryDir>

namespace quorvel::test {
namespace {

std::vector<int> ParseBytes(const std::string& text) {
    std::vector<int> bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 3)
        bytes.push_back(std::stoi(text.substr(i, 2), nullptr, 16));
    return bytes;
}

class EditorsEndToEnd : public ::testing::Test, public SimBoardLink {
protected:
    explicit EditorsEndToEnd(const QStringList& simArguments = {}) : SimBoardLink(0.05f, simArguments) {
        EndExchangesOnTheirReply();
        scan.target = &polling;
        ShowEditorPanels(picFlash, flash, picRam, ram);
    }

    std::vector<int> ChipBytes(int start, int count) {
        std::string text;
        link.ReadByteRange(start, count, text);
        return ParseBytes(text);
    }
    template <typename T> T* Control(QWidget& panel, const char* name) {
        return panel.findChild<T*>(QString::fromLatin1(name));
    }

    FakePolling polling{runtime, dialogs, values};
    QWidget picFlash;
    QWidget picRam;
    EditorServices services{runtime, link, dialogs, polling.owner, polling, "Quorvel Monitor"};
    FlashEditor flash{services, &picFlash, Twips(96.0)};
    RamEditor ram{services, &picRam, Twips(96.0)};
};

TEST_F(EditorsEndToEnd, ProgramsOneByteAndThenBothPagesIntoTheChip) {
    ASSERT_TRUE(sim.Running());
    ASSERT_TRUE(values.CommOk);
    const std::vector<int> before = ChipBytes(0x20, 64);
    ASSERT_EQ(before.size(), 64u);

    // Page 2 was never read: the edit reads it, then programs all of it with the one new byte.
    const int oldByte = before[0x57 - 0x20];
    const int newByte = oldByte ^ 0x5A;
    ClickCell(Control<QTableWidget>(picFlash, "ggg"), 4, 3 + 7);
    TypeAndEnter(Control<QLineEdit>(picFlash, "txtFlashWrite"), QString::fromStdString(HexByte(newByte)));
    std::vector<int> expected = before;
    expected[0x57 - 0x20] = newByte;
    EXPECT_EQ(ChipBytes(0x20, 64), expected);

    for (int address = 0x20; address <= 0x5F; ++address)
        flash.SetCellText(address / 16 - 1, address % 16 + 3, HexByte((address * 29 + 5) % 256));
    flash.EnableWriteFlash();
    Control<QPushButton>(picFlash, "cmdWriteAllFlash")->click();
    for (int address = 0x20; address <= 0x5F; ++address)
        expected[static_cast<std::size_t>(address - 0x20)] = (address * 29 + 5) % 256;
    EXPECT_EQ(ChipBytes(0x20, 64), expected);

    // "Read Flash" shows what the chip now holds.
    flash.SetCellText(1, 3, "");
    Control<QPushButton>(picFlash, "cmdReadFlash")->click();
    EXPECT_EQ(flash.CellText(1, 3), HexByte(expected[0]));
    EXPECT_EQ(flash.CellText(4, 18), HexByte(expected[63]));
}

TEST_F(EditorsEndToEnd, MovesDataBothWaysBetweenFlashPage0AndRam) {
    ASSERT_TRUE(sim.Running());
    // Through the grid into RAM, then RAM into flash page 0.
    for (int address = 0; address < 32; ++address)
        ram.SetCellText(address < 16 ? 1 : 2, address % 16 + 1, HexByte(0xA0 ^ address));
    ram.EnableAfterImageOpened();
    Control<QPushButton>(picRam, "cmdWriteAllRam")->click();
    Control<QPushButton>(picRam, "cmdRam2Flash")->click();

    // Spoil the RAM directly, then bring page 0 back into it.
    for (int address = 0; address < 32; ++address)
        link.WriteByte(address, 0x00);
    ASSERT_EQ(ChipBytes(0, 1), std::vector<int>{0});
    Control<QPushButton>(picRam, "cmdFlash2Ram")->click();
    for (int address = 0; address < 32; ++address)
        EXPECT_EQ(ram.CellText(address < 16 ? 1 : 2, address % 16 + 1), HexByte(0xA0 ^ address)) << address;

    // A single byte written in place is read back from the chip.
    ClickCell(Control<QTableWidget>(picRam, "gg"), 2, 13);
    TypeAndEnter(Control<QLineEdit>(picRam, "txtRamWrite"), "5a");
    EXPECT_EQ(ram.CellText(2, 13), "5A");
    EXPECT_EQ(ChipBytes(0x1C, 1), std::vector<int>{0x5A});
}

// The fast link over the real pseudo-terminal at the default reply wait, with the board keeping
// its chip in a state file, so that what reached the chip is read without the program's link.
struct StateFolder {
    QTemporaryDir dir;
    QString statePath = dir.filePath(QStringLiteral("chip.state"));
};

class FastLinkEndToEnd : public ::testing::Test, public StateFolder, public SimBoardLink {
protected:
    FastLinkEndToEnd() : SimBoardLink(0.07f, {QStringLiteral("--state"), statePath}) {
        values.FastLink = true;
        // The simulated chip programs at once, so the quickest setting is safe here and keeps the
        // test short: every exchange ends on its reply.
        values.ProgramWait = 0.0f;
        scan.target = &polling;
        picFlash.resize(800, 400);
        flash.InitFlashGrid();
        picFlash.show();
    }

    // Flash pages 1 and 2 as the board saved them when it ended.
    std::vector<int> SavedFlash() {
        sim.Stop();
        QFile file(statePath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        std::vector<int> bytes;
        for (const char* page : {"flash1", "flash2"}) {
            const QString text = QString::fromLatin1(file.readAll());
            file.seek(0);
            for (const QString& line : text.split('\n')) {
                const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
                if (!fields.isEmpty() && fields[0] == QLatin1String(page))
                    for (qsizetype i = 1; i < fields.size(); ++i)
                        bytes.push_back(fields[i].toInt(nullptr, 16));
            }
        }
        return bytes;
    }

    FakePolling polling{runtime, dialogs, values};
    QWidget picFlash;
    EditorServices services{runtime, link, dialogs, polling.owner, polling, "Quorvel Monitor"};
    FlashEditor flash{services, &picFlash, Twips(96.0)};
};

TEST_F(FastLinkEndToEnd, WriteFlashAndReadFlashLeaveTheChipAndTheGridEqual) {
    ASSERT_TRUE(sim.Running());
    ASSERT_TRUE(values.CommOk);
    std::vector<int> written;
    for (int address = 0x20; address <= 0x5F; ++address) {
        written.push_back((address * 37 + 11) % 256);
        flash.SetCellText(address / 16 - 1, address % 16 + 3, HexByte(written.back()));
    }
    flash.EnableWriteFlash();
    picFlash.findChild<QPushButton*>(QStringLiteral("cmdWriteAllFlash"))->click();
    EXPECT_TRUE(dialogs.Messages().empty());

    for (int address = 0x20; address <= 0x5F; ++address)
        flash.SetCellText(address / 16 - 1, address % 16 + 3, "");
    picFlash.findChild<QPushButton*>(QStringLiteral("cmdReadFlash"))->click();
    std::vector<int> shown;
    for (int address = 0x20; address <= 0x5F; ++address)
        shown.push_back(std::stoi(flash.CellText(address / 16 - 1, address % 16 + 3), nullptr, 16));
    EXPECT_EQ(shown, written);
    EXPECT_EQ(SavedFlash(), written);
}

// A chip that keeps its byte at 0x45 whatever is programmed there.
class StubbornChipEndToEnd : public EditorsEndToEnd {
protected:
    StubbornChipEndToEnd() : EditorsEndToEnd({QStringLiteral("--ignore-writes"), QStringLiteral("45")}) {}
};

TEST_F(StubbornChipEndToEnd, ByteTheChipKeepsIsReportedWithWhatItHolds) {
    ASSERT_TRUE(sim.Running());
    const int held = ChipBytes(0x45, 1).at(0);
    const int wanted = held ^ 0x5A;

    ClickCell(Control<QTableWidget>(picFlash, "ggg"), 3, 3 + 5);
    TypeAndEnter(Control<QLineEdit>(picFlash, "txtFlashWrite"), QString::fromStdString(HexByte(wanted)));

    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_NE(dialogs.Messages()[0].text.find("address 45: written " + HexByte(wanted) + ", chip holds " +
                                              HexByte(held)),
              std::string::npos)
        << dialogs.Messages()[0].text;
    EXPECT_EQ(flash.CellText(3, 3 + 5), HexByte(held)) << "the grid shows what the chip holds";
    EXPECT_EQ(ChipBytes(0x45, 1), std::vector<int>{held});
}

} // namespace
} // namespace quorvel::test
