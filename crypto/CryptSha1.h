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
    /// Compresses the full Block into ChainValue, then zeroes Block and the local schedule.
    void ProcessBlock();

    std::uint32_t m_bitCountHigh = 0;
    std::uint32_t m_bitCountLow = 0;
    std::uint32_t m_blockFill = 0;
    std::array<std::uint32_t, 5> m_chainValue{};
    std::array<std::byte, 64> m_block{};
};
