/*
 * Gives each link test a SerialLink and a Communication wired to a scripted port and a virtual
 * clock, with port 1 validated in the constructor so every test starts on an open port. Members
 * are declared in build order, each after the ones it is constructed from. Frame builds the
 * five-byte frame AA, command, two parameters, 00, and SentBytes strips the timing from the
 * recorded frames.
 */
#pragma once

#include "link/Communication.h"
#include "link/SerialLink.h"
#include "platform/ScriptedDialogs.h"
#include "platform/ScriptedPort.h"
#include "platform/VirtualRuntime.h"

#include <gtest/gtest.h>

namespace quorvel::test {

class FakeScan final : public ScanState {
public:
    bool ScanChecked() const override { return checked; }
    // Tests set this to false to stand for the scan option being unticked.
    bool checked = true;
};

// The link on a scripted port and the virtual clock, with port 1 open.
class LinkFixture : public ::testing::Test {
protected:
    LinkFixture() {
        std::int16_t portNumber = 1;
        EXPECT_EQ(comm.ValidateCommPort(portNumber), 0);
    }

    using Bytes = ScriptedPort::Bytes;
    static Bytes Frame(std::uint8_t command, std::uint8_t p1, std::uint8_t p2) {
        return {0xAA, command, p1, p2, 0x00};
    }
    std::vector<Bytes> SentBytes() const {
        std::vector<Bytes> frames;
        for (const auto& frame : port.Frames())
            frames.push_back(frame.bytes);
        return frames;
    }

    VirtualRuntime runtime;
    ScriptedPort port{runtime};
    ScriptedDialogs dialogs;
    SerialLink comm{port, runtime, dialogs, "Quorvel Monitor"};
    ProgramValues values;
    FakeScan scan;
    Communication link{comm, runtime, values, scan};
};

} // namespace quorvel::test
