/*
 * Gathers what chip reads and writes produced and turns it into grid text and user messages.
 * ReadMemory fills MemoryBytes with an empty slot for each failed read. ReadBackAndCompare reads a
 * written block back into a WriteOutcome and records each byte that differs, and StopAt records
 * the exchange that got no reply. WriteOutcomeMessage lays these out as paragraphs, and WarnIfAny
 * shows the text only when it is not empty.
 */
#include "editors/ProgrammingOutcome.h"

namespace quorvel {
namespace {

// A message box with a line per difference of two whole pages would not fit the screen; the grid
// shows every byte anyway.
constexpr std::size_t ListedDifferences = 8;

// "Address 25" or "Addresses 25 to 2F".
std::string Addresses(const std::vector<int>& addresses) {
    // The plural follows the count, and AddressList joins the runs, so 25 through 2F gives
    // "Addresses 25 to 2F".
    return (addresses.size() == 1 ? "Address " : "Addresses ") + AddressList(addresses);
}

// Both ends are included, so first == last gives a single address.
std::vector<int> Range(int first, int last) {
    std::vector<int> addresses;
    for (int address = first; address <= last; ++address)
        addresses.push_back(address);
    return addresses;
}

} // namespace

std::optional<int> MemoryBytes::At(int address) const {
    const int offset = address - start;
    // An address outside the block gives nullopt, the same as a failed read inside it.
    if (offset < 0 || offset >= Count())
        return std::nullopt;
    return values[static_cast<std::size_t>(offset)];
}

std::vector<int> MemoryBytes::FailedAddresses() const {
    std::vector<int> failed;
    for (int offset = 0; offset < Count(); ++offset)
        if (!values[static_cast<std::size_t>(offset)])
            failed.push_back(start + offset);
    return failed;
}

MemoryBytes ReadMemory(Communication& link, int start, int count) {
    MemoryBytes bytes{start, {}};
    for (int address = start; address < start + count; ++address) {
        int value = 0;
        // The value is kept only when Answered holds; otherwise the slot stays empty, so a failed
        // read never shows up as 0.
        const bool answered = Answered(link.ReadByte(address, value));
        bytes.values.push_back(answered ? std::optional<int>(value) : std::nullopt);
    }
    return bytes;
}

std::string GridText(const MemoryBytes& bytes) {
    std::string text;
    for (int offset = 0; offset < bytes.Count(); ++offset) {
        const std::optional<int>& value = bytes.values[static_cast<std::size_t>(offset)];
        text += value ? HexByte(*value) : UnreadCellText;
        // Offset 15 ends the first row of sixteen with a carriage return; every other offset, the
        // 32nd included, is followed by a tab.
        text += offset == 15 ? '\r' : '\t';
    }
    return text;
}

std::vector<int> WriteOutcome::Unchecked() const {
    std::vector<int> unchecked;
    for (const MemoryBytes& bytes : readBack)
        for (int address : bytes.FailedAddresses())
            unchecked.push_back(address);
    return unchecked;
}

void ReadBackAndCompare(Communication& link, int start, const std::vector<int>& intended,
                        WriteOutcome& outcome) {
    MemoryBytes bytes = ReadMemory(link, start, static_cast<int>(intended.size()));
    for (int offset = 0; offset < bytes.Count(); ++offset) {
        const std::optional<int>& actual = bytes.values[static_cast<std::size_t>(offset)];
        const int wanted = intended[static_cast<std::size_t>(offset)];
        // A failed read is not counted as a difference; Unchecked reports it instead.
        if (actual && *actual != wanted)
            outcome.differences.push_back({start + offset, wanted, *actual});
    }
    // The read-back is kept so that an editor can show what the chip now holds.
    outcome.readBack.push_back(std::move(bytes));
}

void StopAt(WriteOutcome& outcome, std::string exchange, int firstUnsure, int lastUnsure) {
    const bool one = firstUnsure == lastUnsure;
    outcome.stopped =
        WriteOutcome::Stop{std::move(exchange), firstUnsure, lastUnsure,
                           Addresses(Range(firstUnsure, lastUnsure)) +
                               (one ? " may not hold its new value." : " may not hold their new values.")};
}

void StopAt(WriteOutcome& outcome, std::string exchange, std::string unsure) {
    // The -1 bounds mark that no address range applies; only the text says which memory is in
    // doubt.
    outcome.stopped = WriteOutcome::Stop{std::move(exchange), -1, -1, std::move(unsure)};
}

std::string AddressList(const std::vector<int>& addresses) {
    std::string text;
    for (std::size_t i = 0; i < addresses.size();) {
        std::size_t last = i;
        // This grows `last` while each next address is one more, so each pass covers a whole run:
        // 20, 21, 25, 26, 27 gives runs 20-21 and 25-27, and the pair is then split, giving "20,
        // 21, 25 to 27".
        while (last + 1 < addresses.size() && addresses[last + 1] == addresses[last] + 1)
            ++last;
        if (!text.empty())
            text += ", ";
        // Two neighbours read better as a pair than as a run.
        if (last == i + 1)
            last = i;
        text += HexByte(addresses[i]);
        if (last > i)
            text += " to " + HexByte(addresses[last]);
        i = last + 1;
    }
    return text;
}

std::string WriteOutcomeMessage(const WriteOutcome& outcome, const std::string& command) {
    std::string text;
    auto paragraph = [&text](const std::string& part) {
        if (!text.empty())
            text += "\n\n";
        text += part;
    };
    // The paragraphs come in a fixed order (the stop, then the differences, then the unread
    // addresses), separated by blank lines; an outcome for which Ok holds gives "".
    if (outcome.stopped)
        paragraph(command + " stopped: " + outcome.stopped->exchange + " got no valid reply. " +
                  outcome.stopped->unsure);
    if (!outcome.differences.empty()) {
        // When the command stopped, not every byte was written, so the heading speaks only of the
        // bytes written.
        std::string part = outcome.stopped
                               ? "Of the bytes written, the chip does not hold what was meant:"
                               : command + " finished, but the chip does not hold what was written:";
        for (std::size_t i = 0; i < outcome.differences.size() && i < ListedDifferences; ++i) {
            const ByteDifference& d = outcome.differences[i];
            part += "\naddress " + HexByte(d.address) + ": written " + HexByte(d.intended) + ", chip holds " +
                    HexByte(d.actual);
        }
        // With 20 differences, 8 are listed and the last line reads "... and 12 more".
        if (outcome.differences.size() > ListedDifferences)
            part += "\n... and " + std::to_string(outcome.differences.size() - ListedDifferences) + " more";
        part += "\nThe grid shows what the chip holds.";
        paragraph(part);
    }
    if (const std::vector<int> unchecked = outcome.Unchecked(); !unchecked.empty())
        paragraph(Addresses(unchecked) + " could not be read back, so " +
                  (unchecked.size() == 1 ? "it was" : "they were") + " not checked; the grid shows " +
                  UnreadCellText + " there.");
    return text;
}

std::string ReadFailureMessage(const std::vector<int>& failed, const std::string& memory) {
    // An empty list gives "", which WarnIfAny then skips.
    if (failed.empty())
        return {};
    return "Reading " + memory + ": " + Addresses(failed) + " gave no valid reply. " +
           (failed.size() == 1 ? "Its cell shows " : "Their cells show ") + UnreadCellText +
           " instead of a value.";
}

void WarnIfAny(Dialogs& dialogs, const std::string& text, const std::string& title, bool linkDown) {
    if (text.empty())
        return;
    const std::string why = linkDown
                                ? "\n\nThe serial device went away during the command. The program takes the "
                                  "link up again by itself when the device is back; then write again."
                                : "";
    dialogs.MessageBox(text + why, title, MessageButtons::Ok, MessageIcon::Exclamation);
}

} // namespace quorvel
