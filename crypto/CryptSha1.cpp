// SHA-1 per FIPS 180-1. Input goes through Block in runs of up to 64 bytes; ProcessBlock compresses
// a full block with the 80 steps written out one after another, and zeroes the block and its
// 80-word schedule afterwards, so the zero padding of the last block is already in place.
//
// Each step from 16 on expands its schedule word right before using it. The words are those of
// FIPS 180-1; computed in a loop of their own, GCC turns the expansion into a two-lane vector loop
// that stalls on store forwarding and runs at a third of the speed.
//
// On x86 processors with the SHA instructions a block goes through those instead, more than twice
// as fast; the choice is made per block, and the portable code is the fallback everywhere else. The
// instructions are enabled for their one function only, so the build needs no processor flags.
#include "crypto/CryptSha1.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

std::atomic<bool> HardwareAllowed{true};

std::uint32_t Rotl(std::uint32_t X, int N) {
    return X << N | X >> (32 - N);
}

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
    return W[T] = Rotl(W[T - 3] ^ W[T - 8] ^ W[T - 14] ^ W[T - 16], 1);
}

// The four kinds of step of FIPS 180-1, 20 steps each: E receives the new word and B is rotated; the
// caller renames the five working words from one step to the next instead of moving them.
inline void Round1(std::uint32_t A, std::uint32_t& B, std::uint32_t C, std::uint32_t D, std::uint32_t& E,
                   std::uint32_t W) {
    E += Rotl(A, 5) + (D ^ (B & (C ^ D))) + 0x5A827999u + W;
    B = Rotl(B, 30);
}

inline void Round2(std::uint32_t A, std::uint32_t& B, std::uint32_t C, std::uint32_t D, std::uint32_t& E,
                   std::uint32_t W) {
    E += Rotl(A, 5) + (B ^ C ^ D) + 0x6ED9EBA1u + W;
    B = Rotl(B, 30);
}

inline void Round3(std::uint32_t A, std::uint32_t& B, std::uint32_t C, std::uint32_t D, std::uint32_t& E,
                   std::uint32_t W) {
    E += Rotl(A, 5) + ((B & C) + (D & (B ^ C))) + 0x8F1BBCDCu + W;
    B = Rotl(B, 30);
}

inline void Round4(std::uint32_t A, std::uint32_t& B, std::uint32_t C, std::uint32_t D, std::uint32_t& E,
                   std::uint32_t W) {
    E += Rotl(A, 5) + (B ^ C ^ D) + 0xCA62C1D6u + W;
    B = Rotl(B, 30);
}

#if defined(__x86_64__) || defined(__i386__)

// CPUID leaf 1 reports SSSE3 and SSE4.1 in ECX, leaf 7 (subleaf 0) SHA in EBX bit 29. Read directly
// rather than with __builtin_cpu_supports("sha"), which Clang before version 16 does not know.
bool DetectShaInstructions() noexcept {
    unsigned Eax = 0, Ebx = 0, Ecx = 0, Edx = 0;
    if (__get_cpuid(1, &Eax, &Ebx, &Ecx, &Edx) == 0 || (Ecx & bit_SSSE3) == 0 || (Ecx & bit_SSE4_1) == 0)
        return false;
    return __get_cpuid_count(7, 0, &Eax, &Ebx, &Ecx, &Edx) != 0 && (Ebx & bit_SHA) != 0;
}

// One block with the SHA instructions. They hold four 32-bit words in a register with the first word
// in the highest lane: A to D in Abcd; E, added to the first schedule word of four steps, in the
// highest lane of E0 or E1; the schedule in M0 to M3, four words each. SHA1RNDS4 runs four steps with
// the round function and constant its last operand names (0 to 3 for steps 0-19 to 60-79); SHA1NEXTE
// takes the A from before the previous four steps, rotates it by 30 (the E of the next four) and adds
// it to the first of four schedule words; SHA1MSG1 and SHA1MSG2 expand W[t] to W[t+3] from W[t-16] to
// W[t-1]: M(t) = SHA1MSG2(SHA1MSG1(M(t-16), M(t-12)) ^ M(t-8), M(t-4)). E0 and E1 take turns: one
// carries the words into the four steps, the other keeps A to D from before them. An optimised build
// keeps all of these in registers, so there is no schedule in memory to zero.
__attribute__((target("sha,sse4.1"))) void
CompressWithShaInstructions(std::array<std::uint32_t, 5>& Chain, const std::array<std::byte, 64>& Block) {
    const __m128i ByteReverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const auto* Words = reinterpret_cast<const __m128i*>(Block.data());
    __m128i M0 = _mm_shuffle_epi8(_mm_loadu_si128(Words + 0), ByteReverse);
    __m128i M1 = _mm_shuffle_epi8(_mm_loadu_si128(Words + 1), ByteReverse);
    __m128i M2 = _mm_shuffle_epi8(_mm_loadu_si128(Words + 2), ByteReverse);
    __m128i M3 = _mm_shuffle_epi8(_mm_loadu_si128(Words + 3), ByteReverse);
    // H0 to H3 reversed into A (highest lane) to D; H4 into the highest lane.
    auto* ChainWords = reinterpret_cast<__m128i*>(Chain.data());
    const __m128i Initial = _mm_shuffle_epi32(_mm_loadu_si128(ChainWords), 0x1B);
    const __m128i InitialE = _mm_set_epi32(static_cast<int>(Chain[4]), 0, 0, 0);
    __m128i Abcd = Initial;
    __m128i E0 = _mm_add_epi32(InitialE, M0);
    __m128i E1 = Abcd;

    // Steps 0 to 19.
    Abcd = _mm_sha1rnds4_epu32(Abcd, E0, 0);
    E1 = _mm_sha1nexte_epu32(E1, M1);
    E0 = Abcd;
    Abcd = _mm_sha1rnds4_epu32(Abcd, E1, 0);
    E0 = _mm_sha1nexte_epu32(E0, M2);
    E1 = Abcd;
    Abcd = _mm_sha1rnds4_epu32(Abcd, E0, 0);
    E1 = _mm_sha1nexte_epu32(E1, M3);
    E0 = Abcd;
    Abcd = _mm_sha1rnds4_epu32(Abcd, E1, 0);
    M0 = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(M0, M1), M2), M3);
    E0 = _mm_sha1nexte_epu32(E0, M0);
    E1 = Abcd;
    Abcd = _mm_sha1rnds4_epu32(Abcd, E0, 0);
    // Steps 20 to 39.
    M1 = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(M1, M2), M3), M0);
    E1 = _mm_sha1nexte_epu32(E1, M1);
    E0 = Abcd;
    Abcd = _mm_sha1rnds4_epu32(Abcd, E1, 1);
    M2 = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(M2, M3), M0), M1);
    E0 = _mm_sha1nexte_epu32(E0, M2);
    E1 = Abcd;
    Abcd = _mm_sha1rnds4_epu32(Abcd, E0, 1);
    M3 = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(M3, M0), M1), M2);
    E1 = _mm_sha1nexte_epu32(E1, M3);
    E0 = Abcd;
    Abcd = _mm_sha1rnds4_epu32(Abcd, E1, 1);
    M0 = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(M0, M1), M2), M3);
    E0 = _mm_sha1nexte_epu32(E0, M0);
    E1 = Abcd;
    Abcd = _mm_sha1rnds4_epu32(Abcd, E0, 1);
    M1 = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(M1, M2), M3), M0);
    E1 = _mm_sha1nexte_epu32(E1, M1);
    E0 = Abcd;
    Abcd = _mm_sha1rnds4_epu32(Abcd, E1, 1);
    // Steps 40 to 59.
    M2 = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(M2, M3), M0), M1);
    E0 = _mm_sha1nexte_epu32(E0, M2);
    E1 = Abcd;
    Abcd = _mm_sha1rnds4_epu32(Abcd, E0, 2);
    M3 = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(M3, M0), M1), M2);
    E1 = _mm_sha1nexte_epu32(E1, M3);
    E0 = Abcd;
    Abcd = _mm_sha1rnds4_epu32(Abcd, E1, 2);
    M0 = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(M0, M1), M2), M3);
    E0 = _mm_sha1nexte_epu32(E0, M0);
    E1 = Abcd;
    Abcd = _mm_sha1rnds4_epu32(Abcd, E0, 2);
    M1 = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(M1, M2), M3), M0);
    E1 = _mm_sha1nexte_epu32(E1, M1);
    E0 = Abcd;
    Abcd = _mm_sha1rnds4_epu32(Abcd, E1, 2);
    M2 = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(M2, M3), M0), M1);
    E0 = _mm_sha1nexte_epu32(E0, M2);
    E1 = Abcd;
    Abcd = _mm_sha1rnds4_epu32(Abcd, E0, 2);
    // Steps 60 to 79.
    M3 = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(M3, M0), M1), M2);
    E1 = _mm_sha1nexte_epu32(E1, M3);
    E0 = Abcd;
    Abcd = _mm_sha1rnds4_epu32(Abcd, E1, 3);
    M0 = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(M0, M1), M2), M3);
    E0 = _mm_sha1nexte_epu32(E0, M0);
    E1 = Abcd;
    Abcd = _mm_sha1rnds4_epu32(Abcd, E0, 3);
    M1 = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(M1, M2), M3), M0);
    E1 = _mm_sha1nexte_epu32(E1, M1);
    E0 = Abcd;
    Abcd = _mm_sha1rnds4_epu32(Abcd, E1, 3);
    M2 = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(M2, M3), M0), M1);
    E0 = _mm_sha1nexte_epu32(E0, M2);
    E1 = Abcd;
    Abcd = _mm_sha1rnds4_epu32(Abcd, E0, 3);
    M3 = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(M3, M0), M1), M2);
    E1 = _mm_sha1nexte_epu32(E1, M3);
    E0 = Abcd;
    Abcd = _mm_sha1rnds4_epu32(Abcd, E1, 3);

    // E0 holds A to D from before the last four steps: its A rotated by 30 is the final E.
    E0 = _mm_sha1nexte_epu32(E0, InitialE);
    Abcd = _mm_add_epi32(Abcd, Initial);
    _mm_storeu_si128(ChainWords, _mm_shuffle_epi32(Abcd, 0x1B));
    Chain[4] = static_cast<std::uint32_t>(_mm_extract_epi32(E0, 3));
    // An optimised build keeps the schedule in registers and drops these; a debug build keeps every
    // variable in the stack frame, where they clear the last schedule words.
    M0 = M1 = M2 = M3 = _mm_setzero_si128();
}

#endif

} // namespace

bool CryptSha1HardwareAvailable() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    static const bool Available = DetectShaInstructions();
    return Available;
#else
    return false;
#endif
}

void CryptSha1UseHardware(bool Use) noexcept {
    HardwareAllowed.store(Use, std::memory_order_relaxed);
}

TCryptSha1::TCryptSha1(TCryptComponent* Owner) : TCryptHash(Owner) {}

TCryptSha1::~TCryptSha1() {
    if (Initialized()) Wipe();
}

bool TCryptSha1::RunSelfTest() {
    // FIPS 180-1, Appendix A ("abc") and Appendix B (the 56-letter message).
    struct TKnownAnswer {
        std::string_view Message;
        std::array<std::uint32_t, 5> Digest;
    };
    static constexpr std::array<TKnownAnswer, 2> KnownAnswers{{
        {"abc", {0xA9993E36, 0x4706816A, 0xBA3E2571, 0x7850C26C, 0x9CD0D89D}},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         {0x84983E44, 0x1C3BD26E, 0xBAAE4AA1, 0xF95129E5, 0xE54670F1}},
    }};
    TCryptSha1 Hash(nullptr);
    bool Passed = true;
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
    Wipe();
    m_chainValue = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    SetInitialized(true);
}

void TCryptSha1::Wipe() {
    m_bitCountHigh = 0;
    m_bitCountLow = 0;
    m_blockFill = 0;
    SecureFill(m_block, std::byte{0});
    SecureFill(m_chainValue, std::byte{0});
    SetInitialized(false);
}

void TCryptSha1::AddData(std::span<const std::byte> Data) {
    if (!Initialized()) throw ECryptHash("Hash not initialized");
    // The 64-bit count of bits: the high word takes what shifts out of the low one, and a carry.
    const std::size_t Size = Data.size();
    const auto LowBits = static_cast<std::uint32_t>(Size << 3);
    m_bitCountHigh += static_cast<std::uint32_t>(Size >> 29);
    m_bitCountLow += LowBits;
    if (m_bitCountLow < LowBits) ++m_bitCountHigh;
    const std::byte* Next = Data.data();
    std::size_t Remaining = Size;
    while (Remaining > 0) {
        const std::size_t Room = 64 - m_blockFill;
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
    m_block[m_blockFill] = std::byte{0x80};
    if (m_blockFill >= 56) ProcessBlock();
    StoreBigEndian32(&m_block[56], m_bitCountHigh);
    StoreBigEndian32(&m_block[60], m_bitCountLow);
    ProcessBlock();
    for (std::size_t K = 0; K < 5; ++K)
        StoreBigEndian32(&Digest[4 * K], m_chainValue[K]);
    Wipe();
}

void TCryptSha1::ProcessBlock() {
    m_blockFill = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (HardwareAllowed.load(std::memory_order_relaxed) && CryptSha1HardwareAvailable()) {
        CompressWithShaInstructions(m_chainValue, m_block);
        SecureFill(m_block, std::byte{0});
        return;
    }
#endif
    std::array<std::uint32_t, 80> W;
    for (std::size_t T = 0; T < 16; ++T)
        W[T] = LoadBigEndian32(&m_block[4 * T]);

    std::uint32_t A = m_chainValue[0], B = m_chainValue[1], C = m_chainValue[2], D = m_chainValue[3],
                  E = m_chainValue[4];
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

    m_chainValue[0] += A;
    m_chainValue[1] += B;
    m_chainValue[2] += C;
    m_chainValue[3] += D;
    m_chainValue[4] += E;
    SecureFill(W, std::byte{0});
    SecureFill(m_block, std::byte{0});
}
