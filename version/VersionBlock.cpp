// A version block is a tree of nodes. Each node: WORD length (the node with its children, without the
// padding after it), WORD value length (UTF-16 units for text, bytes for binary), WORD type (1 text,
// 0 binary), the key in UTF-16 with its NUL, padding to 32 bits, the value, padding, then the children,
// each starting on a 32-bit boundary. Offsets and alignment count from the start of the block.
#include "version/VersionBlock.h"

#include "text/LocaleText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace Platform {
namespace {

std::uint16_t Le16(const std::byte* P) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(P[0]) | std::to_integer<unsigned>(P[1]) << 8);
}
std::uint32_t Le32(const std::byte* P) {
    return Le16(P) | static_cast<std::uint32_t>(Le16(P + 2)) << 16;
}
std::uint64_t Le64(const std::byte* P) {
    return Le32(P) | static_cast<std::uint64_t>(Le32(P + 4)) << 32;
}
std::uint16_t Be16(const std::byte* P) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(P[0]) << 8 | std::to_integer<unsigned>(P[1]));
}
std::uint32_t Be32(const std::byte* P) {
    return static_cast<std::uint32_t>(Be16(P)) << 16 | Be16(P + 2);
}
std::uint64_t Be64(const std::byte* P) {
    return static_cast<std::uint64_t>(Be32(P)) << 32 | Be32(P + 4);
}

constexpr std::size_t Align4(std::size_t N) {
    return (N + 3) & ~std::size_t{3};
}

constexpr std::size_t NodeHeaderSize = 6;
constexpr std::uint16_t TextType = 1;

struct TNode {
    std::size_t End = 0; // clamped to the parent's end
    std::uint16_t ValueLength = 0;
    bool IsText = false;
    std::size_t KeyStart = 0;
    std::size_t KeyUnits = 0;
    std::size_t ValueStart = 0;
    std::size_t ChildrenStart = 0;
};

// The node at Start, inside [Start, Limit).
std::optional<TNode> ReadNode(std::span<const std::byte> Block, std::size_t Start, std::size_t Limit) {
    if (Limit > Block.size() || Start > Limit || Limit - Start < NodeHeaderSize) return std::nullopt;
    const std::uint16_t Length = Le16(&Block[Start]);
    if (Length < NodeHeaderSize) return std::nullopt;
    TNode Node;
    Node.End = std::min<std::size_t>(Start + Length, Limit);
    Node.ValueLength = Le16(&Block[Start + 2]);
    Node.IsText = Le16(&Block[Start + 4]) == TextType;
    Node.KeyStart = Start + NodeHeaderSize;
    std::size_t P = Node.KeyStart;
    for (;; P += 2) {
        if (Node.End - P < 2) return std::nullopt; // the key has no NUL inside the node
        if (Le16(&Block[P]) == 0) break;
    }
    Node.KeyUnits = (P - Node.KeyStart) / 2;
    Node.ValueStart = Align4(P + 2);
    Node.ChildrenStart =
        Align4(Node.ValueStart + (Node.IsText ? 2 * std::size_t{Node.ValueLength} : Node.ValueLength));
    return Node;
}

bool KeyMatches(std::span<const std::byte> Block, const TNode& Node, std::u16string_view Name) {
    if (Node.KeyUnits != Name.size()) return false;
    const auto Fold = [](char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C + 32) : C; };
    for (std::size_t I = 0; I < Name.size(); ++I)
        if (Fold(static_cast<char16_t>(Le16(&Block[Node.KeyStart + 2 * I]))) != Fold(Name[I])) return false;
    return true;
}

} // namespace

std::optional<TVersionValue> FindVersionValue(std::span<const std::byte> Block, std::string_view SubBlock,
                                              const TLocale& Locale) {
    if (Block.size() < 2) return std::nullopt;
    std::optional<TNode> Node = ReadNode(Block, 0, std::min<std::size_t>(Le16(Block.data()), Block.size()));
    while (Node && !SubBlock.empty()) {
        const std::size_t Cut = std::min(SubBlock.find('\\'), SubBlock.size());
        const std::string_view Part = SubBlock.substr(0, Cut);
        SubBlock.remove_prefix(std::min(Cut + 1, SubBlock.size()));
        if (Part.empty()) continue;
        const std::u16string Name = Locale.AnsiToUtf16(Part);
        std::optional<TNode> Found;
        // Each child starts on a 32-bit boundary after the one before and is at least a header long,
        // so the walk ends.
        for (std::size_t P = Node->ChildrenStart; P < Node->End && !Found;) {
            std::optional<TNode> Child = ReadNode(Block, P, Node->End);
            if (!Child) break;
            if (KeyMatches(Block, *Child, Name)) Found = Child;
            P = Align4(Child->End);
        }
        Node = Found;
    }
    if (!Node) return std::nullopt;

    TVersionValue Value;
    Value.Offset = std::min(Node->ValueStart, Node->End); // a node cut before its value has an empty one
    Value.IsText = Node->IsText;
    Value.HasValue = Node->ValueLength > 0;
    const std::size_t Room = Node->End > Node->ValueStart ? Node->End - Node->ValueStart : 0;
    if (Node->IsText) {
        std::size_t Units = std::min<std::size_t>(Node->ValueLength, Room / 2);
        for (std::size_t I = 0; I < Units; ++I)
            if (Le16(&Block[Value.Offset + 2 * I]) == 0) Units = I;
        Value.Size = 2 * Units;
    } else {
        Value.Size = std::min<std::size_t>(Node->ValueLength, Room);
    }
    return Value;
}

// The buffer: the block, padding to 32 bits, then the text area. The 8-bit copy of the text value at
// block offset O goes to text area offset 2 * O: a value of U units takes at most 4 * U bytes and a NUL
// there (no code page needs more than four bytes for one UTF-16 unit), and the next value starts at
// least U units and a header later, so copies never overlap.
std::size_t VersionInfoBufferSize(std::size_t BlockSize) {
    return Align4(BlockSize) + 2 * BlockSize + 1;
}

bool QueryVersionValue(std::span<std::byte> Buffer, std::string_view SubBlock, const void*& Value,
                       std::uint32_t& Length, const TLocale& Locale) {
    Value = nullptr;
    Length = 0;
    const std::optional<TVersionValue> Found = FindVersionValue(Buffer, SubBlock, Locale);
    if (!Found) return false;
    if (!Found->IsText) {
        Value = Buffer.data() + Found->Offset;
        Length = static_cast<std::uint32_t>(Found->Size);
        return true;
    }
    std::u16string Wide(Found->Size / 2, u'\0');
    for (std::size_t I = 0; I < Wide.size(); ++I)
        Wide[I] = static_cast<char16_t>(Le16(&Buffer[Found->Offset + 2 * I]));
    std::string Text = Locale.Utf16ToAnsi(Wide);
    Text.resize(std::min(Text.size(), 2 * Found->Size));

    const std::size_t Slot = Align4(Le16(Buffer.data())) + 2 * Found->Offset;
    if (Slot >= Buffer.size() || Buffer.size() - Slot <= Text.size()) return false; // no text area
    std::memcpy(&Buffer[Slot], Text.data(), Text.size());
    Buffer[Slot + Text.size()] = std::byte{0};
    Value = &Buffer[Slot];
    Length = Found->HasValue ? static_cast<std::uint32_t>(Text.size() + 1) : 0;
    return true;
}

namespace {

// Reads of a file of known size; a read that would pass its end fails without asking.
class TFileView {
  public:
    TFileView(const TReadAt& Read, std::uint64_t Size) : m_read(Read), m_size(Size) {}
    std::uint64_t Size() const { return m_size; }
    bool Read(std::uint64_t Offset, std::span<std::byte> Out) const {
        return Offset <= m_size && Out.size() <= m_size - Offset && m_read(Offset, Out);
    }

  private:
    const TReadAt& m_read;
    std::uint64_t m_size;
};

// The block at Offset, of which at most Available bytes are in the file.
std::vector<std::byte> ReadBlockAt(const TFileView& File, std::uint64_t Offset, std::uint64_t Available) {
    if (Offset > File.Size()) return {};
    Available = std::min(Available, File.Size() - Offset);
    std::array<std::byte, 2> Head;
    if (Available < NodeHeaderSize || !File.Read(Offset, Head)) return {};
    const std::uint16_t Length = Le16(Head.data());
    if (Length < NodeHeaderSize) return {};
    std::vector<std::byte> Block(Length);
    if (!File.Read(Offset, std::span(Block).first(std::min<std::uint64_t>(Length, Available)))) return {};
    return Block;
}

constexpr std::uint16_t Pe32Magic = 0x10B;
constexpr std::uint16_t Pe32PlusMagic = 0x20B;
constexpr std::size_t ResourceDirectoryIndex = 2;
constexpr std::uint32_t RtVersion = 16;
constexpr std::uint32_t VsVersionInfoId = 1;
constexpr std::uint32_t HighBit = 0x80000000;
constexpr std::size_t SectionHeaderSize = 40;

std::vector<std::byte> FromPe(const TFileView& File) {
    std::array<std::byte, 64> Dos;
    if (!File.Read(0, Dos) || Dos[0] != std::byte{'M'} || Dos[1] != std::byte{'Z'}) return {};
    const std::uint64_t PeOffset = Le32(&Dos[0x3C]);
    std::array<std::byte, 24> Nt; // signature and file header
    if (!File.Read(PeOffset, Nt) || std::memcmp(Nt.data(), "PE\0\0", 4) != 0) return {};
    const std::size_t SectionCount = Le16(&Nt[6]);
    const std::size_t OptionalSize = Le16(&Nt[20]);
    std::vector<std::byte> Optional(OptionalSize);
    if (OptionalSize < 2 || !File.Read(PeOffset + Nt.size(), Optional)) return {};
    std::size_t CountAt = 0;
    switch (Le16(Optional.data())) {
    case Pe32Magic:
        CountAt = 92;
        break;
    case Pe32PlusMagic:
        CountAt = 108;
        break;
    default:
        return {};
    }
    const std::size_t DirectoryAt = CountAt + 4 + 8 * ResourceDirectoryIndex;
    if (OptionalSize < DirectoryAt + 8 || Le32(&Optional[CountAt]) <= ResourceDirectoryIndex) return {};
    const std::uint32_t ResourceRva = Le32(&Optional[DirectoryAt]);
    if (ResourceRva == 0) return {};
    std::vector<std::byte> Sections(SectionCount * SectionHeaderSize);
    if (!File.Read(PeOffset + Nt.size() + OptionalSize, Sections)) return {};

    struct TPlace {
        std::uint64_t Offset;
        std::uint64_t Available;
    };
    const auto Locate = [&](std::uint64_t Rva) -> std::optional<TPlace> {
        for (std::size_t I = 0; I < SectionCount; ++I) {
            const std::byte* Section = &Sections[I * SectionHeaderSize];
            const std::uint32_t Address = Le32(Section + 12), RawSize = Le32(Section + 16);
            if (Rva >= Address && Rva - Address < RawSize)
                return TPlace{Le32(Section + 20) + (Rva - Address), RawSize - (Rva - Address)};
        }
        return std::nullopt;
    };
    const auto ReadResource = [&](std::uint64_t Offset, std::span<std::byte> Out) {
        const std::optional<TPlace> Place = Locate(ResourceRva + Offset);
        return Place && Place->Available >= Out.size() && File.Read(Place->Offset, Out);
    };
    // One level of the resource tree: the OffsetToData of the entry with the id Wanted, or of the
    // first entry when there is none with the id Preferred (0: no preference).
    const auto Pick = [&](std::uint32_t Directory, std::uint32_t Wanted,
                          std::uint32_t Preferred) -> std::optional<std::uint32_t> {
        std::array<std::byte, 16> Head;
        if (!ReadResource(Directory, Head)) return std::nullopt;
        std::vector<std::byte> Entries(8 * (std::size_t{Le16(&Head[12])} + Le16(&Head[14])));
        if (Entries.empty() || !ReadResource(std::uint64_t{Directory} + Head.size(), Entries))
            return std::nullopt;
        const std::uint32_t Id = Wanted ? Wanted : Preferred;
        for (std::size_t E = 0; Id && E < Entries.size(); E += 8)
            if (Le32(&Entries[E]) == Id) return Le32(&Entries[E + 4]);
        if (Wanted) return std::nullopt;
        return Le32(&Entries[4]);
    };
    const std::optional<std::uint32_t> Type = Pick(0, RtVersion, 0);
    if (!Type || !(*Type & HighBit)) return {};
    const std::optional<std::uint32_t> Name = Pick(*Type & ~HighBit, 0, VsVersionInfoId);
    if (!Name || !(*Name & HighBit)) return {};
    const std::optional<std::uint32_t> Language = Pick(*Name & ~HighBit, 0, 0);
    if (!Language || (*Language & HighBit)) return {};
    std::array<std::byte, 16> Data; // RVA, size, code page, reserved
    if (!ReadResource(*Language, Data)) return {};
    const std::optional<TPlace> Place = Locate(Le32(&Data[0]));
    if (!Place) return {};
    return ReadBlockAt(File, Place->Offset, std::min<std::uint64_t>(Place->Available, Le32(&Data[4])));
}

constexpr std::uint32_t ShtNobits = 8;
constexpr std::uint16_t ShnXindex = 0xFFFF;

std::vector<std::byte> FromElf(const TFileView& File) {
    std::array<std::byte, 64> Head{};
    if (!File.Read(0, std::span(Head).first(16)) || std::memcmp(Head.data(),
                                                                "\x7F"
                                                                "ELF",
                                                                4) != 0)
        return {};
    const bool Wide = Head[4] == std::byte{2};
    const bool Big = Head[5] == std::byte{2};
    if ((!Wide && Head[4] != std::byte{1}) || (!Big && Head[5] != std::byte{1})) return {};
    const auto U16 = [Big](const std::byte* P) { return Big ? Be16(P) : Le16(P); };
    const auto U32 = [Big](const std::byte* P) { return Big ? Be32(P) : Le32(P); };
    const auto Word = [&](const std::byte* P) -> std::uint64_t {
        return Wide ? (Big ? Be64(P) : Le64(P)) : U32(P);
    };
    if (!File.Read(0, std::span(Head).first(Wide ? 64 : 52))) return {};
    const std::uint64_t TableAt = Word(&Head[Wide ? 40 : 32]);
    const std::size_t EntrySize = U16(&Head[Wide ? 58 : 46]);
    std::uint64_t Count = U16(&Head[Wide ? 60 : 48]);
    std::uint64_t NamesIndex = U16(&Head[Wide ? 62 : 50]);
    const std::size_t MinEntrySize = Wide ? 64 : 40;
    if (TableAt == 0 || TableAt > File.Size() || EntrySize < MinEntrySize) return {};

    struct TSection {
        std::uint32_t Name, Type, Link;
        std::uint64_t Offset, Size;
    };
    const auto ReadSection = [&](std::uint64_t Index) -> std::optional<TSection> {
        std::array<std::byte, 64> S;
        if (Index >= (File.Size() - TableAt) / EntrySize) return std::nullopt;
        if (!File.Read(TableAt + Index * EntrySize, std::span(S).first(MinEntrySize))) return std::nullopt;
        if (Wide) return TSection{U32(&S[0]), U32(&S[4]), U32(&S[40]), Word(&S[24]), Word(&S[32])};
        return TSection{U32(&S[0]), U32(&S[4]), U32(&S[24]), U32(&S[16]), U32(&S[20])};
    };
    // Files with many sections keep the real count and the names' index in section 0.
    if (Count == 0 || NamesIndex == ShnXindex) {
        const std::optional<TSection> First = ReadSection(0);
        if (!First) return {};
        if (Count == 0) Count = First->Size;
        if (NamesIndex == ShnXindex) NamesIndex = First->Link;
    }
    const std::optional<TSection> Names = ReadSection(NamesIndex);
    if (!Names || NamesIndex >= Count) return {};
    std::vector<std::byte> Wanted(VersionSectionName.size() + 1);
    std::vector<std::byte> Candidate(Wanted.size());
    std::memcpy(Wanted.data(), VersionSectionName.data(), VersionSectionName.size());
    for (std::uint64_t I = 0; I < Count; ++I) {
        const std::optional<TSection> Section = ReadSection(I);
        if (!Section) break;
        if (Section->Type == ShtNobits || Section->Name >= Names->Size ||
            Names->Size - Section->Name < Candidate.size())
            continue;
        if (!File.Read(Names->Offset + Section->Name, Candidate) || Candidate != Wanted) continue;
        return ReadBlockAt(File, Section->Offset, Section->Size);
    }
    return {};
}

} // namespace

std::vector<std::byte> ExtractVersionBlock(const TReadAt& Read, std::uint64_t FileSize) {
    const TFileView File(Read, FileSize);
    std::vector<std::byte> Block = FromPe(File);
    return Block.empty() ? FromElf(File) : Block;
}

} // namespace Platform
