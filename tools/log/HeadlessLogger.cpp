#include "HeadlessLogger.h"

#include "link/ChipOwner.h"
#include "link/Communication.h"
#include "link/FrmComm.h"
#include "link/LinkWatch.h"
#include "logging/CsvLog.h"
#include "logging/DataLog.h"
#include "monitor/PollingCycle.h"
#include "platform/QtRuntime.h"
#include "platform/QtSerialPort.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace quorvel {
namespace {

constexpr const char* ApplicationTitle = "Quorvel Monitor";

// SIGINT and SIGTERM write a byte here; the event loop hears it like any other file, so a stop
// costs no wake-ups while nobody asks for one.
std::array<int, 2> g_stopPipe{-1, -1};

void RequestStop(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_stopPipe[1], &byte, 1);
}

// Nobody answers a dialog here: messages go to the standard error, the log file is the one the
// command line named, and a file already there is replaced as the user asked.
class HeadlessDialogs final : public Dialogs {
public:
    explicit HeadlessDialogs(std::string logPath) : m_logPath(std::move(logPath)) {}
    MessageResult MessageBox(const std::string& text, const std::string&, MessageButtons buttons,
                             MessageIcon) override {
        if (buttons == MessageButtons::YesNoCancel)
            return MessageResult::Yes;
        std::fprintf(stderr, "%squorvel-log: %s\n", m_onStatusLine ? "\n" : "", text.c_str());
        m_onStatusLine = false;
        if (m_onMessage)
            m_onMessage();
        return MessageResult::Ok;
    }
    std::optional<std::string> FileDialog(const FileDialogRequest&) override { return m_logPath; }
    void Beep() override {}

    void SetOnMessage(std::function<void()> onMessage) { m_onMessage = std::move(onMessage); }
    // A line of its own on the standard output, also when the status line stands there.
    void Say(const std::string& text) {
        std::printf("%s%s\n", m_onStatusLine ? "\n" : "", text.c_str());
        m_onStatusLine = false;
        std::fflush(stdout);
    }
    bool m_onStatusLine = false;

private:
    std::string m_logPath;
    std::function<void()> m_onMessage;
};

// The data log's writer, which sends the CSV to the file the command line named and remembers
// whether any write failed.
class RoutedWriter final : public LogFileWriter {
public:
    RoutedWriter(const LoggerOptions& options, bool& writeFailed,
                 std::function<void(std::string_view)> onSample)
        : m_options(options), m_writeFailed(writeFailed), m_onSample(std::move(onSample)) {}
    Result Open(const std::string& path) override {
        m_isLog = path == m_options.logPath;
        const std::string target =
            !m_options.csvPath.empty() && path == CsvPathBeside(m_options.logPath) ? m_options.csvPath : path;
        return Note(m_file.Open(target));
    }
    Result Write(std::string_view bytes) override {
        const Result result = Note(m_file.Write(bytes));
        if (result.Ok() && m_isLog && m_lines++ > 0 && m_onSample)
            m_onSample(bytes);
        return result;
    }
    Result Close() override { return Note(m_file.Close()); }

private:
    Result Note(Result result) {
        if (!result.Ok())
            m_writeFailed = true;
        return result;
    }
    const LoggerOptions& m_options;
    bool& m_writeFailed;
    std::function<void(std::string_view)> m_onSample;
    PosixLogFileWriter m_file;
    bool m_isLog = false;
    int m_lines = 0; // the first write is the header
};

std::string Condensed(std::string_view line) {
    std::string text;
    bool blank = false;
    for (char c : line) {
        if (c == '\r' || c == '\n')
            continue;
        const bool space = c == ' ' || c == '\t';
        if (space && !blank && !text.empty())
            text += ' ';
        else if (!space)
            text += c;
        blank = space;
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// What the logger says when the link changes; nothing once it is up again (the reconnect says more).
std::string LinkWatchText(LinkWatch::State state, const std::string& problem) {
    switch (state) {
    case LinkWatch::State::Gone:
        return "the device went away; waiting for it to come back";
    case LinkWatch::State::CannotOpen:
        return "the device is back but does not open" + (problem.empty() ? std::string() : ": " + problem);
    case LinkWatch::State::Silent:
        return "the device is back but the board does not answer";
    case LinkWatch::State::Up:
        break;
    }
    return {};
}

} // namespace

int RunHeadlessLogger(const LoggerOptions& options) {
    QtRuntime runtime;
    HeadlessDialogs dialogs(options.logPath);
    QtSerialPort port([&options](int) { return options.port; });
    ProgramValues values;
    values.LogRate = std::to_string(options.intervalSeconds);
    values.LogRegisterList = options.logRegisterList;
    values.WriteCsv = !options.csvPath.empty();

    // "Scan" is ticked once the board has answered, and stays ticked.
    struct ScanBox final : ScanState {
        bool ScanChecked() const override { return checked; }
        bool checked = false;
    } scan;
    FrmComm comm(port, runtime, dialogs, ApplicationTitle);
    Communication link(comm, runtime, values, scan);
    ChipOwner chipOwner(runtime, dialogs, values, scan);

    // The register page's polling cycle, with nothing to show it on.
    MonitorData data;
    PollingView noView;
    PollingCycle cycle({.runtime = runtime,
                        .link = link,
                        .values = values,
                        .setStatusText = {},
                        .scanChecked = [&scan] { return scan.ScanChecked(); }},
                       data, noView);
    chipOwner.SetPollingTick([&cycle] { cycle.Tick(); });

    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    bool writeFailed = false;
    std::string romId;
    std::unique_ptr<DataLog> dataLog;
    auto showSample = [&](std::string_view line) {
        const std::string text = "samples " + std::to_string(dataLog->LogSampleCount()) + " | link " +
                                 std::string(LinkStateText(cycle.CurrentLinkState())) + " | " +
                                 Condensed(line);
        if (terminal) {
            std::printf("\r%s\x1b[K", text.c_str());
            dialogs.m_onStatusLine = true;
        } else {
            std::printf("%s\n", text.c_str());
        }
        std::fflush(stdout);
    };
    dataLog = std::make_unique<DataLog>(LogServices{
        .runtime = runtime,
        .dialogs = dialogs,
        .values = values,
        .state = data.state,
        .chipOwner = chipOwner,
        .applicationTitle = ApplicationTitle,
        .romIdText = [&romId] { return romId; },
        .setWindowCaption = {},
        .setLogMenuCaption = {},
        .correctedVoltage = [&data] { return data.derived.CorrectedVoltage; },
        .linkState = [&cycle] { return cycle.CurrentLinkState(); },
        .createWriter = [&] { return std::make_unique<RoutedWriter>(options, writeFailed, showSample); }});

    // Every sample line was written and synchronised when its write returned, so ending here keeps
    // each whole line; like the window, the process ends at once, even from inside a wait.
    auto finish = [&](int status) {
        dataLog->EndOfProgram();
        if (terminal && dialogs.m_onStatusLine)
            std::printf("\n");
        std::fflush(nullptr);
        std::_Exit(status);
    };

    std::int16_t portNumber = values.CommPortNumber;
    if (comm.ValidateCommPort(portNumber) != 0) {
        std::fprintf(stderr, "quorvel-log: cannot open %s\n", options.port.c_str());
        return ExitPortFailure;
    }

    if (::pipe2(g_stopPipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("quorvel-log: pipe");
        return ExitWriteFailure;
    }
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    QSocketNotifier stopNotifier(g_stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated,
                     [&] { finish(writeFailed ? ExitWriteFailure : ExitSuccess); });
    QTimer durationTimer;
    if (options.durationSeconds) {
        durationTimer.setSingleShot(true);
        QObject::connect(&durationTimer, &QTimer::timeout, [&] { finish(ExitSuccess); });
        durationTimer.start(std::chrono::seconds(*options.durationSeconds));
    }
    // A write that fails ends the log with its message; the run ends with it.
    dialogs.SetOnMessage([&] {
        if (writeFailed)
            finish(ExitWriteFailure);
    });

    // Wake the board as the program does at start-up, then read the ROM ID for the log's header.
    chipOwner.RunCommand(
        [&] {
            link.SendCommandR();
            link.SendCommandR();
            romId = link.ReadIDRom();
        },
        ChipOwner::Polling::Untouched);
    if (romId.find_first_not_of(' ') == std::string::npos) {
        std::fprintf(stderr, "quorvel-log: no ROM ID from the board on %s\n", options.port.c_str());
        return ExitPortFailure;
    }
    if (!terminal)
        std::printf("ROM ID %s on %s\n", romId.c_str(), options.port.c_str());

    // The device that goes away is waited for as the window waits for it: the log goes on meanwhile,
    // its readings blank until the board answers again and the tick reads them anew.
    std::unique_ptr<LinkWatch> linkWatch;
    linkWatch = std::make_unique<LinkWatch>(
        LinkWatch::Services{
            .runtime = runtime, .comm = comm, .link = link, .chipOwner = chipOwner, .values = values},
        LinkWatch::Events{
            .stateChanged =
                [&] {
                    const LinkWatch::State state = linkWatch->CurrentState();
                    if (state == LinkWatch::State::Gone)
                        data.state.MarkAllNotRead();
                    if (const std::string text = LinkWatchText(state, linkWatch->Problem()); !text.empty())
                        dialogs.Say("quorvel-log: " + options.port + ": " + text);
                },
            .reconnected =
                [&](const std::string& romIdNow) {
                    dialogs.Say("quorvel-log: " + options.port + ": the board answers again, ROM ID " +
                                romIdNow + (romIdNow == romId ? "" : " (another chip)"));
                }});

    scan.checked = true;
    chipOwner.ResumePolling();
    dataLog->MnuLogClick();
    if (!dataLog->Logging())
        return ExitWriteFailure;
    QCoreApplication::exec();
    return writeFailed ? ExitWriteFailure : ExitSuccess;
}

} // namespace quorvel
