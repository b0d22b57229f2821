#pragma once

#include "link/ChipOwner.h"
#include "link/PollingControl.h"

#include <vector>

namespace quorvel::test {

// "Scan" without the register page, with the chip's owner whose timer it switches: ticking the box
// switches the timer, as its click handler does, and every change of the box is recorded. The timer
// has no tick of its own; a test that wants one gives the owner a polling tick.
class FakePolling final : public PollingControl {
public:
    FakePolling(Runtime& runtime, Dialogs& dialogs, const ProgramValues& values, bool scanTicked = true)
        : checked(scanTicked), owner(runtime, dialogs, values, *this) {
        owner.PollingTimer().SetEnabled(scanTicked);
    }
    bool ScanChecked() const override { return checked; }
    void SetScanChecked(bool value) override {
        checked = value;
        scanChanges.push_back(value);
        owner.PollingTimer().SetEnabled(value);
    }
    Timer& PollingTimer() override { return owner.PollingTimer(); }

    bool checked;
    std::vector<bool> scanChanges;
    ChipOwner owner;
};

} // namespace quorvel::test
