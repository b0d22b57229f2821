#pragma once

#include <memory>

namespace quorvel {

// Holds the editors' chip-sequence flag for the lifetime of one handler. When another sequence
// is already running the guard is not acquired and the handler must leave the chip alone.
class ChipSequence {
public:
    explicit ChipSequence(const std::shared_ptr<bool>& running)
        : m_running(running), m_acquired(running && !*running) {
        if (m_acquired)
            *m_running = true;
    }
    ~ChipSequence() {
        if (m_acquired)
            *m_running = false;
    }
    ChipSequence(const ChipSequence&) = delete;
    ChipSequence& operator=(const ChipSequence&) = delete;

    bool Acquired() const { return m_acquired; }

private:
    std::shared_ptr<bool> m_running;
    bool m_acquired;
};

} // namespace quorvel
