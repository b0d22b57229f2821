#include "logging/DataLog.h"

#include "logging/BackgroundLogFileWriter.h"
#include "logging/CsvLog.h"
#include "logging/LogFormat.h"
#include "logging/PosixLogFileWriter.h"
#include "platform/BlankText.h"
#include "platform/FileChoice.h"

#include <QLocale>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace quorvel {
namespace {

constexpr const char* MenuStart = "Start Data &Log";
constexpr const char* MenuClose = "&Close Data Log";
constexpr const char* LoggingCaptionSuffix = " [LOGGING]";

constexpr const char* DialogFilter = "Datalog Files (*.LOG)|*.LOG|All Files (*.*)|*.*";
constexpr const char* DialogExtension = "*.LOG";
constexpr const char* DialogInitialName = "*.LOG";
constexpr const char* DialogTitle = "Name Datalog File";

constexpr const char* CloseErrorText = "Error Closing Log File: ";
constexpr const char* CloseErrorTitle = "Quorvel Pro Error";
constexpr const char* OpenErrorText = "Error Opening Log File: ";
constexpr const char* OpenErrorTitle = "Quorvel Error";
constexpr const char* SampleErrorText = "Error Logging Data: ";
constexpr const char* SampleErrorTitle = "Quorvel System Error";
constexpr const char* IntervalErrorTitle = "Quorvel Error";

std::string IntervalErrorText(const std::string& logRate) {
    return "Cannot Start Data Log: the logging interval \"" + logRate +
           "\" is not a number of seconds from 1 to 65. Choose an interval in Options > Logging Options.";
}

// A folder of that name is no file to overwrite; opening it fails with its own message.
bool FileExists(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

} // namespace

std::unique_ptr<LogFileWriter> DefaultLogFileWriter() {
    return std::make_unique<BackgroundLogFileWriter>(std::make_unique<PosixLogFileWriter>(),
                                                     PostToApplicationThread);
}

struct DataLog::Impl {
    explicit Impl(LogServices s) : services(std::move(s)), tmrLogging(services.runtime.CreateTimer()) {
        if (!services.createWriter)
            services.createWriter = DefaultLogFileWriter;
        if (!services.now)
            services.now = [] { return QDateTime::currentDateTime(); };
        tmrLogging->SetInterval(2000);
        tmrLogging->SetOnTick([this] { LogData(); });
    }

    void Message(const std::string& text, const std::string& title) {
        services.dialogs.MessageBox(text, title, MessageButtons::Ok, MessageIcon::Exclamation);
    }
    void SetWindowCaption(const std::string& caption) {
        if (services.setWindowCaption)
            services.setWindowCaption(caption);
    }
    void SetMenuCaption(const std::string& caption) {
        if (services.setLogMenuCaption)
            services.setLogMenuCaption(caption);
    }
    void MnuLogClick() {
        services.chipOwner.RestartPollingIfScanning();
        if (writer)
            CloseLog();
        else
            StartLog();
    }

    // The path to log to, or nothing when the user cancelled.
    std::optional<std::string> AskForFile() {
        FileDialogRequest request;
        request.kind = FileDialogRequest::Kind::Open;
        request.title = DialogTitle;
        request.filter = DialogFilter;
        request.initialName = DialogInitialName;
        request.defaultExtension = DialogExtension;
        request.pathMustExist = true;
        // After No the dialog shows the name just chosen.
        return ChooseFileConfirmingOverwrite(
            services.dialogs, request,
            [](const std::string& name) { return !IsBlankText(name) && FileExists(name); }, true);
    }

    void StartLog() {
        // A log that can never tick would leave a file with a header and no samples while the
        // title bar claims it is logging; refuse before any file is touched.
        const std::optional<int> intervalMs = LogIntervalMilliseconds(services.values.LogRate);
        if (!intervalMs) {
            Message(IntervalErrorText(services.values.LogRate), IntervalErrorTitle);
            return;
        }
        const std::optional<std::string> path = AskForFile();
        if (!path)
            return;
        // The system would take blanks for a name; they are no name the user meant to give.
        if (IsBlankText(*path)) {
            Message(OpenErrorText + std::string(std::strerror(ENOENT)), OpenErrorTitle);
            return;
        }

        std::unique_ptr<LogFileWriter> file = services.createWriter();
        file->SetOnLateFailure([this](const Result& failure) { SampleFailed(failure); });
        Result result = file->Open(*path);
        if (result.Ok()) {
            const QDateTime now = services.now();
            const std::string romId = services.romIdText ? services.romIdText() : std::string();
            result = file->Write(LogHeaderText(now, romId, services.values.LogRegisterList, QLocale()));
            // The header is on the disk before the log counts as started, so that a file that
            // cannot be written is reported as one that cannot be opened.
            if (result.Ok())
                result = file->Finish();
            startTime = now;
        }
        if (!result.Ok()) {
            file->Close();
            Message(OpenErrorText + result.description, OpenErrorTitle);
            return;
        }

        std::unique_ptr<LogFileWriter> csvFile;
        if (services.values.WriteCsv) {
            const std::string csvPath = CsvPathBeside(*path);
            // The CSV keeps the columns it starts with: every row of a CSV has the same fields.
            csvColumns = services.values.LogRegisterList;
            csvFile = services.createWriter();
            csvFile->SetOnLateFailure([this](const Result& failure) { SampleFailed(failure); });
            result = csvFile->Open(csvPath);
            if (result.Ok())
                result = csvFile->Write(CsvHeaderRow(csvColumns));
            if (result.Ok())
                result = csvFile->Finish();
            if (!result.Ok()) {
                csvFile->Close();
                file->Close();
                Message(OpenErrorText + csvPath + ": " + result.description, OpenErrorTitle);
                return;
            }
        }

        writer = std::move(file);
        csvWriter = std::move(csvFile);
        SetWindowCaption(services.applicationTitle + LoggingCaptionSuffix);
        SetMenuCaption(MenuClose);
        sampleCount = 0;
        // The interval is taken now only: a LogRate chosen while the log runs applies to the next log.
        tmrLogging->SetInterval(*intervalMs);
        tmrLogging->SetEnabled(true);
    }

    // "&Close Data Log": the samples still on their way to the disk go first; one that fails is
    // reported as a failed sample.
    void CloseLog() {
        Result pending = writer->Finish();
        if (pending.Ok() && csvWriter)
            pending = csvWriter->Finish();
        if (!pending.Ok()) {
            SampleFailed(pending);
            return;
        }
        EndLog();
    }

    void EndLog() {
        tmrLogging->SetEnabled(false);
        SetWindowCaption(services.applicationTitle);
        Result result = writer->Close();
        if (csvWriter) {
            const Result csvResult = csvWriter->Close();
            if (result.Ok())
                result = csvResult;
        }
        // The descriptor is released even when closing reports an error, and every sample was
        // already synchronised, so the log ends either way instead of failing on each later tick.
        writer.reset();
        csvWriter.reset();
        sampleCount = 0;
        SetMenuCaption(MenuStart);
        if (!result.Ok())
            Message(CloseErrorText + result.description, CloseErrorTitle);
    }

    void LogData() {
        if (!writer)
            return;
        ++sampleCount;
        const QDateTime now = services.now();
        // Whole seconds as the time stamps show them, so stamp minus start stamp equals elapsed.
        const std::int64_t elapsedSeconds = now.toSecsSinceEpoch() - startTime.toSecsSinceEpoch();
        Result result = writer->Write(LogSampleLine(
            sampleCount, now, elapsedSeconds, services.values.LogRegisterList, services.state, QLocale()));
        if (result.Ok() && csvWriter)
            result =
                csvWriter->Write(CsvSampleRow(csvColumns, services.state, CsvSampleNow(now, elapsedSeconds)));
        if (!result.Ok())
            SampleFailed(result);
    }

    CsvSample CsvSampleNow(const QDateTime& now, std::int64_t elapsedSeconds) const {
        CsvSample sample;
        sample.at = now;
        sample.elapsedSeconds = elapsedSeconds;
        sample.correctedVoltage = services.correctedVoltage ? services.correctedVoltage() : 0.0f;
        sample.senseResistor = services.values.SenseResistor;
        sample.link = services.linkState ? services.linkState() : LinkState::Up;
        return sample;
    }

    // A sample did not reach the disk: reported at once by a writer that writes before it
    // returns, or as soon as the window's thread is free by one that writes in the background.
    void SampleFailed(const Result& result) {
        if (!writer)
            return;
        // The message box handles events; no further tick may write to the failed file meanwhile.
        tmrLogging->SetEnabled(false);
        Message(SampleErrorText + result.description, SampleErrorTitle);
        services.chipOwner.RestartPollingIfScanning();
        if (writer)
            EndLog();
    }

    void EndOfProgram() {
        tmrLogging->SetEnabled(false);
        if (writer)
            writer->Close();
        if (csvWriter)
            csvWriter->Close();
        writer.reset();
        csvWriter.reset();
        sampleCount = 0;
    }

    LogServices services;
    std::unique_ptr<Timer> tmrLogging;
    std::unique_ptr<LogFileWriter> writer;    // the open log; none while not logging
    std::unique_ptr<LogFileWriter> csvWriter; // the CSV beside it, when one is written
    std::string csvColumns;                   // the readings the CSV was started with
    std::int32_t sampleCount = 0;
    QDateTime startTime;
};

DataLog::DataLog(LogServices services) : m_impl(std::make_unique<Impl>(std::move(services))) {}
DataLog::~DataLog() {
    m_impl->EndOfProgram();
}
void DataLog::MnuLogClick() {
    m_impl->MnuLogClick();
}
bool DataLog::Logging() const {
    return m_impl->writer != nullptr;
}
void DataLog::EndOfProgram() {
    m_impl->EndOfProgram();
}
void DataLog::LogData() {
    m_impl->LogData();
}
std::int32_t DataLog::LogSampleCount() const {
    return m_impl->sampleCount;
}
Timer& DataLog::TmrLogging() {
    return *m_impl->tmrLogging;
}

} // namespace quorvel
