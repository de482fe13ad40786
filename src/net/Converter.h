#pragma once
// Byte order of the wire: GetBigEndian gives the value whose native store is big-endian.
#include <bit>
#include <cstdint>

namespace quillmoor {

struct Converter {
    static constexpr int32_t GetBigEndian(int32_t v) {
        if constexpr (std::endian::native == std::endian::little)
            return static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(v)));
        return v;
    }
    static constexpr uint16_t GetBigEndian(uint16_t v) {
        if constexpr (std::endian::native == std::endian::little) return __builtin_bswap16(v);
        return v;
    }
};

}  // namespace quillmoor
