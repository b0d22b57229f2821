#pragma once

#include "link/ReplyList.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "platform/SerialPort.h"

#include <cstdint>
#include <string>

namespace quorvel {

// Owns the serial port from start-up until the end or the next port switch, turns the board's
// reply bytes into the reply list, and opens numbered ports with the messages the user needs.
class SerialLink {
public:
    SerialLink(SerialPort& port, Runtime& runtime, Dialogs& dialogs, std::string applicationTitle);
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;
    ~SerialLink();

    // Closes the port if open, then opens port `iPort`. 0 when the port is now open, otherwise the
    // number of the last step that failed (8002 missing, 8005 in use, 8018 not open, or another).
    std::int32_t ValidateCommPort(std::int16_t& iPort);

    SerialPort& Port() { return m_port; }
    // The failure behind the number ValidateCommPort returned last, with the port's own description.
    const Result& LastFailure() const { return m_lastFailure; }
    ReplyList ReplyBytes;
    // False until the first frame is sent; bytes arriving before that are noise and are dropped.
    bool AwaitingReply = false;

private:
    void OnComm();
    void Report(const Result& failure, int portNumber);

    SerialPort& m_port;
    Runtime& m_runtime;
    Dialogs& m_dialogs;
    std::string m_applicationTitle;
    Result m_lastFailure;
};

} // namespace quorvel
