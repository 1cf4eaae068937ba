// The lenient Base64 decoding rules written out as plainly as possible, one character at a time: the
// oracle that the fast decoder is compared with by the tests and the fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline std::string ModelDecodeBase64(std::string_view Text) {
    std::uint8_t Slot[4] = {0, 0, 0, 0};
    std::string Result;
    for (std::size_t G = 0; G + 4 <= Text.size(); G += 4) {
        for (int J = 0; J < 4; ++J) {
            const auto C = static_cast<unsigned char>(Text[G + J]);
            if (C >= 'A' && C <= 'Z')
                Slot[J] = static_cast<std::uint8_t>(C - 'A');
            else if (C >= 'a' && C <= 'z')
                Slot[J] = static_cast<std::uint8_t>(C - 'a' + 26);
            else if (C >= '0' && C <= '9')
                Slot[J] = static_cast<std::uint8_t>(C - '0' + 52);
            else if (C == '+')
                Slot[J] = 62;
            else if (C == '/')
                Slot[J] = 63;
            else if (C == '=')
                Slot[J] = 255;
        }
        Result += static_cast<char>((Slot[0] << 2 | Slot[1] >> 4) & 255);
        if (Slot[2] != 255) {
            Result += static_cast<char>((Slot[1] << 4 | Slot[2] >> 2) & 255);
            if (Slot[3] != 255) Result += static_cast<char>((Slot[2] << 6 | Slot[3]) & 255);
        }
    }
    return Result;
}
