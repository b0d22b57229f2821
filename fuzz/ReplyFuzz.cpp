// The link's handling of whatever the board sends back: replies cut short, split, late, out of
// sync, with noise before them, or missing, and bytes that arrive between exchanges.
// Input: whether the serial layer reports every arrival; then up to 12 operations, each an
// operation byte, an address byte (and for a range read its length), then what the line delivers
// after each frame the operation sends: a piece count (0-3) and per piece its delay in
// milliseconds and its bytes (a length byte and the bytes); then the milliseconds that pass
// before the next operation.

#include "Check.h"
#include "FuzzInput.h"
#include "link/Communication.h"
#include "link/PollingControl.h"
#include "link/ProgramValues.h"
#include "link/SerialLink.h"
#include "platform/ScriptedDialogs.h"
#include "platform/ScriptedPort.h"
#include "platform/VirtualRuntime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace quorvel;
using fuzz::Check;

class Scanning final : public ScanState {
public:
    bool ScanChecked() const override { return true; }
};

bool KnownCode(std::int16_t code) {
    return code == ResultCode::InSync || code == ResultCode::SyncLost || code == ResultCode::NoReply;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    VirtualRuntime runtime;
    ScriptedPort port{runtime};
    port.SetNotifyBelowThreshold(input.Flag());
    port.SetResponder([&input](const ScriptedPort::Bytes&) {
        std::vector<ScriptedPort::ReplyPiece> pieces(static_cast<std::size_t>(input.Below(4)));
        for (auto& piece : pieces) {
            piece.afterSeconds = input.Byte() / 1000.0;
            const std::string bytes = input.Text();
            piece.bytes.assign(bytes.begin(), bytes.end());
        }
        return pieces;
    });
    ScriptedDialogs dialogs;
    SerialLink comm{port, runtime, dialogs, "Quorvel Monitor"};
    std::int16_t portNumber = 1;
    Check(comm.ValidateCommPort(portNumber) == 0, "the scripted port opens");
    ProgramValues values;
    Scanning scan;
    Communication link{comm, runtime, values, scan};

    for (int operation = 0; operation < 12 && !input.Empty(); ++operation) {
        const int kind = input.Below(6);
        const int address = input.Byte() & 0x7F;
        switch (kind) {
        case 0: {
            int value = -1;
            const std::int16_t code = link.ReadByte(address, value);
            Check(KnownCode(code), "a read ends with a known result code");
            Check(code == ResultCode::InSync ? value >= 0 && value <= 255 : value == -1,
                  "a read hands over a byte only when it succeeded");
            break;
        }
        case 1:
            Check(KnownCode(link.WriteByte(address, address ^ 0x5A)),
                  "a write ends with a known result code");
            break;
        case 2: {
            int high = 0;
            int low = 0;
            int word = -1;
            const std::int16_t code = link.ReadWord(address, high, low, word);
            Check(KnownCode(code), "a pair read ends with a known result code");
            if (code == ResultCode::InSync)
                Check(word >= 0 && word <= 0xFFFF && word == high * 256 + low,
                      "a pair read gives its two bytes");
            break;
        }
        case 3: {
            std::string text;
            const int count = 1 + input.Below(20);
            const std::int16_t code = link.ReadByteRange(address, count, text);
            Check(KnownCode(code), "a range read ends with a known result code");
            if (code == ResultCode::InSync)
                Check(text.size() == static_cast<std::size_t>(3 * count), "a range read gives every byte");
            break;
        }
        case 4:
            Check(KnownCode(link.SendCommandR()), "a reset ends with a known result code");
            break;
        default:
            Check(link.ReadIDRom().Text().size() == 24, "the ROM ID is eight hex pairs, each with its blank");
            break;
        }
        // Bytes the board sends between exchanges.
        runtime.Advance(input.Byte() / 1000.0);
    }
    return 0;
}
