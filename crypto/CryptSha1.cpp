// SHA-1 per FIPS 180-1. Input goes through Block in runs of up to 64 bytes; ProcessBlock compresses a
// full block with the 80 steps written out one after another, each step from 16 on expanding its
// schedule word right before using it, and zeroes the block and the schedule afterwards, so the zero
// padding of the last block is already in place. SHA-1 only ever hashes a passphrase here, so this
// plain form is all the speed it needs.
#include "crypto/CryptSha1.h"

#include <cstring>

namespace {

// N must stay between 1 and 31: at 0 the right shift would be by 32, which is undefined for a
// 32-bit word. The calls here pass 1, 5 and 30.
std::uint32_t Rotl(std::uint32_t X, int N) {
    return X << N | X >> (32 - N);
}

// Assembles the word by shifts, so neither the host's byte order nor the alignment of P matters.
// Bytes 61 62 63 80 (hex) give 0x61626380.
std::uint32_t LoadBigEndian32(const std::byte* P) {
    return std::to_integer<std::uint32_t>(P[0]) << 24 | std::to_integer<std::uint32_t>(P[1]) << 16 |
           std::to_integer<std::uint32_t>(P[2]) << 8 | std::to_integer<std::uint32_t>(P[3]);
}

void StoreBigEndian32(std::byte* P, std::uint32_t X) {
    P[0] = static_cast<std::byte>(X >> 24);
    P[1] = static_cast<std::byte>(X >> 16 & 0xFF);
    P[2] = static_cast<std::byte>(X >> 8 & 0xFF);
    P[3] = static_cast<std::byte>(X & 0xFF);
}

// Schedule word T (16 to 79) from the four earlier words, stored for the steps after it.
inline std::uint32_t Expand(std::array<std::uint32_t, 80>& W, std::size_t T) {
    // T must be at least 16 and the calls must run in ascending order, since W[T - 3] may itself
    // be an expanded word: W[19] needs W[16].
    return W[T] = Rotl(W[T - 3] ^ W[T - 8] ^ W[T - 14] ^ W[T - 16], 1);
}

// The four kinds of step of FIPS 180-1, 20 steps each: E receives the new word and B is rotated; the
// caller renames the five working words from one step to the next instead of moving them.
inline void Round1(std::uint32_t A, std::uint32_t& B, std::uint32_t C, std::uint32_t D, std::uint32_t& E,
                   std::uint32_t W) {
    // The bitwise term picks C where B has a 1 and D where it has a 0: with B = 1 it is D ^ C ^ D
    // = C. It reads B before the rotation below, so the two statements cannot be swapped.
    E += Rotl(A, 5) + (D ^ (B & (C ^ D))) + 0x5A827999u + W;
    B = Rotl(B, 30);
}

inline void Round2(std::uint32_t A, std::uint32_t& B, std::uint32_t C, std::uint32_t D, std::uint32_t& E,
                   std::uint32_t W) {
    // Here the term is the parity of the three words, 1 where an odd number of them have a 1.
    E += Rotl(A, 5) + (B ^ C ^ D) + 0x6ED9EBA1u + W;
    B = Rotl(B, 30);
}

inline void Round3(std::uint32_t A, std::uint32_t& B, std::uint32_t C, std::uint32_t D, std::uint32_t& E,
                   std::uint32_t W) {
    // The term is the majority of B, C and D. Its two halves never share a set bit, so the plus
    // cannot carry and acts as an OR: B = 1, C = 0, D = 1 gives 0 + 1 = 1.
    E += Rotl(A, 5) + ((B & C) + (D & (B ^ C))) + 0x8F1BBCDCu + W;
    B = Rotl(B, 30);
}

inline void Round4(std::uint32_t A, std::uint32_t& B, std::uint32_t C, std::uint32_t D, std::uint32_t& E,
                   std::uint32_t W) {
    // Same parity term as Round2; only the constant differs.
    E += Rotl(A, 5) + (B ^ C ^ D) + 0xCA62C1D6u + W;
    B = Rotl(B, 30);
}

} // namespace

TCryptSha1::TCryptSha1(TCryptComponent* Owner) : TCryptHash(Owner) {}

TCryptSha1::~TCryptSha1() {
    // Covers a digest that was begun but not ended; after EndDigest the state is already zero and
    // the flag is clear.
    if (Initialized()) Wipe();
}

bool TCryptSha1::RunSelfTest() {
    // FIPS 180-1, Appendix A ("abc") and Appendix B (the 56-letter message).
    struct TKnownAnswer {
        std::string_view Message;
        std::array<std::uint32_t, 5> Digest;
    };
    // The two messages take different paths through EndDigest: "abc" is padded within one block,
    // while 56 letters leave no room for the length and need a second one.
    static constexpr std::array<TKnownAnswer, 2> KnownAnswers{{
        {"abc", {0xA9993E36, 0x4706816A, 0xBA3E2571, 0x7850C26C, 0x9CD0D89D}},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         {0x84983E44, 0x1C3BD26E, 0xBAAE4AA1, 0xF95129E5, 0xE54670F1}},
    }};
    TCryptSha1 Hash(nullptr);
    bool Passed = true;
    // One object serves both messages, so the second pass also shows that it can be used again
    // after EndDigest.
    for (const auto& Answer : KnownAnswers) {
        std::array<std::byte, 20> Digest{};
        Hash.BeginDigest();
        Hash.AddText(Answer.Message);
        Hash.EndDigest(Digest);
        for (std::size_t K = 0; K < 5; ++K)
            Passed = Passed && LoadBigEndian32(&Digest[4 * K]) == Answer.Digest[K];
    }
    return Passed;
}

void TCryptSha1::BeginDigest() {
    // Drops whatever an unfinished digest left behind. It has to come first, because Wipe also
    // clears the chaining value and the initialized flag set below.
    Wipe();
    m_chainValue = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    SetInitialized(true);
}

void TCryptSha1::Wipe() {
    m_bitCountHigh = 0;
    m_bitCountLow = 0;
    m_blockFill = 0;
    // More than hygiene: EndDigest writes no padding zeros of its own and relies on the block
    // being zero past the waiting bytes.
    SecureFill(m_block, std::byte{0});
    SecureFill(m_chainValue, std::byte{0});
    SetInitialized(false);
}

void TCryptSha1::AddData(std::span<const std::byte> Data) {
    if (!Initialized()) throw ECryptHash("Hash not initialized");
    // The 64-bit count of bits: the high word takes what shifts out of the low one, and a carry.
    const std::size_t Size = Data.size();
    // Size * 8 is split over two words: the low 32 bits here, the bits shifted out in Size >> 29.
    // 2^29 bytes add 0 to the low word and 1 to the high one.
    const auto LowBits = static_cast<std::uint32_t>(Size << 3);
    m_bitCountHigh += static_cast<std::uint32_t>(Size >> 29);
    m_bitCountLow += LowBits;
    // An unsigned sum smaller than one of its addends has wrapped: 0xFFFFFFF8 + 16 gives 8, which
    // is below 16, so a carry is due.
    if (m_bitCountLow < LowBits) ++m_bitCountHigh;
    const std::byte* Next = Data.data();
    std::size_t Remaining = Size;
    while (Remaining > 0) {
        const std::size_t Room = 64 - m_blockFill;
        // Strictly greater, so data that exactly fills the block is compressed at once and
        // m_blockFill stays at most 63 between calls. With 60 bytes waiting and 10 new ones, 4
        // complete the block and 6 remain for the next turn.
        if (Room > Remaining) {
            std::memcpy(m_block.data() + m_blockFill, Next, Remaining);
            m_blockFill += static_cast<std::uint32_t>(Remaining);
            break;
        }
        std::memcpy(m_block.data() + m_blockFill, Next, Room);
        Next += Room;
        Remaining -= Room;
        ProcessBlock();
    }
}

void TCryptSha1::EndDigest(std::span<std::byte> Digest) {
    if (!Initialized()) throw ECryptHash("Hash not initialized");
    CryptDetail::CheckOutputSize(Digest.size(), 20);
    // There is always room for this marker byte, as m_blockFill is at most 63 here.
    m_block[m_blockFill] = std::byte{0x80};
    // From a fill of 56 on, the marker lies in the last eight bytes, where the length belongs.
    // This block is then compressed without a length, and ProcessBlock leaves a zeroed one to
    // carry it. At 55 the marker still fits in front.
    if (m_blockFill >= 56) ProcessBlock();
    // The length in bits, high word first, fills bytes 56 to 63; for "abc" it is 24, so only byte
    // 63 is nonzero, with 0x18.
    StoreBigEndian32(&m_block[56], m_bitCountHigh);
    StoreBigEndian32(&m_block[60], m_bitCountLow);
    ProcessBlock();
    for (std::size_t K = 0; K < 5; ++K)
        StoreBigEndian32(&Digest[4 * K], m_chainValue[K]);
    // Also clears the initialized flag, so AddData throws until the next BeginDigest.
    Wipe();
}

void TCryptSha1::ProcessBlock() {
    m_blockFill = 0;
    // Left unset on purpose: the loop fills words 0 to 15, and Expand writes each later word
    // before it is read.
    std::array<std::uint32_t, 80> W;
    for (std::size_t T = 0; T < 16; ++T)
        W[T] = LoadBigEndian32(&m_block[4 * T]);

    std::uint32_t A = m_chainValue[0], B = m_chainValue[1], C = m_chainValue[2], D = m_chainValue[3],
                  E = m_chainValue[4];
    // Each step passes the names shifted by one place: the word just computed in E is the next
    // step's A, and the old A its B. After five steps the names are back where they began.
    // Swapping two lines or arguments changes the digest.
    Round1(A, B, C, D, E, W[0]);
    Round1(E, A, B, C, D, W[1]);
    Round1(D, E, A, B, C, W[2]);
    Round1(C, D, E, A, B, W[3]);
    Round1(B, C, D, E, A, W[4]);
    Round1(A, B, C, D, E, W[5]);
    Round1(E, A, B, C, D, W[6]);
    Round1(D, E, A, B, C, W[7]);
    Round1(C, D, E, A, B, W[8]);
    Round1(B, C, D, E, A, W[9]);
    Round1(A, B, C, D, E, W[10]);
    Round1(E, A, B, C, D, W[11]);
    Round1(D, E, A, B, C, W[12]);
    Round1(C, D, E, A, B, W[13]);
    Round1(B, C, D, E, A, W[14]);
    Round1(A, B, C, D, E, W[15]);
    // Expand runs before the step's body, so W[16] is made from words 13, 8, 2 and 0 and then used
    // at once.
    Round1(E, A, B, C, D, Expand(W, 16));
    Round1(D, E, A, B, C, Expand(W, 17));
    Round1(C, D, E, A, B, Expand(W, 18));
    Round1(B, C, D, E, A, Expand(W, 19));
    Round2(A, B, C, D, E, Expand(W, 20));
    Round2(E, A, B, C, D, Expand(W, 21));
    Round2(D, E, A, B, C, Expand(W, 22));
    Round2(C, D, E, A, B, Expand(W, 23));
    Round2(B, C, D, E, A, Expand(W, 24));
    Round2(A, B, C, D, E, Expand(W, 25));
    Round2(E, A, B, C, D, Expand(W, 26));
    Round2(D, E, A, B, C, Expand(W, 27));
    Round2(C, D, E, A, B, Expand(W, 28));
    Round2(B, C, D, E, A, Expand(W, 29));
    Round2(A, B, C, D, E, Expand(W, 30));
    Round2(E, A, B, C, D, Expand(W, 31));
    Round2(D, E, A, B, C, Expand(W, 32));
    Round2(C, D, E, A, B, Expand(W, 33));
    Round2(B, C, D, E, A, Expand(W, 34));
    Round2(A, B, C, D, E, Expand(W, 35));
    Round2(E, A, B, C, D, Expand(W, 36));
    Round2(D, E, A, B, C, Expand(W, 37));
    Round2(C, D, E, A, B, Expand(W, 38));
    Round2(B, C, D, E, A, Expand(W, 39));
    Round3(A, B, C, D, E, Expand(W, 40));
    Round3(E, A, B, C, D, Expand(W, 41));
    Round3(D, E, A, B, C, Expand(W, 42));
    Round3(C, D, E, A, B, Expand(W, 43));
    Round3(B, C, D, E, A, Expand(W, 44));
    Round3(A, B, C, D, E, Expand(W, 45));
    Round3(E, A, B, C, D, Expand(W, 46));
    Round3(D, E, A, B, C, Expand(W, 47));
    Round3(C, D, E, A, B, Expand(W, 48));
    Round3(B, C, D, E, A, Expand(W, 49));
    Round3(A, B, C, D, E, Expand(W, 50));
    Round3(E, A, B, C, D, Expand(W, 51));
    Round3(D, E, A, B, C, Expand(W, 52));
    Round3(C, D, E, A, B, Expand(W, 53));
    Round3(B, C, D, E, A, Expand(W, 54));
    Round3(A, B, C, D, E, Expand(W, 55));
    Round3(E, A, B, C, D, Expand(W, 56));
    Round3(D, E, A, B, C, Expand(W, 57));
    Round3(C, D, E, A, B, Expand(W, 58));
    Round3(B, C, D, E, A, Expand(W, 59));
    Round4(A, B, C, D, E, Expand(W, 60));
    Round4(E, A, B, C, D, Expand(W, 61));
    Round4(D, E, A, B, C, Expand(W, 62));
    Round4(C, D, E, A, B, Expand(W, 63));
    Round4(B, C, D, E, A, Expand(W, 64));
    Round4(A, B, C, D, E, Expand(W, 65));
    Round4(E, A, B, C, D, Expand(W, 66));
    Round4(D, E, A, B, C, Expand(W, 67));
    Round4(C, D, E, A, B, Expand(W, 68));
    Round4(B, C, D, E, A, Expand(W, 69));
    Round4(A, B, C, D, E, Expand(W, 70));
    Round4(E, A, B, C, D, Expand(W, 71));
    Round4(D, E, A, B, C, Expand(W, 72));
    Round4(C, D, E, A, B, Expand(W, 73));
    Round4(B, C, D, E, A, Expand(W, 74));
    Round4(A, B, C, D, E, Expand(W, 75));
    Round4(E, A, B, C, D, Expand(W, 76));
    Round4(D, E, A, B, C, Expand(W, 77));
    Round4(C, D, E, A, B, Expand(W, 78));
    Round4(B, C, D, E, A, Expand(W, 79));

    // The 80 steps are sixteen full turns of five, so A to E line up with their chaining words
    // again. Adding, modulo 2^32, rather than assigning keeps the result dependent on the earlier
    // blocks.
    m_chainValue[0] += A;
    m_chainValue[1] += B;
    m_chainValue[2] += C;
    m_chainValue[3] += D;
    m_chainValue[4] += E;
    SecureFill(W, std::byte{0});
    // Must follow the compression and cover the whole block, or old message bytes would show up in
    // the padding that EndDigest leaves to these zeros.
    SecureFill(m_block, std::byte{0});
}
