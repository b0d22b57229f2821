#pragma once

#include "platform/Runtime.h"

namespace quorvel {

// Whether the "Scan" box is ticked: reads of the register block are held back while it is not.
class ScanState {
public:
    virtual ~ScanState() = default;
    virtual bool ScanChecked() const = 0;
};

// The polling timer and the "Scan" box, for the commands that need the chip to themselves.
class PollingControl : public ScanState {
public:
    // Ticks or unticks "Scan" as a click would; its handler switches the polling timer with it.
    virtual void SetScanChecked(bool checked) = 0;
    virtual Timer& Timer1() = 0;

    void PausePolling() { Timer1().SetEnabled(false); }
    // The timer runs again only if "Scan" is ticked.
    void ResumePolling() { Timer1().SetEnabled(ScanChecked()); }
};

} // namespace quorvel
