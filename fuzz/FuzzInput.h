#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel::fuzz {

// Takes a fuzzer's input from the front, so that the seed files stay readable: small numbers,
// texts with a length byte in front, and the rest as one block (usually a file's content).
// Reading past the end gives zeros and empty texts.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_next >= m_size; }

    std::uint8_t Byte() { return Empty() ? 0 : m_data[m_next++]; }

    // A number from 0 to limit - 1.
    int Below(int limit) { return Byte() % limit; }

    bool Flag() { return (Byte() & 1) != 0; }

    std::string Text() {
        const std::size_t length = Byte();
        return Take(length);
    }

    std::string Take(std::size_t length) {
        const std::size_t available = m_size - std::min(m_next, m_size);
        length = std::min(length, available);
        std::string text(reinterpret_cast<const char*>(m_data + m_next), length);
        m_next += length;
        return text;
    }

    std::string Rest() { return Take(m_size); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_next = 0;
};

} // namespace quorvel::fuzz
