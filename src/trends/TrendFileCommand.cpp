/*
 * Runs Open Trend File: asks for a path and reads it with ReadTrendFile. On success it fills a new
 * TrendStore with AddCounterSamples and hands it to the page with the file's name. On failure it
 * shows the error text in a message box and leaves the page as it was.
 */
#include "trends/TrendFileCommand.h"

#include "trends/TrendsPage.h"

#include <QFileInfo>
#include <memory>

namespace quorvel {

namespace {
constexpr const char* DialogTitle = "Open Trend File";
constexpr const char* DialogFilter = "Data Logs|*.LOG;*.log;*.csv;*.CSV|All Files (*.*)|*.*";
constexpr const char* ErrorText = "Error Opening Trend File: ";
constexpr const char* ErrorTitle = "Quorvel Error";
} // namespace

void OpenTrendFile(Dialogs& dialogs, TrendsPage& page, const TrendFileSettings& settings) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = DialogTitle;
    request.filter = DialogFilter;
    request.pathMustExist = true;
    const std::optional<std::string> path = dialogs.FileDialog(request);
    // No path returned: nothing happens.
    if (!path)
        return;
    std::vector<CounterSample> samples;
    const Result result = ReadTrendFile(*path, settings, samples);
    if (!result.Ok()) {
        dialogs.MessageBox(ErrorText + result.description, ErrorTitle, MessageButtons::Ok,
                           MessageIcon::Exclamation);
        return;
    }
    // A fresh store, so the file's readings never mix with what the page held; the page takes
    // ownership.
    auto store = std::make_unique<TrendStore>();
    AddCounterSamples(samples, settings.designCapacity, *store);
    page.ShowFile(std::move(store), QFileInfo(QString::fromStdString(*path)).fileName());
}

} // namespace quorvel
