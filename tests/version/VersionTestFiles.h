// Small executables for the version library's tests: a PE file whose resource directory holds one
// RT_VERSION resource, and an ELF file with a version section, in each word size and byte order.
#pragma once

#include "version/VersionBlock.h"
#include "version/VersionBlockWriter.h"

#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace VersionTestFiles {

class TBytes {
  public:
    explicit TBytes(bool Big = false) : m_big(Big) {}
    std::vector<std::byte>& Data() { return m_data; }
    std::size_t Size() const { return m_data.size(); }
    void Reserve(std::size_t Size) {
        if (m_data.size() < Size) m_data.resize(Size);
    }
    void Put(std::size_t At, std::uint64_t Value, int Bytes) {
        Reserve(At + Bytes);
        for (int I = 0; I < Bytes; ++I)
            m_data[At + (m_big ? Bytes - 1 - I : I)] = static_cast<std::byte>(Value >> (8 * I) & 0xFF);
    }
    void Put(std::size_t At, std::span<const std::byte> Bytes) {
        Reserve(At + Bytes.size());
        std::copy(Bytes.begin(), Bytes.end(), m_data.begin() + static_cast<std::ptrdiff_t>(At));
    }
    void Put(std::size_t At, std::string_view Text) { Put(At, std::as_bytes(std::span(Text))); }

  private:
    bool m_big;
    std::vector<std::byte> m_data;
};

/// Where things are in a file made by MakePe or MakeElf.
struct TImage {
    std::vector<std::byte> Bytes;
    std::size_t BlockAt = 0;
    std::size_t Needed = 0; ///< the length of the shortest beginning of the file the block is found in
};

/// A PE file (PE32, or PE32+ when Plus) with one section, .rsrc, holding the resource tree
/// RT_VERSION / Name / Language with Block as its data.
inline TImage MakePe(std::span<const std::byte> Block, bool Plus, std::uint32_t Name = 1,
                     std::uint16_t Language = 0x0809) {
    TBytes F;
    const std::size_t Pe = 0x40, Optional = Pe + 24, OptionalSize = Plus ? 240 : 224;
    const std::size_t Sections = Optional + OptionalSize, Raw = 0x200, Rva = 0x1000;
    F.Put(0, "MZ");
    F.Put(0x3C, Pe, 4);
    F.Put(Pe, std::string_view("PE\0\0", 4));
    F.Put(Pe + 4, Plus ? 0x8664 : 0x14C, 2); // machine
    F.Put(Pe + 6, 1, 2);                     // one section
    F.Put(Pe + 20, OptionalSize, 2);
    F.Put(Pe + 22, 0x2102, 2); // executable DLL
    F.Put(Optional, Plus ? 0x20B : 0x10B, 2);
    const std::size_t Count = Plus ? 108 : 92;
    F.Put(Optional + Count, 16, 4); // data directories
    // The resource tree: three directories of one entry each, the data entry, then the block.
    const std::size_t TypeDir = 0x18, NameDir = 0x30, Entry = 0x48, Data = 0x58;
    const std::size_t Size = Data + Block.size();
    F.Put(Optional + Count + 4 + 16, Rva, 4);
    F.Put(Optional + Count + 4 + 20, Size, 4);
    F.Put(Sections, ".rsrc");
    F.Put(Sections + 8, Size, 4);
    F.Put(Sections + 12, Rva, 4);
    F.Put(Sections + 16, (Size + 0x1FF) & ~std::size_t{0x1FF}, 4);
    F.Put(Sections + 20, Raw, 4);
    F.Put(Sections + 36, 0x40000040, 4); // initialised data, readable
    const auto Directory = [&](std::size_t At, std::uint32_t Id, std::uint32_t Target) {
        F.Put(Raw + At + 14, 1, 2);
        F.Put(Raw + At + 16, Id, 4);
        F.Put(Raw + At + 20, Target, 4);
    };
    Directory(0, 16, 0x80000000 | TypeDir);
    Directory(TypeDir, Name, 0x80000000 | NameDir);
    Directory(NameDir, Language, Entry);
    F.Put(Raw + Entry, Rva + Data, 4);
    F.Put(Raw + Entry + 4, Block.size(), 4);
    F.Put(Raw + Data, Block);
    F.Reserve(Raw + ((Size + 0x1FF) & ~std::size_t{0x1FF}));
    // The headers all come before the block; the block needs its own header.
    return {std::move(F.Data()), Raw + Data, Raw + Data + 6};
}

/// An ELF file (ELF64 when Wide, big-endian when Big) with the sections: none, .shstrtab, .text (a few
/// bytes) and the version section holding Block. With Extended it keeps the section count and the
/// names' index in section 0, as files with very many sections do.
inline TImage MakeElf(std::span<const std::byte> Block, bool Wide, bool Big, bool Extended = false) {
    TBytes F(Big);
    const std::string Names =
        std::string("\0.shstrtab\0.text\0", 17) + std::string(Platform::VersionSectionName) + '\0';
    const std::size_t HeadSize = Wide ? 64 : 52, EntrySize = Wide ? 64 : 40;
    const std::size_t NamesAt = HeadSize, TextAt = NamesAt + Names.size(),
                      BlockAt = (TextAt + 4 + 3) & ~std::size_t{3};
    const std::size_t TableAt = (BlockAt + Block.size() + 7) & ~std::size_t{7};
    F.Put(0, "\x7F"
             "ELF");
    F.Put(4, Wide ? 2 : 1, 1);
    F.Put(5, Big ? 2 : 1, 1);
    F.Put(6, 1, 1);
    F.Put(16, 1, 2); // relocatable
    F.Put(20, 1, 4);
    F.Put(Wide ? 40 : 32, TableAt, Wide ? 8 : 4);
    F.Put(Wide ? 52 : 40, HeadSize, 2);
    F.Put(Wide ? 58 : 46, EntrySize, 2);
    F.Put(Wide ? 60 : 48, Extended ? 0 : 4, 2);
    F.Put(Wide ? 62 : 50, Extended ? 0xFFFF : 1, 2);
    F.Put(NamesAt, Names);
    F.Put(TextAt, "\x90\x90\x90\xC3");
    F.Put(BlockAt, Block);
    const auto Section = [&](std::size_t Index, std::uint32_t Name, std::uint32_t Type, std::uint64_t Offset,
                             std::uint64_t Size, std::uint32_t Link) {
        const std::size_t At = TableAt + Index * EntrySize;
        F.Put(At, Name, 4);
        F.Put(At + 4, Type, 4);
        F.Put(At + (Wide ? 24 : 16), Offset, Wide ? 8 : 4);
        F.Put(At + (Wide ? 32 : 20), Size, Wide ? 8 : 4);
        F.Put(At + (Wide ? 40 : 24), Link, 4);
    };
    F.Reserve(TableAt + 4 * EntrySize);
    Section(0, 0, 0, 0, Extended ? 4 : 0, Extended ? 1 : 0);
    Section(1, 1, 3, NamesAt, Names.size(), 0);
    Section(2, 11, 1, TextAt, 4, 0);
    Section(3, 17, 1, BlockAt, Block.size(), 0);
    const std::size_t Size = F.Size(); // the section headers come last
    return {std::move(F.Data()), BlockAt, Size};
}

/// A description with one string table of the given entries and its translation.
inline Platform::TVersionDescription Table(const std::string& Name,
                                           std::vector<std::pair<std::string, std::string>> Entries) {
    Platform::TVersionDescription D;
    D.FileVersion = {1, 2, 3, 4};
    D.ProductVersion = {1, 2, 0, 0};
    D.StringTables.push_back({Name, std::move(Entries)});
    D.Translations.emplace_back(static_cast<std::uint16_t>(std::stoul(Name.substr(0, 4), nullptr, 16)),
                                static_cast<std::uint16_t>(std::stoul(Name.substr(4), nullptr, 16)));
    return D;
}

inline void WriteFile(const std::string& Path, std::span<const std::byte> Bytes) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

/// Reads Bytes as a file image.
inline std::vector<std::byte> ExtractFrom(std::span<const std::byte> Bytes) {
    return Platform::ExtractVersionBlock(
        [Bytes](std::uint64_t Offset, std::span<std::byte> Out) {
            if (Offset > Bytes.size() || Out.size() > Bytes.size() - Offset) return false;
            std::copy_n(Bytes.begin() + static_cast<std::ptrdiff_t>(Offset), Out.size(), Out.begin());
            return true;
        },
        Bytes.size());
}

} // namespace VersionTestFiles
