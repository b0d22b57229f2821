#pragma once

#include "link/ChipOwner.h"
#include "link/Communication.h"
#include "link/RomId.h"

#include <string>

class QLabel;

namespace quorvel {

// lblRomId and the ROM ID it shows. Only a valid ID is shown as the chip's; one that was not read
// whole or fails its CRC is shown as unread, with the reason in the tooltip, and read again once a
// polling cycle, at the end of a tick, until it is valid.
class RomIdLabel {
public:
    // The caption while no valid ID is known: eight pairs, as wide as an ID, that no ID can be.
    static constexpr const char* UnreadText = "-- -- -- -- -- -- -- -- ";
    // One polling cycle: steps 2 to 18.
    static constexpr int TicksBetweenReads = 17;

    RomIdLabel(QLabel* label, Communication& link, ChipOwner& chipOwner);
    RomIdLabel(const RomIdLabel&) = delete;
    RomIdLabel& operator=(const RomIdLabel&) = delete;
    ~RomIdLabel();

    void Show(const RomIdReading& reading);
    bool Valid() const { return m_reading.Valid(); }
    // The ID as eight hex bytes each followed by a blank; empty while no valid ID is known.
    std::string ValidText() const;

private:
    void AfterTick();

    QLabel* m_label;
    Communication& m_link;
    ChipOwner& m_chipOwner;
    RomIdReading m_reading;
    int m_ticksSinceRead = 0;
};

} // namespace quorvel
