// Base64 with the standard alphabet and "=" fill (RFC 4648, no line breaks), used to carry cipher text
// inside editor text and the store file. The encoder is standard. The decoder is lenient and never
// fails: it reads whole groups of four characters only, a character outside the alphabet keeps the
// value its position had in the previous group (zero in the first), "=" reads as the marker 255, and a
// group with "=" in it does not end the data.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

/// Characters that encoding Size bytes gives: ((Size + 2) / 3) * 4.
constexpr std::size_t Base64EncodedSize(std::size_t Size) {
    return (Size + 2) / 3 * 4;
}

/// Room the decoder needs for Size characters: (Size / 4) * 3 bytes.
constexpr std::size_t Base64DecodedCapacity(std::size_t Size) {
    return Size / 4 * 3;
}

/// Encodes Input into the start of Output and returns Base64EncodedSize(Input.size()). A smaller Output
/// is a programming error (std::length_error). Allocates nothing.
std::size_t EncodeBase64Buffer(std::span<const std::byte> Input, std::span<char> Output);

/// Decodes the whole groups of four in Input into the start of Output and returns the number of bytes
/// written. Output must hold Base64DecodedCapacity(Input.size()) bytes (else std::length_error).
/// Allocates nothing.
std::size_t DecodeBase64Buffer(std::string_view Input, std::span<std::byte> Output);

/// The Base64 text of the bytes of Text.
std::string EncodeBase64Text(std::string_view Text);

/// The bytes that the Base64 text Text decodes to, as a string (any byte value, zero included).
std::string DecodeBase64Text(std::string_view Text);
