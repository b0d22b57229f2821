#pragma once

#include <cstdint>
#include <vector>

namespace quorvel {

// The bytes of the last receive notification, numbered from 1 in order of arrival.
// Before the first notification the list does not exist, which readers treat like an empty list.
class ReplyList {
public:
    bool Exists() const { return m_exists; }
    // The highest index: the number of bytes held.
    int UpperBound() const { return static_cast<int>(m_bytes.size()); }
    bool Empty() const { return m_bytes.empty(); }
    // Element i (1-based); 0 for an index the list does not hold.
    int Element(int index) const {
        return index >= 1 && index <= UpperBound() ? m_bytes[static_cast<std::size_t>(index - 1)] : 0;
    }
    void SetElement(int index, int value) {
        if (index >= 1 && index <= UpperBound())
            m_bytes[static_cast<std::size_t>(index - 1)] = value;
    }
    void Clear() {
        m_exists = true;
        m_bytes.clear();
    }
    void Fill(const std::vector<std::uint8_t>& bytes) {
        m_exists = true;
        m_bytes.assign(bytes.begin(), bytes.end());
        ++m_fills;
    }
    // How often the list was filled from the port: tells a list that came in during an exchange
    // from one left over from an earlier exchange.
    std::uint64_t Fills() const { return m_fills; }

private:
    bool m_exists = false;
    std::uint64_t m_fills = 0;
    std::vector<int> m_bytes;
};

} // namespace quorvel
