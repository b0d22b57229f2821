// Provisional: the register page lands with its own change; this keeps the shell buildable.
#include "monitor/RegisterMonitor.h"

namespace quorvel {

struct RegisterMonitor::Impl {
    explicit Impl(MonitorServices s) : services(std::move(s)), timer(services.runtime.CreateTimer()) {}
    MonitorServices services;
    std::unique_ptr<Timer> timer;
    MonitorState state;
    bool scan = false;
};

RegisterMonitor::RegisterMonitor(MonitorServices services, QWidget*, QWidget*, const Twips&)
    : m_impl(std::make_unique<Impl>(std::move(services))) {
    m_impl->timer->SetInterval(200);
}

RegisterMonitor::~RegisterMonitor() = default;

void RegisterMonitor::InitRegisterGrid() {}
void RegisterMonitor::ShowBlockers() {}
void RegisterMonitor::ApplyStartupLayout() {}
void RegisterMonitor::SetScanControlsVisible(bool) {}
bool RegisterMonitor::ScanChecked() const { return m_impl->scan; }
void RegisterMonitor::SetScanChecked(bool checked) {
    m_impl->scan = checked;
    m_impl->timer->SetEnabled(checked);
}
Timer& RegisterMonitor::Timer1() { return *m_impl->timer; }
const MonitorState& RegisterMonitor::State() const { return m_impl->state; }

} // namespace quorvel
