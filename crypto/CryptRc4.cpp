// RC4: the standard key schedule, and a key stream whose indices restart at zero in every call.
#include "crypto/CryptRc4.h"

#include <algorithm>
#include <bit>
#include <cstring>

TCryptRc4::TCryptRc4(TCryptComponent* Owner) : TCryptCipher(Owner) {
    // The base constructor's wipe cannot reach this class's Wipe; this one fills the permutations.
    Wipe();
}

TCryptRc4::~TCryptRc4() {
    if (Initialized()) Wipe();
}

bool TCryptRc4::RunSelfTest() {
    // RFC 6229, section 2: 40-bit key 0x0102030405, key stream at offset 0 begins b2 39 63 05 f0;
    // enciphering five zero bytes gives those five key stream bytes.
    static constexpr std::array<std::byte, 5> Key{std::byte{0x01}, std::byte{0x02}, std::byte{0x03},
                                                  std::byte{0x04}, std::byte{0x05}};
    static constexpr std::array<std::byte, 5> Message{};
    static constexpr std::array<std::byte, 5> Expected{std::byte{0xB2}, std::byte{0x39}, std::byte{0x63},
                                                       std::byte{0x05}, std::byte{0xF0}};
    TCryptRc4 Cipher(nullptr);
    Cipher.InitWithKey(Key, 40);
    std::array<std::byte, 5> Data{};
    Cipher.EncryptBuffer(Message, Data);
    const bool Encrypted = Data == Expected;
    Cipher.Rewind();
    Cipher.DecryptBuffer(Data, Data);
    const bool Decrypted = Data == Message;
    Cipher.Wipe();
    return Encrypted && Decrypted;
}

void TCryptRc4::InitWithKey(std::span<const std::byte> Key, std::uint32_t SizeBits,
                            std::span<const std::byte> Vector) {
    static_cast<void>(Vector);
    if (Initialized()) Wipe();
    // Refuse a key without a whole byte before the base marks the cipher keyed.
    if (SizeBits < 8) throw ECryptCipher("Invalid key size");
    TCryptCipher::InitWithKey(Key, SizeBits);
    const std::size_t KeyBytes = SizeBits / 8;
    std::array<std::uint8_t, 256> K;
    for (std::size_t I = 0; I < 256; ++I) {
        m_permutation[I] = static_cast<std::uint8_t>(I);
        K[I] = std::to_integer<std::uint8_t>(Key[I % KeyBytes]);
    }
    std::uint8_t J = 0;
    for (std::size_t I = 0; I < 256; ++I) {
        J = static_cast<std::uint8_t>(J + m_permutation[I] + K[I]);
        std::swap(m_permutation[I], m_permutation[J]);
    }
    m_keyedPermutation = m_permutation;
    SecureFill(K, std::byte{0xFF});
}

void TCryptRc4::Wipe() {
    SecureFill(m_keyedPermutation, std::byte{0xFF});
    SecureFill(m_permutation, std::byte{0xFF});
    TCryptCipher::Wipe();
}

void TCryptRc4::Rewind() {
    m_permutation = m_keyedPermutation;
}

void TCryptRc4::EncryptBuffer(std::span<const std::byte> Input, std::span<std::byte> Output) {
    Crypt(Input, Output);
}

void TCryptRc4::DecryptBuffer(std::span<const std::byte> Input, std::span<std::byte> Output) {
    Crypt(Input, Output);
}

void TCryptRc4::Crypt(std::span<const std::byte> Input, std::span<std::byte> Output) {
    CheckBuffers(Input, Output);
    if (Input.empty()) return;
    // The loop runs on a copy held in 32-bit words with 8-bit indices, producing eight key stream bytes
    // per 64-bit word: GCC compiles that form to the fewest instructions per byte.
    std::array<std::uint32_t, 256> S;
    std::copy(m_permutation.begin(), m_permutation.end(), S.begin());
    std::uint8_t I = 0, J = 0;
    const auto NextKeyByte = [&S, &I, &J] {
        ++I;
        const std::uint32_t T = S[I];
        J = static_cast<std::uint8_t>(J + T);
        const std::uint32_t U = S[J];
        S[J] = T;
        S[I] = U;
        return S[static_cast<std::uint8_t>(T + U)];
    };
    const std::byte* In = Input.data();
    std::byte* Out = Output.data();
    const auto CryptWord = [&NextKeyByte, In, Out](std::size_t At) {
        std::uint64_t Stream = 0;
        for (int B = 0; B < 8; ++B) {
            const int Shift = std::endian::native == std::endian::little ? 8 * B : 56 - 8 * B;
            Stream |= static_cast<std::uint64_t>(NextKeyByte()) << Shift;
        }
        std::uint64_t Word;
        std::memcpy(&Word, In + At, 8);
        Word ^= Stream;
        std::memcpy(Out + At, &Word, 8);
    };
    const std::size_t Size = Input.size();
    std::size_t K = 0;
    for (; K + 16 <= Size; K += 16) {
        CryptWord(K);
        CryptWord(K + 8);
    }
    for (; K < Size; ++K)
        Out[K] = In[K] ^ static_cast<std::byte>(NextKeyByte());
    std::copy(S.begin(), S.end(), m_permutation.begin());
    SecureFill(S, std::byte{0xFF});
}
