#include "RomId.h"

namespace quorvel::sim {

std::uint8_t Crc8(std::span<const std::uint8_t> bytes) {
    std::uint8_t crc = 0;
    for (std::uint8_t byte : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            const bool mix = ((crc ^ byte) & 0x01) != 0;
            crc >>= 1;
            if (mix)
                crc ^= 0x8C;
            byte >>= 1;
        }
    }
    return crc;
}

std::array<std::uint8_t, 8> DefaultRomId() {
    // 0xFB at 0x79: a gain trim of -5, i.e. -0.005 mV per count.
    std::array<std::uint8_t, 8> id{0x3D, 0xFB, 0x52, 0x17, 0x0C, 0x00, 0x00, 0x00};
    id[7] = Crc8(std::span(id).first(7));
    return id;
}

} // namespace quorvel::sim
