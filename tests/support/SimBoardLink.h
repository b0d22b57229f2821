#pragma once

#include "link/Communication.h"
#include "link/SerialLink.h"
#include "platform/QtRuntime.h"
#include "platform/QtSerialPort.h"
#include "platform/ScriptedDialogs.h"
#include "support/SimProcess.h"

namespace quorvel::test {

// A "Scan" box that follows another one once a test has built it (ticked until then).
class ScanRelay final : public ScanState {
public:
    bool ScanChecked() const override { return target == nullptr || target->ScanChecked(); }
    const ScanState* target = nullptr;
};

// The program's link to the simulated board over a real pseudo-terminal: the board as a child
// process, the real port, event loop and chip access, with port 1 opened.
class SimBoardLink {
public:
    explicit SimBoardLink(float commDelaySeconds, const QStringList& simArguments = {}) : sim(simArguments) {
        values.CommDelay = commDelaySeconds;
        std::int16_t portNumber = 1;
        openResult = comm.ValidateCommPort(portNumber);
        values.CommOk = openResult == 0;
    }

    // For tests whose subject is not the reply wait: every exchange ends on its reply, with a
    // generous timeout, so a busy machine slows such a test down instead of failing it. The
    // simulated chip programs at once, so no extra time after a program command is needed.
    void EndExchangesOnTheirReply(float timeoutSeconds = 2.0f) {
        values.FastLink = true;
        values.CommDelay = timeoutSeconds;
        values.ProgramWait = 0.0f;
    }

    SimProcess sim;
    QtRuntime runtime;
    ScriptedDialogs dialogs;
    QtSerialPort port{[this](int) { return sim.Link(); }};
    SerialLink comm{port, runtime, dialogs, "Quorvel Monitor"};
    ProgramValues values;
    ScanRelay scan;
    Communication link{comm, runtime, values, scan};
    std::int32_t openResult = -1;
};

} // namespace quorvel::test
