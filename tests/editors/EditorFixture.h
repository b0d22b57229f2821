#pragma once

#include "editors/FlashEditor.h"
#include "editors/RamEditor.h"
#include "link/Communication.h"
#include "link/SerialLink.h"
#include "platform/ScriptedDialogs.h"
#include "platform/ScriptedPort.h"
#include "platform/VirtualRuntime.h"
#include "support/FakePolling.h"
#include "support/ProgrammableBoard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace quorvel::test {

// What the line does to a frame's reply. A frame that finds the board unplugged never reaches the
// chip; a reply whose sync byte is lost was carried out by the chip all the same.
enum class LineFault { None, Unplugged, SyncLost };

// One frame as the board saw it. Reads carry the last written value in their value byte, which
// means nothing to the chip, so reads are compared by address only.
struct SentFrame {
    char command;
    int address;
    int value;
    bool operator==(const SentFrame&) const = default;
};
inline SentFrame Write(int address, int value) {
    return {'Q', address, value};
}
inline SentFrame Read(int address) {
    return {'P', address, -1};
}
inline std::ostream& operator<<(std::ostream& out, const SentFrame& frame) {
    return out << frame.command << std::hex << " 0x" << frame.address << " 0x" << frame.value << std::dec;
}

constexpr int ControlRegister = 0x62;
constexpr int FlashData = 0x6F;
constexpr int FlashAddress = 0x70;

inline std::vector<SentFrame> Join(std::vector<SentFrame> a, const std::vector<SentFrame>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline std::vector<SentFrame> Reads(int start, int count) {
    std::vector<SentFrame> frames;
    for (int address = start; address < start + count; ++address)
        frames.push_back(Read(address));
    return frames;
}
inline std::vector<SentFrame> PageRead(int page) {
    return Reads(page * 32, 32);
}
inline std::vector<SentFrame> RamRead() {
    return Reads(0, 32);
}
// The page command, then address, data and program command for each of the page's 32 bytes.
inline std::vector<SentFrame> PageProgramming(int page, const std::vector<int>& values) {
    std::vector<SentFrame> frames{Write(ControlRegister, 0x40 + page)};
    for (int offset = 0; offset < 32; ++offset) {
        frames.push_back(Write(FlashAddress, page * 32 + offset));
        frames.push_back(Write(FlashData, values[static_cast<std::size_t>(offset)]));
        frames.push_back(Write(ControlRegister, 0x0F));
    }
    return frames;
}

// A grid click: the press and the release on one cell (or at a point of the grid).
inline void ClickAt(QTableWidget* grid, QPoint point) {
    QWidget* viewport = grid->viewport();
    const QPointF global = viewport->mapToGlobal(QPointF(point));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &release);
}
inline void ClickCell(QTableWidget* grid, int row, int column) {
    ClickAt(grid, grid->visualRect(grid->model()->index(row, column)).center());
}
inline void TypeAndEnter(QLineEdit* editor, const QString& text) {
    editor->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(editor, &enter);
}

// The link to a scripted board whose chip programs flash as the real sequence does, on the
// virtual clock, recording every frame.
class BoardFixture : public ::testing::Test {
protected:
    BoardFixture() {
        std::int16_t portNumber = 1;
        EXPECT_EQ(comm.ValidateCommPort(portNumber), 0);
        memory.resize(256);
        for (int address = 0; address < 256; ++address)
            memory[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(address * 7 + 3);
        for (int address = 0; address < 32; ++address)
            chip->page0[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(address * 11 + 5);
        UseBoard(ProgrammableBoard(chip));
    }

    // The board answers through `responder`; every frame is recorded with what polling looked
    // like at the moment it left, and `lineFault` may spoil its reply.
    void UseBoard(ScriptedPort::Responder responder) {
        port.SetResponder([this, responder](const ScriptedPort::Bytes& frame) {
            sent.push_back({static_cast<char>(frame[1]), frame[2], frame[1] == 'P' ? -1 : frame[3]});
            timerAtFrame.push_back(polling.PollingTimer().Enabled());
            if (onFrame)
                onFrame(sent.back());
            const LineFault fault = lineFault ? lineFault(sent.back()) : LineFault::None;
            if (fault == LineFault::Unplugged)
                return std::vector<ScriptedPort::ReplyPiece>{};
            auto reply = responder(frame);
            if (fault == LineFault::SyncLost && !reply.empty())
                reply.front().bytes.front() = 0x55;
            return reply;
        });
    }
    // From the first frame `frame` on, nothing reaches the board any more.
    void UnplugAt(const SentFrame& frame) {
        lineFault = [frame, gone = false](const SentFrame& sentFrame) mutable {
            gone = gone || sentFrame == frame;
            return gone ? LineFault::Unplugged : LineFault::None;
        };
    }
    // Only the frames in `frames` meet `fault`, each time they are sent.
    void SpoilReplies(std::vector<SentFrame> frames, LineFault fault) {
        lineFault = [frames = std::move(frames), fault](const SentFrame& sentFrame) {
            return std::find(frames.begin(), frames.end(), sentFrame) != frames.end() ? fault
                                                                                      : LineFault::None;
        };
    }

    std::vector<SentFrame> Writes() const {
        std::vector<SentFrame> writes;
        for (const SentFrame& frame : sent)
            if (frame.command == 'Q')
                writes.push_back(frame);
        return writes;
    }
    void ClearRecord() {
        sent.clear();
        timerAtFrame.clear();
        dialogs.Clear();
    }
    static std::string Hex(int value) { return HexByte(value); }
    std::string MemoryHex(int address) const { return HexByte(memory[static_cast<std::size_t>(address)]); }

    VirtualRuntime runtime;
    ScriptedPort port{runtime};
    ScriptedDialogs dialogs;
    SerialLink comm{port, runtime, dialogs, "Quorvel Monitor"};
    ProgramValues values;
    FakePolling polling{runtime, dialogs, values};
    Communication link{comm, runtime, values, polling};
    std::vector<std::uint8_t> memory;
    std::shared_ptr<ProgrammableChip> chip = std::make_shared<ProgrammableChip>(memory);
    std::function<LineFault(const SentFrame&)> lineFault;
    std::vector<SentFrame> sent;
    std::vector<bool> timerAtFrame;
    std::function<void(const SentFrame&)> onFrame;
};

// The two editors' panels built and shown as the window shows its Flash and Ram pages.
inline void ShowEditorPanels(QWidget& picFlash, FlashEditor& flash, QWidget& picRam, RamEditor& ram) {
    picFlash.resize(800, 400);
    picRam.resize(800, 400);
    flash.InitFlashGrid();
    ram.InitRamGrid();
    picFlash.show();
    picRam.show();
}

// Both editors on plain panels, talking through the link to the scripted board.
class EditorFixture : public BoardFixture {
protected:
    EditorFixture() { ShowEditorPanels(picFlash, flash, picRam, ram); }

    template <typename T> T* Control(QWidget& panel, const char* name) {
        T* control = panel.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QTableWidget* Ggg() { return Control<QTableWidget>(picFlash, "ggg"); }
    QTableWidget* Gg() { return Control<QTableWidget>(picRam, "gg"); }
    QPushButton* FlashButton(const char* name) { return Control<QPushButton>(picFlash, name); }
    QPushButton* RamButton(const char* name) { return Control<QPushButton>(picRam, name); }
    QLineEdit* FlashEditorBox() { return Control<QLineEdit>(picFlash, "txtFlashWrite"); }
    QLineEdit* RamEditorBox() { return Control<QLineEdit>(picRam, "txtRamWrite"); }

    QWidget picFlash;
    QWidget picRam;
    EditorServices services{runtime, link, dialogs, polling.owner, polling, "Quorvel Monitor"};
    FlashEditor flash{services, &picFlash, Twips(96.0)};
    RamEditor ram{services, &picRam, Twips(96.0)};
};

} // namespace quorvel::test
