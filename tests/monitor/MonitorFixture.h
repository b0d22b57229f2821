#pragma once

#include "link/Communication.h"
#include "link/SerialLink.h"
#include "monitor/RegisterGrid.h"
#include "monitor/RegisterMonitor.h"
#include "platform/ScriptedDialogs.h"
#include "platform/ScriptedPort.h"
#include "platform/VirtualRuntime.h"

#include <QLabel>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace quorvel::test {

// The link asks the page whether "Scan" is ticked; the page is built after the link.
class ScanProxy final : public ScanState {
public:
    bool ScanChecked() const override { return target && target->ScanChecked(); }
    const ScanState* target = nullptr;
};

// The register page on a plain window, polling a scripted board that answers from a 256-byte
// memory, on the virtual clock.
class MonitorFixture : public ::testing::Test {
protected:
    MonitorFixture() {
        memory.assign(256, 0);
        port.SetResponder(ScriptedPort::Board(memory));
        std::int16_t portNumber = 1;
        EXPECT_EQ(comm.ValidateCommPort(portNumber), 0);
        form.resize(twips.Size(12000, 9000));
        picRegisters = new QWidget(&form);
        picRegisters->setObjectName("picRegisters");
        picRegisters->setGeometry(twips.Rect(1670, 2475, 10215, 5535));
        monitor = std::make_unique<RegisterMonitor>(
            MonitorServices{runtime, link, owner, dialogs, values, "Quorvel Monitor",
                            [this](const std::string& text) { statusTexts.push_back(text); },
                            [this](bool silent) { silences.push_back(silent); }},
            &form, picRegisters, twips);
        scan.target = monitor.get();
        monitor->InitRegisterGrid();
        monitor->ShowBlockers();
        monitor->ApplyStartupLayout();
    }

    template <typename T> T* Find(const QString& name) const {
        T* widget = form.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    RegisterGrid& Grid() const { return *Find<RegisterGrid>("g"); }
    std::string Cell(int row, int col) const { return Grid().Text(row, col); }
    std::string LabelText(const QString& name) const { return Find<QLabel>(name)->text().toStdString(); }
    std::string LastStatus() const { return statusTexts.empty() ? std::string() : statusTexts.back(); }

    void SetWord(int lowAddress, int value) {
        memory[static_cast<std::size_t>(lowAddress)] = static_cast<std::uint8_t>(value & 0xFF);
        memory[static_cast<std::size_t>(lowAddress + 1)] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    }

    // Lets virtual time pass in small steps until `done` holds (or the limit passes).
    void RunUntil(const std::function<bool()>& done, double limitSeconds = 60) {
        const double end = runtime.NowSeconds() + limitSeconds;
        while (!done() && runtime.NowSeconds() < end)
            runtime.Advance(0.005);
        ASSERT_TRUE(done()) << "condition not reached in " << limitSeconds << " s";
    }
    // Runs ticks until the cycle has passed `steps` more steps (the voltage step counts as one).
    void RunSteps(int steps) {
        for (int i = 0; i < steps; ++i) {
            const int step = monitor->PollStep();
            const int cycles = monitor->CycleCount();
            RunUntil([&] {
                return !monitor->TickRunning() &&
                       (monitor->PollStep() != step || monitor->CycleCount() != cycles);
            });
        }
    }
    // Runs until `count` more cycles have completed (ended by their voltage step).
    void RunCycles(int count) {
        const int target = monitor->CycleCount() + count;
        RunUntil([&] { return monitor->CycleCount() >= target && !monitor->TickRunning(); });
    }
    void StartScan() { monitor->SetScanChecked(true); }

    struct Sent {
        std::uint8_t command;
        int address;
        int value;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> SentFrames(std::size_t from = 0) const {
        std::vector<Sent> sent;
        const auto& frames = port.Frames();
        for (std::size_t i = from; i < frames.size(); ++i)
            sent.push_back({frames[i].bytes[1], frames[i].bytes[2], frames[i].bytes[3]});
        return sent;
    }
    std::vector<int> ReadAddresses(std::size_t from = 0) const {
        std::vector<int> addresses;
        for (const Sent& sent : SentFrames(from))
            if (sent.command == BoardCommand::Read)
                addresses.push_back(sent.address);
        return addresses;
    }

    Twips twips{96.0};
    VirtualRuntime runtime;
    ScriptedPort port{runtime};
    ScriptedDialogs dialogs;
    SerialLink comm{port, runtime, dialogs, "Quorvel Monitor"};
    ProgramValues values;
    ScanProxy scan;
    Communication link{comm, runtime, values, scan};
    ChipOwner owner{runtime, dialogs, values, scan};
    std::vector<std::uint8_t> memory;
    std::vector<std::string> statusTexts;
    std::vector<bool> silences; // each change between a silent board and one that answers
    QWidget form;
    QWidget* picRegisters = nullptr;
    std::unique_ptr<RegisterMonitor> monitor;
};

// The read frames of one full cycle, in order.
inline std::vector<int> CycleReadOrder() {
    return {0x60, 0x61, 0x63, 0x64, 0x66, 0x65, 0x66, 0x68, 0x67, 0x68, 0x6A, 0x69, 0x6A,
            0x6C, 0x6B, 0x6C, 0x6E, 0x6D, 0x6E, 0x72, 0x71, 0x72, 0x72, 0x71, 0x79};
}

} // namespace quorvel::test
