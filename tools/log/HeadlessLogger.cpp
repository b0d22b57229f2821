#include "HeadlessLogger.h"

#include "LoggingSession.h"
#include "RunDuration.h"
#include "logging/CsvLog.h"
#include "logging/DataLog.h"
#include "platform/QtRuntime.h"
#include "platform/QtSerialPort.h"
#include "platform/StopSignals.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace quorvel {
namespace {

// Nobody answers a dialog here: messages go to the standard error, the log file is the one the
// command line named, and a file already there is replaced as the user asked.
class HeadlessDialogs final : public Dialogs {
public:
    explicit HeadlessDialogs(const LoggerOptions& options)
        : m_logPath(options.logPath), m_csvPath(options.csvPath) {}
    MessageResult MessageBox(const std::string& text, const std::string&, MessageButtons buttons,
                             MessageIcon) override {
        if (buttons == MessageButtons::YesNoCancel)
            return MessageResult::Yes;
        std::fprintf(stderr, "%squorvel-log: %s\n", m_onStatusLine ? "\n" : "", Routed(text).c_str());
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
    // The data log speaks of the CSV beside the log; the user named another file (see RoutedWriter).
    std::string Routed(std::string text) const {
        const std::string beside = CsvPathBeside(m_logPath);
        if (m_csvPath.empty() || beside == m_csvPath)
            return text;
        for (std::size_t at = text.find(beside); at != std::string::npos;
             at = text.find(beside, at + m_csvPath.size()))
            text.replace(at, beside.size(), m_csvPath);
        return text;
    }
    std::string m_logPath;
    std::string m_csvPath;
    std::function<void()> m_onMessage;
};

// The data log's writer, which sends the CSV to the file the command line named and remembers
// which file, if any, failed: the data log's own message says why but not which file.
class RoutedWriter final : public LogFileWriter {
public:
    RoutedWriter(const LoggerOptions& options, std::string& failedFile,
                 std::function<void(std::string_view)> onSample)
        : m_options(options), m_failedFile(failedFile), m_onSample(std::move(onSample)) {}
    Result Open(const std::string& path) override {
        m_isLog = path == m_options.logPath;
        const std::string target =
            !m_options.csvPath.empty() && path == CsvPathBeside(m_options.logPath) ? m_options.csvPath : path;
        m_target = target;
        return Note(m_file.Open(target));
    }
    Result Write(std::string_view bytes) override {
        Result result = Note(m_file.Write(bytes));
        if (result.Ok() && m_isLog && m_lines++ > 0 && m_onSample)
            m_onSample(bytes);
        return result;
    }
    Result Close() override { return Note(m_file.Close()); }

private:
    Result Note(Result result) {
        if (!result.Ok() && m_failedFile.empty())
            m_failedFile = m_target;
        return result;
    }
    const LoggerOptions& m_options;
    std::string& m_failedFile;
    std::function<void(std::string_view)> m_onSample;
    PosixLogFileWriter m_file;
    std::string m_target;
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

constexpr std::chrono::milliseconds LastSampleGrace(500);

} // namespace

int RunHeadlessLogger(const LoggerOptions& options) {
    QtRuntime runtime;
    HeadlessDialogs dialogs(options);
    QtSerialPort port([&options](int) { return options.port; });

    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    std::string failedFile; // empty while every write succeeds
    std::unique_ptr<LoggingSession> session;
    auto showSample = [&](std::string_view line) {
        const std::string text = "samples " + std::to_string(session->Log().LogSampleCount()) + " | link " +
                                 std::string(LinkStateText(session->CurrentLinkState())) + " | " +
                                 Condensed(line);
        if (terminal) {
            std::printf("\r%s\x1b[K", text.c_str());
            dialogs.m_onStatusLine = true;
        } else {
            std::printf("%s\n", text.c_str());
        }
        std::fflush(stdout);
    };
    session = std::make_unique<LoggingSession>(
        options,
        LoggingSession::Platform{
            .runtime = runtime,
            .port = port,
            .dialogs = dialogs,
            .now = {},
            .createWriter = [&] { return std::make_unique<RoutedWriter>(options, failedFile, showSample); },
            .say = [&dialogs](const std::string& text) { dialogs.Say(text); }});

    // Every sample line was written and synchronised when its write returned, so ending here keeps
    // each whole line; like the window, the process ends at once, even from inside a wait. The port
    // is closed first: its lock file would otherwise outlive the process.
    auto finish = [&](int status) {
        session->Log().EndOfProgram();
        if (port.PortOpen())
            port.SetPortOpen(false);
        if (terminal && dialogs.m_onStatusLine)
            std::printf("\n");
        std::fflush(nullptr);
        std::_Exit(status);
    };

    const StopSignals stopSignals([&] { finish(failedFile.empty() ? ExitSuccess : ExitWriteFailure); });
    if (!stopSignals.Ok()) {
        std::perror("quorvel-log: pipe");
        return ExitWriteFailure;
    }
    // A write that fails ends the log with its message; the run ends with it.
    dialogs.SetOnMessage([&] {
        if (!failedFile.empty()) {
            std::fprintf(stderr, "quorvel-log: stopped: %s failed\n", failedFile.c_str());
            finish(ExitWriteFailure);
        }
    });

    std::string error;
    if (const LoggerExit started = session->Start(error); started != ExitSuccess) {
        std::fprintf(stderr, "quorvel-log: %s\n", error.c_str());
        return started;
    }
    // The duration counts from the log's start, and the sample due at its very end is written before
    // the run ends: a duration of one interval holds one sample, not a race between two timers.
    std::optional<RunDuration> duration;
    if (options.durationSeconds)
        duration.emplace(std::chrono::seconds(*options.durationSeconds) + LastSampleGrace,
                         [&] { finish(ExitSuccess); });
    if (!terminal)
        dialogs.Say("ROM ID " + session->RomId() + " on " + options.port);
    QCoreApplication::exec();
    return failedFile.empty() ? ExitSuccess : ExitWriteFailure;
}

} // namespace quorvel
