// Small helpers shared by the crypto tests: byte views of text, hexadecimal, and checking that a call
// fails with a given exception class and message.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

inline std::span<const std::byte> AsBytes(std::string_view Text) {
    return std::as_bytes(std::span(Text));
}

inline std::string Hex(std::span<const std::byte> Bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string Result;
    for (const std::byte B : Bytes) {
        Result += Digits[std::to_integer<unsigned>(B) >> 4];
        Result += Digits[std::to_integer<unsigned>(B) & 15];
    }
    return Result;
}

inline std::string Hex(std::string_view Text) {
    return Hex(AsBytes(Text));
}

inline std::vector<std::byte> FromHex(std::string_view Digits) {
    std::vector<std::byte> Result;
    for (std::size_t K = 0; K + 1 < Digits.size(); K += 2)
        Result.push_back(static_cast<std::byte>(std::stoi(std::string(Digits.substr(K, 2)), nullptr, 16)));
    return Result;
}

/// Expects Call to throw exactly TException (not a subclass or sibling) with Message.
template <class TException, class TCall> void ExpectFailure(TCall&& Call, std::string_view Message) {
    try {
        Call();
        ADD_FAILURE() << "no exception, expected \"" << Message << "\"";
    } catch (const TException& Error) {
        EXPECT_EQ(typeid(Error), typeid(TException));
        EXPECT_EQ(Error.what(), Message);
    }
}
