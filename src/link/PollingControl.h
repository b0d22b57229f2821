#pragma once

#include "platform/Runtime.h"

namespace quorvel {

// Whether the "Scan" box is ticked: reads of the register block are held back while it is not.
class ScanState {
public:
    virtual ~ScanState() = default;
    virtual bool ScanChecked() const = 0;
};

// The "Scan" box and the polling timer it switches. Pausing and resuming polling around a command
// is the chip owner's business; this is for what the user sees of it.
class PollingControl : public ScanState {
public:
    // Ticks or unticks "Scan" as a click would; its handler switches the polling timer with it.
    virtual void SetScanChecked(bool checked) = 0;
    virtual Timer& PollingTimer() = 0;
};

} // namespace quorvel
