// Provisional: the data log lands with its own change; this keeps the shell buildable.
#include "logging/DataLog.h"

namespace quorvel {

struct DataLog::Impl {
    explicit Impl(LogServices s) : services(std::move(s)) {}
    LogServices services;
};

DataLog::DataLog(LogServices services) : m_impl(std::make_unique<Impl>(std::move(services))) {}
DataLog::~DataLog() = default;
void DataLog::MnuLogClick() {}
bool DataLog::Logging() const { return false; }
void DataLog::EndOfProgram() {}
void ShowLogOptions(ProgramValues&, QWidget*) {}

} // namespace quorvel
