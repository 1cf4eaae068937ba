// The shared parts of the hash and cipher frame: ownership, state checks, passphrase keying and the
// Base64 text layer of the ciphers.
#include "crypto/CryptCore.h"

#include "crypto/CryptBase64.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

void* FillBytes(void* Destination, int Value, std::size_t Count) {
    return std::memset(Destination, Value, Count);
}

// Called through a volatile pointer, the fill is opaque to the optimiser: it cannot prove the call is a
// plain memset on memory about to die and so cannot drop it.
void* (*const volatile SecureFillBytes)(void*, int, std::size_t) = FillBytes;

std::span<const std::byte> BytesOf(std::string_view Text) {
    return std::as_bytes(std::span(Text));
}

} // namespace

void SecureFill(std::span<std::byte> Bytes, std::byte Value) noexcept {
    if (!Bytes.empty()) SecureFillBytes(Bytes.data(), std::to_integer<int>(Value), Bytes.size());
}

void CryptDetail::CheckOutputSize(std::size_t Available, std::size_t Needed) {
    if (Available < Needed) throw std::length_error("output area too small");
}

TCryptComponent::TCryptComponent(TCryptComponent* Owner) : m_owner(Owner) {
    if (m_owner != nullptr) m_owner->m_components.push_back(this);
}

TCryptComponent::~TCryptComponent() {
    // Each owned component leaves this list in its own destructor.
    while (!m_components.empty())
        delete m_components.back();
    if (m_owner != nullptr) std::erase(m_owner->m_components, this);
}

TCryptHash::TCryptHash(TCryptComponent* Owner) : TCryptComponent(Owner) {}

TCryptHash::~TCryptHash() {
    if (m_initialized) TCryptHash::Wipe();
}

void TCryptHash::AddText(std::string_view Text) {
    AddData(BytesOf(Text));
}

TCryptCipher::TCryptCipher(TCryptComponent* Owner) : TCryptComponent(Owner) {
    TCryptCipher::Wipe();
}

TCryptCipher::~TCryptCipher() {
    if (m_initialized) TCryptCipher::Wipe();
}

void TCryptCipher::InitWithKey(std::span<const std::byte> Key, std::uint32_t SizeBits,
                               std::span<const std::byte> Vector) {
    static_cast<void>(Vector);
    if (m_initialized) Wipe();
    const auto MaxBits = static_cast<std::uint32_t>(MaxKeySize());
    if (SizeBits == 0 || SizeBits % 4 != 0 || SizeBits > MaxBits || Key.size() * 8 < SizeBits)
        throw ECryptCipher("Invalid key size");
    m_initialized = true;
}

void TCryptCipher::Wipe() {
    m_initialized = false;
}

void TCryptCipher::EncryptBuffer(std::span<const std::byte> Input, std::span<std::byte> Output) {
    static_cast<void>(Input);
    static_cast<void>(Output);
}

void TCryptCipher::DecryptBuffer(std::span<const std::byte> Input, std::span<std::byte> Output) {
    static_cast<void>(Input);
    static_cast<void>(Output);
}

std::string TCryptCipher::EncryptText(std::string_view Text) {
    std::string Result(Text.size(), '\0');
    EncryptBuffer(BytesOf(Text), std::as_writable_bytes(std::span(Result)));
    return EncodeBase64Text(Result);
}

std::string TCryptCipher::DecryptText(std::string_view Text) {
    std::string Result = DecodeBase64Text(Text);
    const auto Bytes = std::as_writable_bytes(std::span(Result));
    DecryptBuffer(Bytes, Bytes);
    return Result;
}

void TCryptCipher::InitWithPassphrase(std::string_view Passphrase, TCryptHashClass HashClass) {
    if (m_initialized) Wipe();
    std::vector<std::byte> Digest;
    try {
        const int HashSize = HashClass.ClassHashSize();
        Digest.resize(static_cast<std::size_t>(std::max(HashSize / 8, 0)));
        {
            const auto Hash = HashClass.Create(this);
            Hash->BeginDigest();
            Hash->AddText(Passphrase);
            Hash->EndDigest(Digest);
        }
        const int KeySize = MaxKeySize() < HashSize ? MaxKeySize() : HashSize;
        InitWithKey(Digest, static_cast<std::uint32_t>(KeySize));
        SecureFill(Digest, std::byte{0xFF});
    } catch (...) {
        // Whatever went wrong, the caller sees one message; the digest is overwritten on this path too.
        SecureFill(Digest, std::byte{0xFF});
        throw ECryptCipher("Unable to allocate sufficient memory for hash digest");
    }
}

void TCryptCipher::CheckBuffers(std::span<const std::byte> Input, std::span<std::byte> Output) const {
    if (!m_initialized) throw ECryptCipher("Cipher not initialized");
    CryptDetail::CheckOutputSize(Output.size(), Input.size());
}
