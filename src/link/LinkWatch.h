#pragma once

#include "link/ChipOwner.h"
#include "link/Communication.h"
#include "link/ProgramValues.h"
#include "link/RomId.h"
#include "link/SerialLink.h"
#include "platform/Runtime.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

// Brings the link back after the open serial device went away (adapter unplugged, board switched
// off). Polling stops at once; about once a second a cheap look checks whether the same device is
// there again (and where the platform can tell, its return is noticed at once); then it is opened, the board
// woken as at start-up and the ROM ID read, and polling resumes if "Scan" is ticked. Nothing is shown from
// here: the window hears of each change.
class LinkWatch {
public:
    enum class State {
        Up,         // open, or not being watched (the user's port choice decides)
        Gone,       // the device is not there
        CannotOpen, // it is there but does not open (Problem() says why)
        Silent,     // it is open but the board does not answer the wake-up or gives no valid ROM ID
    };
    struct Services {
        Runtime& runtime;
        SerialLink& comm;
        Communication& link;
        ChipOwner& chipOwner;
        ProgramValues& values;
    };
    struct Events {
        std::function<void()> stateChanged;
        // The board answers again; its ROM ID, read whole and with its CRC holding.
        std::function<void(const RomIdReading& romId)> reconnected;
    };

    static constexpr int CheckIntervalMilliseconds = 1000;

    LinkWatch(Services services, Events events);
    LinkWatch(const LinkWatch&) = delete;
    LinkWatch& operator=(const LinkWatch&) = delete;
    ~LinkWatch();

    State CurrentState() const { return m_state; }
    // Why the device that is back does not open (the serial layer's description).
    const std::string& Problem() const { return m_problem; }
    // The user switches ports: the device that went away is no longer waited for.
    void Forget();

private:
    void OnVanished();
    void Check();
    // The ROM ID once the board answers again with a valid one; nothing while it does not (yet).
    std::optional<RomIdReading> Reconnect();
    void SetState(State state);
    void StopWatching();

    Services m_s;
    Events m_events;
    std::unique_ptr<Timer> m_check;
    State m_state = State::Up;
    std::string m_problem;
};

} // namespace quorvel
