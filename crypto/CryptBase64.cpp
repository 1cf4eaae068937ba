// Base64 codec. Both directions make one pass over the input and allocate nothing. For speed, both
// work through tables that the compiler derives from the two definitions that say what the codec
// does: the alphabet (encoding looks up two characters per 12 bits) and the decoder's comparison
// chain (decoding looks each character up, pre-shifted to its place in the group). Well-formed text
// runs through a short path two groups at a time; the first group that holds anything but alphabet
// characters, and every group after it, takes the general path that applies the lenient rules.
#include "crypto/CryptBase64.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

constexpr bool LittleEndian = std::endian::native == std::endian::little;

// RFC 4648, Table 1: the standard alphabet.
constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
static_assert(Alphabet.size() == 64);

// The two characters for every 12-bit value, as a 16-bit word whose memory image is those characters.
constexpr std::array<std::uint16_t, 4096> PairTable = [] {
    std::array<std::uint16_t, 4096> Table{};
    for (unsigned V = 0; V < 4096; ++V) {
        const auto First = static_cast<unsigned char>(Alphabet[V >> 6]);
        const auto Second = static_cast<unsigned char>(Alphabet[V & 63]);
        Table[V] = static_cast<std::uint16_t>(LittleEndian ? First | Second << 8 : First << 8 | Second);
    }
    return Table;
}();

constexpr std::uint32_t FillMarker = 255; // "=" in a slot
constexpr std::uint32_t KeepMarker = 128; // a character outside the alphabet: the slot keeps its value

// What a character does to its slot.
constexpr std::uint8_t SlotValue(unsigned char C) {
    if (C >= 'A' && C <= 'Z') return static_cast<std::uint8_t>(C - 'A');
    if (C >= 'a' && C <= 'z') return static_cast<std::uint8_t>(C - 'a' + 26);
    if (C >= '0' && C <= '9') return static_cast<std::uint8_t>(C - '0' + 52);
    if (C == '+') return 62;
    if (C == '/') return 63;
    if (C == '=') return FillMarker;
    return KeepMarker;
}

constexpr std::array<std::uint8_t, 256> SlotTable = [] {
    std::array<std::uint8_t, 256> Table{};
    for (unsigned C = 0; C < 256; ++C)
        Table[C] = SlotValue(static_cast<unsigned char>(C));
    return Table;
}();

// For position Position (0 to 3) of a group: an alphabet character's bits placed where they land in
// the memory image of the group's three bytes read as a 32-bit word, or NotAlphabet. OR-ing the four
// entries of a group gives its three bytes ready to store.
constexpr std::uint32_t NotAlphabet = LittleEndian ? 0x80000000 : 0x00000001;
template <int Position>
constexpr std::array<std::uint32_t, 256> PlacedTable = [] {
    std::array<std::uint32_t, 256> Table{};
    for (unsigned C = 0; C < 256; ++C) {
        const std::uint32_t Value = SlotTable[C];
        const std::uint32_t Bits = Value << (18 - 6 * Position); // its place in the 24 bits b0 b1 b2
        const std::uint32_t Image =
            LittleEndian ? (Bits >> 16 & 0xFF) | (Bits & 0xFF00) | (Bits & 0xFF) << 16 : Bits << 8;
        Table[C] = Value < 64 ? Image : NotAlphabet;
    }
    return Table;
}();

// A caller that passes an output area too small has a bug: a standard logic error, not a message for
// the user.
void CheckOutputSize(std::size_t Available, std::size_t Needed) {
    if (Available < Needed) throw std::length_error("output area too small");
}

std::uint32_t Code(std::byte B) {
    return std::to_integer<std::uint32_t>(B);
}

std::byte ToByte(std::uint32_t Value) {
    return static_cast<std::byte>(static_cast<unsigned char>(Value));
}

std::uint32_t SlotOf(char C) {
    return SlotTable[static_cast<unsigned char>(C)];
}

// The memory image of the three bytes of a group of four alphabet characters, or a value with
// NotAlphabet set.
std::uint32_t PlacedGroup(const char* In) {
    return PlacedTable<0>[static_cast<unsigned char>(In[0])] |
           PlacedTable<1>[static_cast<unsigned char>(In[1])] |
           PlacedTable<2>[static_cast<unsigned char>(In[2])] |
           PlacedTable<3>[static_cast<unsigned char>(In[3])];
}

// GCC and Clang compile this to one byte swap instruction.
constexpr std::uint64_t ByteSwap64(std::uint64_t V) {
    V = V >> 32 | V << 32;
    V = (V & 0xFFFF0000FFFF0000) >> 16 | (V & 0x0000FFFF0000FFFF) << 16;
    return (V & 0xFF00FF00FF00FF00) >> 8 | (V & 0x00FF00FF00FF00FF) << 8;
}

std::uint64_t LoadBigEndian64(const std::byte* P) {
    std::uint64_t Value;
    std::memcpy(&Value, P, 8);
    return LittleEndian ? ByteSwap64(Value) : Value;
}

// Where the K-th 16-bit unit of a 64-bit word lies so that its memory image comes K-th.
constexpr int Lane16(int K) {
    return LittleEndian ? 16 * K : 48 - 16 * K;
}

} // namespace

std::size_t EncodeBase64Buffer(std::span<const std::byte> Input, std::span<char> Output) {
    const std::size_t Size = Input.size();
    const std::size_t Written = Base64EncodedSize(Size);
    CheckOutputSize(Output.size(), Written);
    const std::byte* In = Input.data();
    char* Out = Output.data();
    std::size_t K = 0;
    // Six bytes at a time from an eight-byte load, eight characters in one store.
    for (; K + 8 <= Size; K += 6, Out += 8) {
        const std::uint64_t Bits = LoadBigEndian64(In + K);
        const std::uint64_t Chars = std::uint64_t{PairTable[Bits >> 52]} << Lane16(0) |
                                    std::uint64_t{PairTable[Bits >> 40 & 4095]} << Lane16(1) |
                                    std::uint64_t{PairTable[Bits >> 28 & 4095]} << Lane16(2) |
                                    std::uint64_t{PairTable[Bits >> 16 & 4095]} << Lane16(3);
        std::memcpy(Out, &Chars, 8);
    }
    for (; K + 3 <= Size; K += 3, Out += 4) {
        const std::uint32_t Group = Code(In[K]) << 16 | Code(In[K + 1]) << 8 | Code(In[K + 2]);
        Out[0] = Alphabet[Group >> 18];
        Out[1] = Alphabet[(Group >> 12) & 63];
        Out[2] = Alphabet[(Group >> 6) & 63];
        Out[3] = Alphabet[Group & 63];
    }
    const std::size_t Left = Size - K;
    if (Left > 0) {
        const std::uint32_t Group = Code(In[K]) << 16 | (Left == 2 ? Code(In[K + 1]) << 8 : 0);
        Out[0] = Alphabet[Group >> 18];
        Out[1] = Alphabet[(Group >> 12) & 63];
        Out[2] = Left == 2 ? Alphabet[(Group >> 6) & 63] : '=';
        Out[3] = '=';
    }
    return Written;
}

std::size_t DecodeBase64Buffer(std::string_view Input, std::span<std::byte> Output) {
    const std::size_t Groups = Input.size() / 4;
    CheckOutputSize(Output.size(), Groups * 3);
    const char* In = Input.data();
    std::byte* Out = Output.data();
    std::size_t G = 0;
    std::size_t Written = 0;
    // Two groups of alphabet characters give six bytes, stored as eight: at least one more group
    // follows, and it overwrites the two extra bytes.
    for (; G + 3 <= Groups; G += 2, In += 8) {
        const std::uint32_t First = PlacedGroup(In);
        const std::uint32_t Second = PlacedGroup(In + 4);
        if (((First | Second) & NotAlphabet) != 0) break;
        const std::uint64_t Bytes = LittleEndian ? std::uint64_t{Second} << 24 | First
                                                 : std::uint64_t{First} << 32 | std::uint64_t{Second} << 8;
        std::memcpy(Out + Written, &Bytes, 8);
        Written += 6;
    }
    // The slots as the last group left them (zero before the first group).
    std::uint32_t T0 = 0, T1 = 0, T2 = 0, T3 = 0;
    if (G > 0) T0 = SlotOf(In[-4]), T1 = SlotOf(In[-3]), T2 = SlotOf(In[-2]), T3 = SlotOf(In[-1]);
    for (; G < Groups; ++G, In += 4) {
        const std::uint32_t V0 = SlotOf(In[0]), V1 = SlotOf(In[1]), V2 = SlotOf(In[2]), V3 = SlotOf(In[3]);
        T0 = V0 == KeepMarker ? T0 : V0;
        T1 = V1 == KeepMarker ? T1 : V1;
        T2 = V2 == KeepMarker ? T2 : V2;
        T3 = V3 == KeepMarker ? T3 : V3;
        Out[Written++] = ToByte(T0 << 2 | T1 >> 4);
        if (T2 != FillMarker) {
            Out[Written++] = ToByte(T1 << 4 | T2 >> 2);
            if (T3 != FillMarker) Out[Written++] = ToByte(T2 << 6 | T3);
        }
    }
    return Written;
}

std::string EncodeBase64Text(std::string_view Text) {
    std::string Result(Base64EncodedSize(Text.size()), '\0');
    EncodeBase64Buffer(std::as_bytes(std::span(Text)), Result);
    return Result;
}

std::string DecodeBase64Text(std::string_view Text) {
    std::string Result(Base64DecodedCapacity(Text.size()), '\0');
    Result.resize(DecodeBase64Buffer(Text, std::as_writable_bytes(std::span(Result))));
    return Result;
}
