// The version block on bytes in memory: finding a value by its path in the published VS_VERSIONINFO
// layout, finding the block inside an executable (a PE file's RT_VERSION resource or an ELF file's
// version section), and the buffer that GetFileVersionInfo fills. Every read is checked against the
// bytes at hand, so a truncated or malformed file or block yields "nothing there", never a stray read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Platform {

class TLocale;

/// The ELF section in which the build puts a program's version block.
inline constexpr std::string_view VersionSectionName = ".zv_version";

/// Where a value lies inside a version block.
struct TVersionValue {
    std::size_t Offset = 0; ///< bytes from the block's start
    std::size_t Size = 0;   ///< bytes; for text, the UTF-16 units before the first NUL, times two
    bool IsText = false;    ///< the node's type says text (UTF-16) rather than binary
    bool HasValue = false;  ///< the node declares a value at all (its value length is not 0)
};

/// Finds the node at SubBlock ("\" or "" for the root, "\StringFileInfo\080904E4\FileVersion", ...;
/// empty path parts are skipped, keys match without regard to ASCII letter case) inside Block and gives
/// its value. Nothing when no node has that path. Only the first min(root length, Block's size) bytes
/// are read.
std::optional<TVersionValue> FindVersionValue(std::span<const std::byte> Block, std::string_view SubBlock,
                                              const TLocale& Locale);

/// Reads Out.size() bytes at Offset; false when they are not all there.
using TReadAt = std::function<bool(std::uint64_t Offset, std::span<std::byte> Out)>;

/// The version block of an executable of FileSize bytes read through Read: the RT_VERSION resource of a
/// PE file (name 1 if present, else the first; its first language) or the section VersionSectionName of
/// an ELF file. Exactly as long as its root says; bytes the file lacks are zero. Empty when the file is
/// neither, has no block, or its headers are malformed.
std::vector<std::byte> ExtractVersionBlock(const TReadAt& Read, std::uint64_t FileSize);

/// The size of the buffer that holds a block of BlockSize bytes and room for 8-bit copies of its text.
std::size_t VersionInfoBufferSize(std::size_t BlockSize);

/// VerQueryValue over a buffer laid out by VersionInfoBufferSize: see TVersionResources.
bool QueryVersionValue(std::span<std::byte> Buffer, std::string_view SubBlock, const void*& Value,
                       std::uint32_t& Length, const TLocale& Locale);

} // namespace Platform
