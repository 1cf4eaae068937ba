// 32-bit fields of the little-endian records the registry keeps, copied in and out of byte buffers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Platform {

inline std::uint32_t ToLittleEndian(std::uint32_t Value) {
    if constexpr (std::endian::native == std::endian::big) {
        Value = (Value >> 24) | (Value >> 8 & 0xFF00) | (Value << 8 & 0xFF0000) | (Value << 24);
    }
    return Value;
}

inline void StoreLE32(std::byte* At, std::uint32_t Value) {
    Value = ToLittleEndian(Value);
    std::memcpy(At, &Value, sizeof Value);
}

inline std::uint32_t LoadLE32(const std::byte* At) {
    std::uint32_t Value;
    std::memcpy(&Value, At, sizeof Value);
    return ToLittleEndian(Value);
}

inline void StoreLE32(std::byte* At, std::int32_t Value) {
    StoreLE32(At, static_cast<std::uint32_t>(Value));
}

inline std::int32_t LoadSignedLE32(const std::byte* At) {
    return static_cast<std::int32_t>(LoadLE32(At));
}

} // namespace Platform
