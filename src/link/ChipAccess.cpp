/*
 * Builds the interface board's five-byte frames and awaits each exchange on the ExchangeEngine in
 * turn. m_lastWritten links the calls: WriteByte sets it and SendCommandR clears it, and every
 * later frame carries it in its fourth byte.
 */
#include "link/ChipAccess.h"

#include <optional>

namespace quorvel {

ExchangeRequest ChipAccess::Frame(std::uint8_t command, int address) const {
    ExchangeRequest request;
    request.frame = {BoardCommand::SyncByte, command, static_cast<std::uint8_t>(address),
                     static_cast<std::uint8_t>(m_lastWritten), 0x00};
    // While "Scan" is off the register block is left alone: reads of it are not sent. Writes are,
    // and so are reads of RAM, flash and the ROM ID.
    request.transmit = m_scan.ScanChecked() || command == BoardCommand::Write ||
                       address < ChipAddress::RegisterFirst || address > ChipAddress::RegisterLast;
    return request;
}

QCoro::Task<ExchangeResult> ChipAccess::ReadByte(int address) {
    ExchangeRequest request = Frame(BoardCommand::Read, address);
    request.forgetEarlierReply = true;
    ExchangeResult result = co_await m_engine.Exchange(request);
    // A reply in sync that has no value counts as sync lost, so a caller may dereference value
    // whenever the code is InSync, as ReadIdRom does.
    if (result.code == ResultCode::InSync && !result.value)
        result.code = ResultCode::SyncLost;
    co_return result;
}

QCoro::Task<ExchangeResult> ChipAccess::WriteByte(int address, int value) {
    // Set before Frame runs, so this write's own frame already carries the value in its fourth
    // byte.
    m_lastWritten = value;
    ExchangeResult result = co_await m_engine.Exchange(Frame(BoardCommand::Write, address));
    co_return result;
}

QCoro::Task<ExchangeResult> ChipAccess::SendCommandR() {
    m_lastWritten = 0;
    ExchangeResult result = co_await m_engine.Exchange(Frame(BoardCommand::R, 0));
    co_return result;
}

QCoro::Task<std::optional<int>> ChipAccess::ReadInto(int address, std::int16_t& code) {
    const ExchangeResult read = co_await ReadByte(address);
    if (read.code == ResultCode::InSync)
        co_return read.value;
    if (code == ResultCode::InSync)
        code = read.code;
    co_return std::nullopt;
}

QCoro::Task<WordRead> ChipAccess::ReadWord(int address) {
    WordRead word;
    const std::optional<int> firstHigh = co_await ReadInto(address + 1, word.code);
    std::optional<int> low = co_await ReadInto(address, word.code);
    const std::optional<int> high = co_await ReadInto(address + 1, word.code);
    // If high reads 0x12 and then 0x13, the low byte read between them may belong to either one,
    // so it is read again to pair with 0x13.
    if (high != firstHigh)
        low = co_await ReadInto(address, word.code);
    word.high = high.value_or(0);
    word.low = low.value_or(0);
    // High 0x13 and low 0x05 give 0x1305, which is 4869.
    word.word = word.low + 256 * word.high;
    co_return word;
}

QCoro::Task<RomIdReading> ChipAccess::ReadIdRom(int attempts) {
    RomIdReading reading;
    for (int attempt = 0; attempt < attempts && !reading.Valid(); ++attempt) {
        // A failed read leaves the byte before it in place (0 for the first).
        int value = 0;
        // Starts true on each attempt and turns false on any failed read, so it describes only the
        // last attempt.
        reading.answered = true;
        for (std::size_t i = 0; i < reading.bytes.size(); ++i) {
            const ExchangeResult read = co_await ReadByte(ChipAddress::RomIdFirst + static_cast<int>(i));
            if (read.code == ResultCode::InSync)
                value = *read.value;
            else
                reading.answered = false;
            reading.bytes[i] = static_cast<std::uint8_t>(value);
        }
    }
    co_return reading;
}

} // namespace quorvel
