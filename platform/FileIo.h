// File services the store is written against: test for a plain file, create an empty file, read a whole
// file, and replace a whole file atomically so that a crash or a full disk never leaves half a file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Platform {

/// True when a plain file (not a folder) exists at Path; follows symbolic links.
bool IsPlainFile(const std::string& Path);

/// Creates an empty file readable and writable by its owner only. Returns 0 or the errno value.
int CreateEmptyFile(const std::string& Path);

/// Releases a TextBuffer.
struct TextBufferFree {
    std::size_t Capacity = 0;
    void operator()(char* Data) const noexcept;
};
/// A block of memory for a whole file's text. Large blocks are mapped on their own and marked for huge
/// pages, so that filling them takes a handful of page faults rather than one per four kilobytes.
using TextBuffer = std::unique_ptr<char, TextBufferFree>;

/// A buffer of Capacity bytes, not cleared.
TextBuffer AllocateTextBuffer(std::size_t Capacity);

/// A whole file's bytes, followed by one NUL byte that is not counted.
struct FileBytes {
    TextBuffer Data;
    std::size_t Size = 0;
};

/// Called after each piece read, while the new bytes are still in the processor's cache, with the
/// buffer (it moves only if the file grows while being read), the bytes read so far and the size the
/// file had when opened. Returns false when the rest of the file is not wanted.
using ChunkRead = std::function<bool(const char* Data, std::size_t Read, std::size_t Expected)>;

/// Reads the whole file into Bytes, a piece at a time. Returns 0 or the errno value.
int ReadWholeFile(const std::string& Path, FileBytes& Bytes, const ChunkRead& OnChunk = {});

/// Writes Bytes to Fd completely; false with errno set on failure. Replaceable for tests.
using WriteFn = std::function<bool(int Fd, std::string_view Bytes)>;

struct ReplaceResult {
    enum class Outcome { Replaced, CannotCreate, WriteFailed };
    Outcome Result = Outcome::Replaced;
    int Error = 0; ///< errno of the failure
};

/// Gives the next piece of the file's content; an empty piece ends it.
using ChunkSource = std::function<std::string_view()>;

/// Replaces the file at Path with the pieces that Source gives, in order: writes a temporary file in the same folder, flushes it to disk
/// and renames it over Path. A file marked read-only (no write right for its owner) or a folder that
/// does not allow new files gives CannotCreate and leaves Path untouched; a write or flush that fails
/// (a full disk) gives WriteFailed and also leaves Path untouched. A replaced file keeps its mode; a
/// new one is readable by its owner only. A symbolic link is written through to its target.
ReplaceResult ReplaceFile(const std::string& Path, const ChunkSource& Source, const WriteFn& Write = {});

/// The same for content held in one piece.
ReplaceResult ReplaceFile(const std::string& Path, std::string_view Bytes, const WriteFn& Write = {});

/// The system's text for an errno value ("Permission denied").
std::string SystemErrorText(int Error);

/// The input/output error text for an errno value ("File access denied", "I/O error 2").
std::string InOutErrorText(int Error);

} // namespace Platform
