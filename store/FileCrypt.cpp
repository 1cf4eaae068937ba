#include "store/FileCrypt.h"

#include "crypto/CryptRc4.h"
#include "crypto/CryptSha1.h"

#include <cstdint>
#include <cstdio>

namespace {

const char* const kIncorrectKey = "Incorrect key to decrypt data";

// One cipher per text, keyed afresh, so the key stream always starts from its beginning; wiped and
// released before returning, also when the work throws.
template <class TWork> std::string WithCipher(std::string_view Password, TWork Work) {
    TCryptRc4 Cipher(nullptr);
    Cipher.InitWithPassphrase(Password, TCryptSha1::Class());
    try {
        std::string Result = Work(Cipher);
        Cipher.Wipe();
        return Result;
    } catch (...) {
        Cipher.Wipe();
        throw;
    }
}

} // namespace

// The ELF hash of the System V ABI over the text's bytes.
std::string ElfHashHex(std::string_view Text) {
    if (Text.empty()) return {};
    std::uint32_t H = 0;
    for (unsigned char C : Text) {
        H = (H << 4) + C;
        std::uint32_t G = H & 0xF0000000u;
        if (G != 0) H ^= G >> 24;
        H &= ~G;
    }
    char Hex[9];
    std::snprintf(Hex, sizeof Hex, "%08X", static_cast<unsigned>(H));
    return Hex;
}

std::string EncryptFileText(std::string_view Text, std::string_view Password) {
    return WithCipher(Password, [&](TCryptRc4& Cipher) {
        return "enc" + ElfHashHex(Password) + Cipher.EncryptText(Text);
    });
}

std::string DecryptFileText(std::string_view Text, std::string_view Password) {
    std::string_view Check = Text.size() > 3 ? Text.substr(3, 8) : std::string_view{};
    if (Check != ElfHashHex(Password)) throw Exception(kIncorrectKey);
    std::string_view Body = Text.size() > 11 ? Text.substr(11) : std::string_view{};
    return WithCipher(Password, [&](TCryptRc4& Cipher) { return Cipher.DecryptText(Body); });
}
