#include "LoggingSession.h"

#include "link/ChipOwner.h"
#include "link/Communication.h"
#include "link/LinkWatch.h"
#include "link/SerialLink.h"
#include "monitor/PollingCycle.h"

namespace quorvel {
namespace {

constexpr const char* ApplicationTitle = "Quorvel Monitor";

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

// What the logger says when a whole polling cycle brings no good reply, and when replies come back.
std::string BoardSilenceText(bool silent) {
    return silent ? "the board does not answer; its readings are logged blank" : "the board replies again";
}

// "Scan" is ticked once the board has answered, and stays ticked.
class ScanBox final : public ScanState {
public:
    bool ScanChecked() const override { return m_checked; }
    void Tick() { m_checked = true; }

private:
    bool m_checked = false;
};

// The window's messages about a port that does not open speak of port numbers and the Options menu;
// quorvel-log was given a device and has no menu, so it says why in its own words instead.
class PortOpeningDialogs final : public Dialogs {
public:
    explicit PortOpeningDialogs(Dialogs& dialogs) : m_dialogs(dialogs) {}
    MessageResult MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                             MessageIcon icon) override {
        if (m_opening)
            return MessageResult::Ok;
        return m_dialogs.MessageBox(text, title, buttons, icon);
    }
    std::optional<std::string> FileDialog(const FileDialogRequest& request) override {
        return m_dialogs.FileDialog(request);
    }
    void Beep() override { m_dialogs.Beep(); }
    bool m_opening = false;

private:
    Dialogs& m_dialogs;
};

std::string WhyNotOpen(const Result& failure, const PortDevice& device) {
    switch (failure.number) {
    case SerialError::PortNotAvailable:
        return "no such device";
    case SerialError::PortInUse:
        // The port names the holder when it can find it.
        return failure.description.find(" in use by ") != std::string::npos ||
                       failure.description.find(" locked by ") != std::string::npos
                   ? failure.description
                   : "another program has it open";
    case SerialError::PermissionDenied:
        return "permission denied" + (device.group.empty()
                                          ? std::string()
                                          : " (the device belongs to the group " + device.group + ")");
    default:
        return failure.description.empty() ? "error " + std::to_string(failure.number) : failure.description;
    }
}

ProgramValues ValuesFor(const LoggerOptions& options) {
    ProgramValues values;
    values.LogRate = std::to_string(options.intervalSeconds);
    values.LogRegisterList = options.logRegisterList;
    values.WriteCsv = !options.csvPath.empty();
    return values;
}

} // namespace

struct LoggingSession::Impl {
    Impl(const LoggerOptions& o, Platform p)
        : options(o), platform(std::move(p)), values(ValuesFor(o)), portDialogs(platform.dialogs),
          comm(platform.port, platform.runtime, portDialogs, ApplicationTitle),
          link(comm, platform.runtime, values, scan),
          chipOwner(platform.runtime, platform.dialogs, values, scan),
          cycle({.runtime = platform.runtime,
                 .link = link,
                 .values = values,
                 .setStatusText = {},
                 .scanChecked = [this] { return scan.ScanChecked(); },
                 .pollingHeld = [this] { return chipOwner.PollingHeld(); },
                 .silenceChanged = [this](bool silent) { Say(BoardSilenceText(silent)); }},
                data, noView),
          dataLog(LogServices{.runtime = platform.runtime,
                              .dialogs = platform.dialogs,
                              .values = values,
                              .state = data.state,
                              .chipOwner = chipOwner,
                              .applicationTitle = ApplicationTitle,
                              .romIdText = [this] { return romId; },
                              .setWindowCaption = {},
                              .setLogMenuCaption = {},
                              .correctedVoltage = [this] { return data.derived.CorrectedVoltage; },
                              .linkState = [this] { return cycle.CurrentLinkState(); },
                              .now = platform.now,
                              .createWriter = platform.createWriter}) {
        chipOwner.SetPollingTick([this] { cycle.Tick(); });
    }
    ~Impl() { chipOwner.SetPollingTick(nullptr); }

    void Say(const std::string& text) const {
        if (platform.say)
            platform.say("quorvel-log: " + options.port + ": " + text);
    }
    void WatchTheLink();

    const LoggerOptions options;
    Platform platform;
    ProgramValues values;
    ScanBox scan;
    PortOpeningDialogs portDialogs;
    SerialLink comm;
    Communication link;
    ChipOwner chipOwner;
    MonitorData data;
    PollingView noView;
    PollingCycle cycle;
    std::string romId; // valid: the session does not start without one
    DataLog dataLog;
    std::unique_ptr<LinkWatch> linkWatch;
};

void LoggingSession::Impl::WatchTheLink() {
    // The device that goes away is waited for as the window waits for it: the log goes on meanwhile,
    // its readings blank until the board answers again and the tick reads them anew.
    linkWatch = std::make_unique<LinkWatch>(
        LinkWatch::Services{.runtime = platform.runtime,
                            .comm = comm,
                            .link = link,
                            .chipOwner = chipOwner,
                            .values = values},
        LinkWatch::Events{
            .stateChanged =
                [this] {
                    const LinkWatch::State state = linkWatch->CurrentState();
                    if (state == LinkWatch::State::Gone)
                        cycle.MarkEveryReadingNotRead();
                    if (const std::string text = LinkWatchText(state, linkWatch->Problem()); !text.empty())
                        Say(text);
                },
            .reconnected =
                [this](const RomIdReading& romIdNow) {
                    // Both IDs are valid ones: a byte lost in either cannot make another chip.
                    const bool another = romIdNow.Text() != romId;
                    romId = romIdNow.Text();
                    Say("the board answers again, ROM ID " + romId + (another ? " (another chip)" : ""));
                }});
}

LoggingSession::LoggingSession(const LoggerOptions& options, Platform platform)
    : m_impl(std::make_unique<Impl>(options, std::move(platform))) {}

LoggingSession::~LoggingSession() = default;

LoggerExit LoggingSession::Start(std::string& error) {
    Impl& s = *m_impl;
    std::int16_t portNumber = s.values.CommPortNumber;
    s.portDialogs.m_opening = true;
    const std::int32_t opened = s.comm.ValidateCommPort(portNumber);
    s.portDialogs.m_opening = false;
    if (opened != 0) {
        error = "cannot open " + s.options.port + ": " +
                WhyNotOpen(s.comm.LastFailure(), s.platform.port.Device(portNumber));
        return ExitPortFailure;
    }
    // Woken as the program does at start-up; the ROM ID goes into the log's header, and a log
    // without it would name no chip: no board answers, or not one that gives a valid ID.
    RomIdReading romId;
    s.chipOwner.RunCommand(
        [&s, &romId] {
            s.link.SendCommandR();
            s.link.SendCommandR();
            romId = s.link.ReadIDRom();
        },
        ChipOwner::Polling::Untouched);
    if (!romId.Valid()) {
        error = "no valid ROM ID from the board on " + s.options.port + " in " +
                std::to_string(Communication::RomIdAttempts) + " reads: " + romId.Fault() + " (last read " +
                romId.Text().substr(0, romId.Text().size() - 1) + ")";
        return ExitPortFailure;
    }
    s.romId = romId.Text();
    s.WatchTheLink();
    s.scan.Tick();
    s.chipOwner.ResumePolling();
    s.dataLog.MnuLogClick();
    if (!s.dataLog.Logging()) {
        error = "the log " + s.options.logPath + " did not start";
        return ExitWriteFailure;
    }
    return ExitSuccess;
}

DataLog& LoggingSession::Log() {
    return m_impl->dataLog;
}
const std::string& LoggingSession::RomId() const {
    return m_impl->romId;
}
LinkState LoggingSession::CurrentLinkState() const {
    return m_impl->cycle.CurrentLinkState();
}
std::int32_t LoggingSession::CycleCount() const {
    return m_impl->cycle.CycleCount();
}
int LoggingSession::PollStep() const {
    return m_impl->cycle.PollStep();
}
bool LoggingSession::TickRunning() const {
    return m_impl->chipOwner.TickRunning();
}

} // namespace quorvel
