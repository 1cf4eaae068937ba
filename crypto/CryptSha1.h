// SHA-1 (FIPS 180-1) as a hash component: the program turns passphrases into 160-bit cipher keys
// with it. Digests are standard for any input split into any AddData calls; the component also keeps
// its block buffer zero beyond the bytes waiting in it and zeroes its state after every digest.
#pragma once

#include "crypto/CryptCore.h"

#include <array>
#include <cstdint>

class TCryptSha1 final : public TCryptHash {
  public:
    explicit TCryptSha1(TCryptComponent* Owner);
    ~TCryptSha1() override;

    static int ClassId() { return 2; }
    static std::string ClassAlgorithm() { return "SHA1"; }
    static int ClassHashSize() { return 160; }
    /// Digests the two messages of FIPS 180-1 Appendix A and B and compares them with the published
    /// digests.
    static bool RunSelfTest();
    /// The class value of TCryptSha1, for TCryptCipher::InitWithPassphrase.
    static constexpr TCryptHashClass Class() noexcept { return TCryptHashClass::Of<TCryptSha1>(); }
    TCryptHashClass ClassType() const override { return Class(); }

    void BeginDigest() override;
    /// Writes the 20-byte digest to Digest and wipes; "Hash not initialized" unless started.
    void EndDigest(std::span<std::byte> Digest) override;
    /// Zeroes the bit count, the block and the chaining value.
    void Wipe() override;
    /// "Hash not initialized" unless started (also for no bytes).
    void AddData(std::span<const std::byte> Data) override;

    // Read-only views of the state, for inspection.
    std::uint32_t BitCountHigh() const { return m_bitCountHigh; }
    std::uint32_t BitCountLow() const { return m_bitCountLow; }
    std::uint32_t BlockFill() const { return m_blockFill; }
    const std::array<std::uint32_t, 5>& ChainValue() const { return m_chainValue; }
    const std::array<std::byte, 64>& Block() const { return m_block; }

  private:
    /// Compresses the full Block into ChainValue, then zeroes Block and the local schedule. Uses the
    /// processor's SHA instructions when it has them and they are allowed (CryptSha1UseHardware).
    void ProcessBlock();

    std::uint32_t m_bitCountHigh = 0;
    std::uint32_t m_bitCountLow = 0;
    std::uint32_t m_blockFill = 0;
    std::array<std::uint32_t, 5> m_chainValue{};
    std::array<std::byte, 64> m_block{};
};

/// Whether the processor has the x86 SHA instructions (with SSE4.1) that TCryptSha1 compresses blocks
/// with when it may; always false on other processors.
bool CryptSha1HardwareAvailable() noexcept;

/// Allows (the default) or forbids TCryptSha1 the SHA instructions, so that tests can run the portable
/// 80-step code on any processor. Both ways give the same digests and leave the same state; the setting
/// is shared by all instances and may be changed between any two calls.
void CryptSha1UseHardware(bool Use) noexcept;
