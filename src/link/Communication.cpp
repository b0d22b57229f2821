#include "link/Communication.h"

#include "link/Delay.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace quorvel {

std::string HexByte(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value));
    return text;
}

Communication::Communication(SerialLink& comm, Runtime& runtime, ProgramValues& values, const ScanState& scan)
    : m_comm(comm), m_runtime(runtime), m_values(values), m_scan(scan) {}

void Communication::SendFrame(std::int16_t FrameLength, std::int16_t ReplyLength) {
    if (FrameLength <= 0)
        return;
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(FrameLength), 0);
    SerialPort& port = m_comm.Port();
    port.SetSThreshold(FrameLength);
    port.SetRThreshold(ReplyLength);

    // A list left over from an earlier exchange must never pass the sync test of this one.
    ReplyList& replies = m_comm.ReplyBytes;
    if (replies.Exists() && replies.UpperBound() >= 1)
        replies.SetElement(1, 0);

    frame[0] = BoardCommand::SyncByte;
    if (frame.size() > 1)
        frame[1] = CommandByte;

    // While "Scan" is off the register block is left alone: reads of it are not sent. Writes are,
    // and so are reads of RAM, flash and the ROM ID.
    const int address = FrameParams[1];
    if (!m_scan.ScanChecked() && CommandByte != BoardCommand::Write &&
        address >= ChipAddress::RegisterFirst && address <= ChipAddress::RegisterLast)
        return;

    for (std::size_t k = 2; k < frame.size() && k <= 6; ++k)
        frame[k] = static_cast<std::uint8_t>(FrameParams[k - 1]);

    // A failure to transmit (closed or vanished port) is not reported here: the exchange then
    // simply gets no reply.
    if (m_values.CommOk) {
        // Whatever still waits on the line was sent before this frame (line noise, the rest of an
        // over-long reply, an answer that came too late): none of it answers this frame.
        port.DiscardInput();
        port.Output(frame);
    }
}

std::int16_t Communication::Exchange() {
    const bool chipAtWork =
        CommandByte == BoardCommand::Write && StartsChipWork(FrameParams[1], FrameParams[2]);
    const std::uint64_t fillsBeforeFrame = m_comm.ReplyBytes.Fills();
    if (m_values.FastLink) {
        // The exchange ends on the first complete reply, so bytes still waiting from an earlier
        // one (the rest of a reply that came too late) must not be taken for it.
        m_comm.Port().Input();
    }
    SendFrame(FrameSize, ReplySize);
    m_comm.AwaitingReply = true;
    m_runtime.ProcessPending();
    if (m_values.FastLink)
        AwaitReply(chipAtWork, fillsBeforeFrame);
    else
        Delay(m_runtime, m_values.CommDelay);
    const ReplyList& replies = m_comm.ReplyBytes;
    if (!replies.Exists() || replies.Empty())
        return ResultCode::NoReply;
    return replies.Element(1) != BoardCommand::SyncByte ? ResultCode::SyncLost : ResultCode::InSync;
}

void Communication::AwaitReply(bool chipAtWork, std::uint64_t fillsBeforeFrame) {
    const ReplyList& replies = m_comm.ReplyBytes;
    // Only a list filled since the frame left is its reply; a list left over from an earlier
    // exchange stays until the timeout, as it does without the fast link.
    const auto replyIn = [&] {
        return replies.Fills() != fillsBeforeFrame && replies.UpperBound() >= ReplySize;
    };
    // The board answers a program or transfer command at once, but the chip is still at work and
    // cannot take the next frame yet; how long it needs is not known here, so it is given the full
    // wait unless the user set a time of their own.
    const float least = chipAtWork ? m_values.ProgramWait.value_or(m_values.CommDelay) : 0.0f;
    const double start = m_runtime.NowSeconds();
    Delay(m_runtime, least);
    const float timeout = std::max(m_values.CommDelay, least);
    if (timeout > least)
        m_runtime.ProcessUntil(start + static_cast<double>(timeout), replyIn);
}

std::int16_t Communication::ReadByte(int address, int& value) {
    m_comm.ReplyBytes.Clear();
    CommandByte = BoardCommand::Read;
    FrameParams[1] = address;
    const std::int16_t result = Exchange();
    if (result != ResultCode::InSync)
        return result;
    // Only one whole reply carries the value, in its fourth byte. A shorter list holds no value; a
    // longer one means other bytes ran into the reply, and its fourth byte may belong to them.
    const ReplyList& replies = m_comm.ReplyBytes;
    if (replies.UpperBound() < ValueByte || replies.UpperBound() > ReplySize)
        return ResultCode::SyncLost;
    value = replies.Element(ValueByte);
    return result;
}

std::int16_t Communication::WriteByte(int address, int value) {
    CommandByte = BoardCommand::Write;
    FrameParams[1] = address;
    FrameParams[2] = value;
    return Exchange();
}

std::int16_t Communication::SendCommandR() {
    CommandByte = BoardCommand::R;
    FrameParams[1] = 0;
    FrameParams[2] = 0;
    return Exchange();
}

std::int16_t Communication::ReadWord(int address, int& high, int& low, int& word) {
    // A pair is only as good as each of its reads: the first read that fails decides the result.
    // A failed read leaves its byte empty: it counts as 0, differs from any byte received and
    // equals another empty byte, which is what decides whether the low byte is read again.
    std::int16_t result = ResultCode::InSync;
    auto read = [this, &result](int at) {
        int value = 0;
        const std::int16_t code = ReadByte(at, value);
        if (code == ResultCode::InSync)
            return std::optional<int>{value};
        if (result == ResultCode::InSync)
            result = code;
        return std::optional<int>{};
    };
    const std::optional<int> firstHigh = read(address + 1);
    std::optional<int> lowByte = read(address);
    const std::optional<int> secondHigh = read(address + 1);
    if (secondHigh != firstHigh)
        lowByte = read(address);
    high = secondHigh.value_or(0);
    low = lowByte.value_or(0);
    word = low + 256 * high;
    return result;
}

std::int16_t Communication::ReadByteRange(int start, int count, std::string& text) {
    // A failed read repeats the byte before it in the text; the result says that one failed.
    std::int16_t result = ResultCode::InSync;
    int value = 0;
    for (int address = start; address < start + count; ++address) {
        const std::int16_t code = ReadByte(address, value);
        if (result == ResultCode::InSync)
            result = code;
        text += HexByte(value);
        text += address == start + 15 ? '\r' : '\t';
    }
    return result;
}

RomIdReading Communication::ReadIDRom(int attempts) {
    RomIdReading reading;
    // With no port to send on, another attempt would only wait as long again for nothing.
    for (int attempt = 0; attempt < attempts && !reading.Valid() && (attempt == 0 || m_values.CommOk);
         ++attempt) {
        // A failed read leaves the byte before it in place (0 for the first), as it always has.
        int value = 0;
        reading.answered = true;
        for (std::size_t i = 0; i < reading.bytes.size(); ++i) {
            if (ReadByte(ChipAddress::RomIdFirst + static_cast<int>(i), value) != ResultCode::InSync)
                reading.answered = false;
            reading.bytes[i] = static_cast<std::uint8_t>(value);
        }
    }
    return reading;
}

} // namespace quorvel
