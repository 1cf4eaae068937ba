// Writes a version block in the VS_VERSIONINFO layout from a description: the build's generator makes
// the program's own block with it, and tests make blocks for their files. Not part of the program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

struct TVersionDescription {
    std::array<std::uint16_t, 4> FileVersion{}; ///< most significant part first: 2.2.3.16
    std::array<std::uint16_t, 4> ProductVersion{};
    std::uint32_t FileFlagsMask = 0x3F;
    std::uint32_t FileFlags = 0;
    std::uint32_t FileOs = 0x4;   ///< VOS__WINDOWS32
    std::uint32_t FileType = 0x1; ///< VFT_APP
    std::uint32_t FileSubtype = 0;
    struct TStringTable {
        std::string Name; ///< language and code page in hexadecimal: "080904E4"
        std::vector<std::pair<std::string, std::string>> Entries; ///< name and value, UTF-8, in order
    };
    std::vector<TStringTable> StringTables;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> Translations; ///< language, code page
};

/// The block for Description: the fixed part, a StringFileInfo node with the string tables (left out
/// when there are none), a VarFileInfo node with the translations (left out when there are none).
/// Text is stored in UTF-16 with its NUL. Throws std::invalid_argument on text that is not UTF-8 or a
/// block longer than 65535 bytes.
std::vector<std::byte> WriteVersionBlock(const TVersionDescription& Description);

/// Reads a description from its text form, one statement a line ('#' starts a comment line):
///   FILEVERSION 2.2.3.16        PRODUCTVERSION 2.2.3.16
///   FILEFLAGSMASK, FILEFLAGS, FILEOS, FILETYPE, FILESUBTYPE <number, 0x for hexadecimal>
///   TRANSLATION <language> <code page>
///   BLOCK <name>                  starts a string table
///   VALUE <name> = <text>         an entry of the last string table; the text is trimmed, may be empty
/// Throws std::invalid_argument naming the line of the first mistake.
TVersionDescription ParseVersionDescription(std::string_view Text);

} // namespace Platform
