// RC4 as a cipher component: the program's only cipher, keyed in practice through
//     Cipher.InitWithPassphrase(Passphrase, TCryptSha1::Class());
// (TCryptSha1::Class() from "crypto/CryptSha1.h" is the SHA-1 class value), which keys it with all 20
// bytes of the SHA-1 digest of the passphrase's bytes.
//
// Key schedule and key stream are standard RC4, but every EncryptBuffer or DecryptBuffer call starts
// its two indices at zero again while the permutation carries over from the call before. The first
// call after keying (or after Rewind) is therefore plain RC4; ten bytes in one call and the same ten
// in two calls of five differ in general. A 4-bit key leaves no whole key byte and is refused with
// "Invalid key size".
//
// Use for one text (no owner, so the caller frees it):
//     TCryptRc4 Cipher(nullptr);
//     Cipher.InitWithPassphrase(Password, TCryptSha1::Class());
//     std::string Base64 = Cipher.EncryptText(Plain);    // or: Plain = Cipher.DecryptText(Base64);
//     Cipher.Wipe();
#pragma once

#include "crypto/CryptCore.h"

#include <array>
#include <cstdint>

class TCryptRc4 final : public TCryptCipher {
  public:
    /// A cipher that is not keyed, both permutations filled with 0xFF.
    explicit TCryptRc4(TCryptComponent* Owner);
    ~TCryptRc4() override;

    static int ClassId() { return 19; }
    static std::string ClassAlgorithm() { return "RC4"; }
    static int ClassMaxKeySize() { return 2048; }
    /// Checks a published 40-bit known answer, enciphering and, after Rewind, deciphering.
    static bool RunSelfTest();
    static constexpr TCryptCipherClass Class() noexcept { return TCryptCipherClass::Of<TCryptRc4>(); }
    TCryptCipherClass ClassType() const override { return Class(); }

    /// Runs the RC4 key schedule over the first SizeBits / 8 bytes of Key (4 bits more are ignored).
    void InitWithKey(std::span<const std::byte> Key, std::uint32_t SizeBits,
                     std::span<const std::byte> Vector = {}) override;
    /// Fills both permutations with 0xFF and clears Initialized.
    void Wipe() override;
    /// Restores the permutation to its state right after keying.
    void Rewind() override;
    void EncryptBuffer(std::span<const std::byte> Input, std::span<std::byte> Output) override;
    void DecryptBuffer(std::span<const std::byte> Input, std::span<std::byte> Output) override;

    // Read-only views of the state, for inspection.
    const std::array<std::uint8_t, 256>& Permutation() const { return m_permutation; }
    const std::array<std::uint8_t, 256>& KeyedPermutation() const { return m_keyedPermutation; }

  private:
    /// The one RC4 pass behind both directions.
    void Crypt(std::span<const std::byte> Input, std::span<std::byte> Output);

    std::array<std::uint8_t, 256> m_permutation;
    std::array<std::uint8_t, 256> m_keyedPermutation;
};
