#include "app/RomIdLabel.h"

#include <QLabel>

namespace quorvel {

namespace {

std::string WhyUnread(const RomIdReading& reading) {
    std::string bytes = reading.Text();
    bytes.pop_back();
    return "ROM ID not read: " + reading.Fault() + " (the last read gave " + bytes +
           "). It is read again once a polling cycle while polling runs.";
}

} // namespace

RomIdLabel::RomIdLabel(QLabel* label, Communication& link, ChipOwner& chipOwner)
    : m_label(label), m_link(link), m_chipOwner(chipOwner) {
    m_chipOwner.SetAfterTick([this] { AfterTick(); });
}

RomIdLabel::~RomIdLabel() {
    m_chipOwner.SetAfterTick(nullptr);
}

void RomIdLabel::Show(const RomIdReading& reading) {
    m_reading = reading;
    m_ticksSinceRead = 0;
    const bool valid = reading.Valid();
    m_label->setText(QString::fromLatin1(valid ? reading.Text().c_str() : UnreadText));
    m_label->setToolTip(valid ? QString() : QString::fromStdString(WhyUnread(reading)));
}

std::string RomIdLabel::ValidText() const {
    return m_reading.Valid() ? m_reading.Text() : std::string();
}

void RomIdLabel::AfterTick() {
    if (m_reading.Valid() || ++m_ticksSinceRead < TicksBetweenReads)
        return;
    // Not when polling stopped during the tick (a menu, Scan off, the device gone), and a command
    // waiting for the tick to end is not held up by it.
    if (m_chipOwner.CurrentPollingState() != ChipOwner::PollingState::Running || m_chipOwner.CommandActive())
        return;
    Show(m_link.ReadIDRom(1));
}

} // namespace quorvel
