// The version library the program reads its own version resource with: the size of a file's version
// block, a copy of it, and the value at a path inside that copy. The block has the VS_VERSIONINFO layout
// (UTF-16 keys, 32-bit alignment); text values come back as 8-bit text in the locale's code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Platform {

class TVersionResources {
  public:
    virtual ~TVersionResources() = default;

    /// The size of the buffer GetFileVersionInfo needs for the version block of the file FileName
    /// (the block and room for its text values as 8-bit text); 0 when the file has no version block
    /// or cannot be read. Throws nothing but std::bad_alloc.
    virtual std::uint32_t GetFileVersionInfoSize(const std::string& FileName) = 0;

    /// Copies the version block of the file FileName into Data. False, with Data untouched, when the
    /// file has no version block or Data is smaller than GetFileVersionInfoSize says. Throws nothing
    /// but std::bad_alloc.
    virtual bool GetFileVersionInfo(const std::string& FileName, std::span<std::byte> Data) = 0;

    /// Finds the value at SubBlock inside Block, a buffer GetFileVersionInfo filled: "\" is the fixed
    /// part, "\VarFileInfo\Translation" the translation list, "\StringFileInfo\080904E4\FileVersion" a
    /// text entry (keys match without regard to ASCII letter case). Sets Value to the value's address
    /// inside Block and Length to its size: bytes for binary values; for text, the 8-bit text's bytes
    /// plus its terminating NUL, or 0 when the entry holds no text. False, with Length 0, when there is
    /// no such entry. Text values are converted into Block's spare room, never past its end; nothing is
    /// read outside Block. Throws nothing but std::bad_alloc.
    virtual bool VerQueryValue(std::span<std::byte> Block, const std::string& SubBlock, const void*& Value,
                               std::uint32_t& Length) = 0;
};

} // namespace Platform
