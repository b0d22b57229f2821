#pragma once

#include "link/ExchangeEngine.h"
#include "link/PollingControl.h"
#include "link/RomId.h"

#include <QCoro/QCoroTask>
#include <cstdint>
#include <optional>

namespace quorvel {

// A 16-bit register pair as read: the bytes and the word (low + 256 x high).
struct WordRead {
    std::int16_t code = ResultCode::InSync;
    int high = 0;
    int low = 0;
    int word = 0;
};

// The chip operations as coroutines over the exchange engine, each exchange awaited in turn: the
// same frames, in the same order, with the same waits as the blocking chip access.
class ChipAccess {
public:
    ChipAccess(ExchangeEngine& engine, const ScanState& scan) : m_engine(engine), m_scan(scan) {}

    // One byte ('P'). The result's value is set only from one whole reply in sync; a reply in sync
    // that is not one whole reply counts as sync lost.
    QCoro::Task<ExchangeResult> ReadByte(int address);
    // One byte written ('Q'); later reads carry the value in their fourth frame byte.
    QCoro::Task<ExchangeResult> WriteByte(int address, int value);
    // The 'R' command; later reads carry 0 in their fourth frame byte again.
    QCoro::Task<ExchangeResult> SendCommandR();
    // A pair, low byte at `address`: high, low, high again, and the low byte once more when the two
    // high reads disagree (the counter carried between them). The first read that fails decides
    // the code; a failed read leaves its byte empty (0, equal only to another empty byte).
    QCoro::Task<WordRead> ReadWord(int address);
    // The eight ROM ID bytes, lowest address first, read again while they do not make a valid ID,
    // `attempts` times in all at most; what the last read gave when none was good.
    QCoro::Task<RomIdReading> ReadIdRom(int attempts = Communication::RomIdAttempts);

private:
    ExchangeRequest Frame(std::uint8_t command, int address) const;
    // A read's byte, or none when it failed; the first failure's code is kept in `code`.
    QCoro::Task<std::optional<int>> ReadInto(int address, std::int16_t& code);

    ExchangeEngine& m_engine;
    const ScanState& m_scan;
    // The frame's fourth byte: it keeps the value of the most recent write, 0 after 'R'.
    int m_lastWritten = 0;
};

} // namespace quorvel
