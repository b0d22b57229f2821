// The chip operations as coroutines put the same frames on the wire, at the same times, with the
// same results as the blocking chip access, in both reply waits.
#include "ExchangeBench.h"
#include "LinkFixture.h"

#include <functional>
#include <string>

namespace quorvel::test {
namespace {

using Bytes = ScriptedPort::Bytes;

// One chip operation; address and value matter only to the kinds that take them.
struct Op {
    enum Kind { Read, Write, CommandR, Word, RomId } kind;
    int address = 0;
    int value = 0;
};

// What the board does, set up once the port is open; `start` is when the first frame leaves.
using BoardSetup = std::function<void(ScriptedPort& port, std::vector<std::uint8_t>& memory, double start)>;

// A named case run both ways; scan and commOk default to true, and entries override them in order,
// with the Scan-off case passing false for scan and the no-port case false for commOk.
struct Scenario {
    const char* what;
    BoardSetup board;
    std::vector<Op> ops;
    bool scan = true;
    bool commOk = true;
};

struct Outcome {
    // Frame times count from each run's own start, so runs on separate virtual clocks compare
    // directly.
    std::vector<std::pair<double, Bytes>> frames; // sent, counted from the first operation
    std::vector<std::string> results;
};

// Both runs report through this one format, so their strings compare exactly.
std::string Describe(std::int16_t code, std::optional<int> value) {
    return std::to_string(code) + (value ? " value " + std::to_string(*value) : std::string(" no value"));
}

void Configure(ProgramValues& values, const Scenario& scenario, bool fast) {
    // Both runs get identical settings; only the fast flag changes between the two passes.
    values.FastLink = fast;
    values.ProgramWait = 0.2f;
    values.CommOk = scenario.commOk;
}

std::vector<std::pair<double, Bytes>> FramesSince(const ScriptedPort& port, double start) {
    std::vector<std::pair<double, Bytes>> frames;
    for (const auto& frame : port.Frames())
        frames.emplace_back(frame.atSeconds - start, frame.bytes);
    return frames;
}

// The reference run: a SerialLink and Communication stack on its own virtual clock and scripted
// port, with each op called as a blocking method in turn.
Outcome RunBlocking(const Scenario& scenario, bool fast) {
    VirtualRuntime runtime;
    ScriptedPort port{runtime};
    ScriptedDialogs dialogs;
    SerialLink comm{port, runtime, dialogs, "Quorvel Monitor"};
    std::int16_t portNumber = 1;
    // Here the port must validate before any op runs; the coroutine run marks its port open
    // directly instead.
    EXPECT_EQ(comm.ValidateCommPort(portNumber), 0);
    ProgramValues values;
    Configure(values, scenario, fast);
    FakeScan scan;
    scan.checked = scenario.scan;
    Communication link{comm, runtime, values, scan};
    std::vector<std::uint8_t> memory(256, 0);
    const double start = runtime.NowSeconds();
    scenario.board(port, memory, start);

    Outcome outcome;
    for (const Op& op : scenario.ops) {
        // value starts at -1, so a read that never sets it reports no value, as an empty optional
        // does in the coroutine run.
        int value = -1;
        int high = 0;
        int low = 0;
        int word = 0;
        switch (op.kind) {
        case Op::Read: {
            const std::int16_t code = link.ReadByte(op.address, value);
            outcome.results.push_back(Describe(code, value < 0 ? std::nullopt : std::optional<int>(value)));
            break;
        }
        case Op::Write:
            outcome.results.push_back(Describe(link.WriteByte(op.address, op.value), std::nullopt));
            break;
        case Op::CommandR:
            outcome.results.push_back(Describe(link.SendCommandR(), std::nullopt));
            break;
        case Op::Word: {
            const std::int16_t code = link.ReadWord(op.address, high, low, word);
            outcome.results.push_back(Describe(code, word) + " " + std::to_string(high) + "/" +
                                      std::to_string(low));
            break;
        }
        case Op::RomId: {
            const RomIdReading rom = link.ReadIDRom();
            // Both runs print the ROM ID the same way, followed by whether it answered.
            outcome.results.push_back(rom.Text() + (rom.answered ? "answered" : "not answered"));
            break;
        }
        }
    }
    outcome.frames = FramesSince(port, start);
    return outcome;
}

// The same operations as one straight-line sequence.
QCoro::Task<std::vector<std::string>> Sequence(ChipAccess& chip, std::vector<Op> ops) {
    // Each op is awaited before the next starts, so frames leave in the same order as the blocking
    // loop sends them.
    std::vector<std::string> results;
    for (const Op& op : ops) {
        switch (op.kind) {
        case Op::Read: {
            const ExchangeResult read = co_await chip.ReadByte(op.address);
            results.push_back(Describe(read.code, read.value));
            break;
        }
        case Op::Write: {
            const ExchangeResult write = co_await chip.WriteByte(op.address, op.value);
            results.push_back(Describe(write.code, std::nullopt));
            break;
        }
        case Op::CommandR: {
            const ExchangeResult command = co_await chip.SendCommandR();
            results.push_back(Describe(command.code, std::nullopt));
            break;
        }
        case Op::Word: {
            const WordRead word = co_await chip.ReadWord(op.address);
            results.push_back(Describe(word.code, word.word) + " " + std::to_string(word.high) + "/" +
                              std::to_string(word.low));
            break;
        }
        case Op::RomId: {
            const RomIdReading rom = co_await chip.ReadIdRom();
            results.push_back(rom.Text() + (rom.answered ? "answered" : "not answered"));
            break;
        }
        }
    }
    co_return results;
}

// The same scenario over ExchangeEngine and ChipAccess, with no SerialLink between them.
Outcome RunCoroutines(const Scenario& scenario, bool fast) {
    VirtualRuntime runtime;
    ScriptedPort port{runtime};
    port.SetPortOpen(true);
    ProgramValues values;
    Configure(values, scenario, fast);
    FakeScan scan;
    scan.checked = scenario.scan;
    ExchangeEngine engine{port, runtime, values};
    ChipAccess chip{engine, scan};
    std::vector<std::uint8_t> memory(256, 0);
    const double start = runtime.NowSeconds();
    scenario.board(port, memory, start);

    // The results slot is shared, so the wait below can tell when Sequence has finished.
    auto results = std::make_shared<std::optional<std::vector<std::string>>>();
    auto sequence = Collect(Sequence(chip, scenario.ops), results);
    // Runs the virtual clock until results arrive or 60 virtual seconds pass, so a sequence that
    // never ends fails here instead of hanging.
    runtime.ProcessUntil(start + 60.0, [results] { return results->has_value(); });
    EXPECT_TRUE(results->has_value()) << "the sequence never ended";
    // A missing result yields an empty list, which then fails the comparison with the blocking
    // run.
    return {FramesSince(port, start), results->value_or(std::vector<std::string>{})};
}

BoardSetup Board(std::vector<std::pair<int, std::uint8_t>> bytes) {
    // Sets the listed bytes before installing the board responder, so both runs start from the
    // same memory.
    return [bytes](ScriptedPort& port, std::vector<std::uint8_t>& memory, double) {
        for (const auto& [address, value] : bytes)
            memory[static_cast<std::size_t>(address)] = value;
        port.SetResponder(ScriptedPort::Board(memory, 0.01));
    };
}

// A chip with a valid ROM ID (its last byte the CRC of the seven before it): read once.
const std::vector<std::pair<int, std::uint8_t>> SomeChip = {{0x20, 0x5C}, {0x6D, 0x34}, {0x6E, 0x12},
                                                            {0x65, 0x07}, {0x78, 0x28}, {0x79, 0xA1},
                                                            {0x7A, 0x5B}, {0x7B, 0x11}, {0x7F, 0x27}};

TEST(ChipAccessTest, SendsTheFramesOfTheBlockingChipAccessAtTheSameTimesWithTheSameResults) {
    // Each scenario covers one path of the exchange: plain reads and writes, a copy to RAM, Scan
    // off, a moving counter, no board, split and noisy replies, and a port that never opened.
    const Scenario scenarios[] = {
        {"reads carry the last written value, 'R' resets it; a pair and the ROM ID",
         Board(SomeChip),
         {{Op::Read, 0x20},
          {Op::Write, 0x01, 0x41},
          {Op::Read, 0x20},
          {Op::CommandR},
          {Op::Read, 0x20},
          {Op::Word, 0x6D},
          {Op::RomId}}},
        {"a copy to RAM leaves the chip at work",
         Board(SomeChip),
         {{Op::Write, 0x62, 0x48}, {Op::Read, 0x20}}},
        {"with Scan off register reads stay home, writes and ROM ID reads go",
         Board(SomeChip),
         {{Op::Read, 0x65}, {Op::Write, 0x65, 3}, {Op::Read, 0x78}, {Op::Word, 0x6D}, {Op::Read, 0x20}},
         false},
        {"a counter that moves between the two high reads costs a fourth read",
         [](ScriptedPort& port, std::vector<std::uint8_t>& memory, double) {
             memory[0x6D] = 0xF0;
             memory[0x6E] = 0x12;
             const ScriptedPort::Responder board = ScriptedPort::Board(memory, 0.01);
             // The wrapped board's reply is taken before the bytes change, so a frame whose bytes
             // are 'P' and 0x6E is answered from the old high byte 0x12; the high byte then
             // becomes 0x13 and the low 0x02, so the next read differs.
             port.SetResponder([&memory, board](const Bytes& frame) {
                 auto reply = board(frame);
                 if (frame[1] == 'P' && frame[2] == 0x6E) {
                     ++memory[0x6E];
                     memory[0x6D] = 0x02;
                 }
                 return reply;
             });
         },
         {{Op::Word, 0x6D}, {Op::Word, 0x6D}}},
        {"no board, and a late reply taken by the exchange waiting when it lands",
         [](ScriptedPort& port, std::vector<std::uint8_t>&, double start) {
             // No responder is set; one reply is delivered unprompted 0.09 s after the start and
             // goes to whichever exchange is waiting then.
             port.DeliverAt(start + 0.09, {0xAA, 0x50, 0x20, 0x77, 0x00});
         },
         {{Op::Read, 0x20}, {Op::Write, 0x21, 5}, {Op::Write, 0x22, 6}, {Op::Read, 0x20}, {Op::RomId}}},
        {"replies in pieces, with stray bytes before some",
         [](ScriptedPort& port, std::vector<std::uint8_t>&, double) {
             int frames = 0;
             port.SetResponder([frames](const Bytes& frame) mutable -> std::vector<ScriptedPort::ReplyPiece> {
                 // The counter is captured by value in a mutable lambda, so it counts frames
                 // across calls; every third reply opens with a stray byte before 0xAA and lacks
                 // the echoed command byte.
                 const bool noisy = ++frames % 3 == 0;
                 Bytes head = noisy ? Bytes{0x13, 0xAA} : Bytes{0xAA, frame[1]};
                 // Each reply comes in two pieces at the given times and carries the frame count
                 // as its value, so no two replies are alike.
                 return {{0.004, head}, {0.012, {frame[2], static_cast<std::uint8_t>(frames), 0x00}}};
             });
         },
         {{Op::Read, 0x20},
          {Op::Read, 0x21},
          {Op::Read, 0x22},
          {Op::Word, 0x6D},
          {Op::Write, 0x62, 0x0F},
          {Op::RomId}}},
        {"a port that did not open sends nothing",
         Board(SomeChip),
         {{Op::Read, 0x20}, {Op::Write, 0x01, 2}},
         true,
         false},
    };
    // Every scenario runs with the full reply wait and with the fast link, and the blocking run is
    // the reference for results, frame bytes and send times.
    for (const Scenario& scenario : scenarios) {
        for (const bool fast : {false, true}) {
            SCOPED_TRACE(std::string(scenario.what) + (fast ? " (fast link)" : " (full wait)"));
            const Outcome blocking = RunBlocking(scenario, fast);
            const Outcome coroutines = RunCoroutines(scenario, fast);
            EXPECT_FALSE(blocking.results.empty());
            EXPECT_EQ(coroutines.results, blocking.results);
            // Asserted so that the loop below indexes only frames both runs sent.
            ASSERT_EQ(coroutines.frames.size(), blocking.frames.size());
            for (std::size_t k = 0; k < blocking.frames.size(); ++k) {
                EXPECT_EQ(coroutines.frames[k].second, blocking.frames[k].second) << "frame " << k;
                // Send times must agree to within a microsecond on the two virtual clocks.
                EXPECT_NEAR(coroutines.frames[k].first, blocking.frames[k].first, 1e-6) << "frame " << k;
            }
        }
    }
}

} // namespace
} // namespace quorvel::test
