// The files service: the file operations the store, the registry's hives and the window are written
// against. TPosixFiles (platform/posix/FileIo.h) is the real one; tests hand an in-memory fake or one that
// fails on demand.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

/// A block of memory for a whole file's text.
using TextBuffer = std::unique_ptr<char[]>;

/// A block of Capacity bytes, not cleared (a large file's block is then touched only where it is
/// written); throws std::bad_alloc when memory runs out.
inline TextBuffer NewTextBuffer(std::size_t Capacity) {
    return TextBuffer(new char[Capacity]);
}

/// A whole file's bytes, followed by one NUL byte that is not counted.
struct FileBytes {
    TextBuffer Data;
    std::size_t Size = 0;
};

/// Called after each piece read, while the new bytes are still in the processor's cache, with the
/// buffer (it moves only if the file grows while being read), the bytes read so far and the size the
/// file had when opened. Returns false when the rest of the file is not wanted.
using ChunkRead = std::function<bool(const char* Data, std::size_t Read, std::size_t Expected)>;

struct ReplaceResult {
    enum class Outcome { Replaced, CannotCreate, WriteFailed, NotRegularFile };
    Outcome Result = Outcome::Replaced;
    int Error = 0; ///< errno of the failure
};

/// Why a file cannot be replaced: the errno value (0: it can) and the path that refuses, the file's or a
/// folder's.
struct ReplaceCheck {
    int Error = 0;
    std::string Path;
};

/// Gives the next piece of the file's content; an empty piece ends it.
using ChunkSource = std::function<std::string_view()>;

/// A source that gives Bytes in one piece; Bytes must outlive it.
inline ChunkSource OnePiece(std::string_view Bytes) {
    return [Bytes, Given = false]() mutable -> std::string_view {
        if (Given) return {};
        Given = true;
        return Bytes;
    };
}

/// The errno value of a replace: 0 when the file was replaced.
inline int ErrorOf(const ReplaceResult& R) {
    return R.Result == ReplaceResult::Outcome::Replaced ? 0 : R.Error != 0 ? R.Error : EIO;
}

/// Makes a new file under the first name of Stem + Ext, Stem + "-2" + Ext, Stem + "-3" + Ext, ... (up to
/// a thousand) that Make does not refuse with EEXIST: Make(Name) returns 0 or the errno value. Gives the
/// name taken, or nothing when Make failed otherwise or every name was taken.
inline std::optional<std::string> MakeUnderFreeName(const std::string& Stem, const std::string& Ext,
                                                    const std::function<int(const std::string& Name)>& Make) {
    for (int Count = 1; Count <= 1000; ++Count) {
        std::string Name = Stem + (Count == 1 ? "" : "-" + std::to_string(Count)) + Ext;
        const int Error = Make(Name);
        if (Error == 0) return Name;
        if (Error != EEXIST) break;
    }
    return std::nullopt;
}

/// The system's text for an errno value ("Permission denied").
inline std::string SystemErrorText(int Error) {
    char Buffer[256];
    return ::strerror_r(Error, Buffer, sizeof Buffer);
}

/// The input/output error text for an errno value ("File access denied", "I/O error 2").
inline std::string InOutErrorText(int Error) {
    switch (Error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return "File access denied";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case ENOSPC:
        return "Disk full";
    case ENAMETOOLONG:
    case EINVAL:
        return "Invalid filename";
    default:
        return "I/O error " + std::to_string(Error);
    }
}

/// Who a file is and when it last changed, links followed: what tells a file apart from its own
/// earlier state without reading it. Exists is false when nothing is there.
struct FileStamp {
    bool Exists = false;
    std::uint64_t Device = 0, Inode = 0, Size = 0;
    std::int64_t ModifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

/// What a replace took out of the file's place: the file another program may have put there since the
/// caller last looked.
struct Displaced {
    /// The new file's stamp as written.
    FileStamp Written;
    /// A file stood in the place and was displaced (false for a first write).
    bool Found = false;
    /// It had the stamp the caller expected: its bytes were not read.
    bool AsExpected = false;
    /// Otherwise its bytes, or the errno value of reading them.
    FileBytes Bytes;
    int ReadError = 0;
};

/// What a path names, links followed.
enum class FileKind { Missing, Regular, Folder, Other };

class TFiles {
  public:
    virtual ~TFiles() = default;
    /// What is at Path, following links (a link whose target is missing gives Missing). Never throws.
    virtual FileKind KindOf(const std::string& Path) = 0;
    /// The stamp of the file at Path, following links. Never throws.
    virtual FileStamp StampOf(const std::string& Path) = 0;
    /// Creates an empty file readable and writable by its owner only, through a link whose target is
    /// missing; never opens what already exists. Returns 0 or the errno value.
    virtual int CreateEmptyFile(const std::string& Path) = 0;
    /// Reads the whole file into Bytes, calling OnChunk (if set) after each piece. Returns 0 or the errno
    /// value; throws std::bad_alloc when memory runs out.
    virtual int ReadWholeFile(const std::string& Path, FileBytes& Bytes, const ChunkRead& OnChunk) = 0;
    /// Replaces the file at Path with the pieces Source gives, atomically: on any failure the old file
    /// stays whole. A replaced file keeps its mode, a new one is readable by its owner only, a link is
    /// written through to its target. Returns the outcome; never throws for file errors.
    virtual ReplaceResult ReplaceFile(const std::string& Path, const ChunkSource& Source) = 0;
    /// Replaces the file at Path as ReplaceFile does, and tells in Seen what the new file displaced: the
    /// new file takes the old one's place in one step (the two are exchanged), and the old one is looked
    /// at before it is removed (its stamp compared with Expected, its bytes read when they differ), so
    /// that a change another program made up to that moment is never lost unseen. Where the file system
    /// cannot exchange files, the file in place is looked at right before the rename instead; nothing
    /// in place (a first write) is made with a link, which takes a free name only. Never throws for
    /// file errors.
    virtual ReplaceResult ExchangeFile(const std::string& Path, const ChunkSource& Source, const FileStamp& Expected,
                                       Displaced& Seen) = 0;
    /// Replaces a document the user writes, as ReplaceFile does, except that a new file gets the mode
    /// the user's umask gives (0644 with umask 022) instead of being readable by its owner only.
    virtual ReplaceResult WriteDocument(const std::string& Path, const ChunkSource& Source) = 0;
    /// Whether ReplaceFile(Path) may replace the file now, as far as rights go: a file at Path must be no
    /// folder and be writable (its owner's write bit set, which even a privileged user respects, and by
    /// this process); the folder it is replaced in, or while that does not exist the nearest folder above
    /// it (where CreateFolder would make the rest), must take new files. Creates nothing; never throws.
    virtual ReplaceCheck CheckReplaceable(const std::string& Path) = 0;
    /// Adds Bytes at the end of the file at Path in one write, so that additions of several processes
    /// never mix; a missing file is made, readable by its owner only. Links are followed as ReplaceFile
    /// follows them. Returns 0 or the errno value.
    virtual int AppendToFile(const std::string& Path, std::string_view Bytes) = 0;
    /// Writes a new file at Path with the pieces Source gives, readable by its owner only, whole or not
    /// at all. Anything already at Path, a link too, is left alone and gives CannotCreate with EEXIST,
    /// also when it appears while the file is written. Never throws for file errors.
    virtual ReplaceResult WriteNewFile(const std::string& Path, const ChunkSource& Source) = 0;
    /// Removes the temporary files that replaces of Path left behind when the process was killed, those
    /// last changed at least OlderThan ago. With no age, call only while no other process may be
    /// replacing Path. Returns how many were removed.
    virtual int RemoveLeftovers(const std::string& Path, std::chrono::seconds OlderThan = {}) = 0;
    /// Makes the folder and any missing parents, each new one readable by its owner only. Returns 0
    /// (also when it exists) or the errno value.
    virtual int CreateFolder(const std::string& Path) = 0;
    /// Makes a new folder with a name of its own inside Parent, readable by its owner only, and puts its
    /// path in Made. Returns 0 or the errno value.
    virtual int CreateUniqueFolder(const std::string& Parent, std::string& Made) = 0;
    /// Removes the folders inside Parent last changed at least Age ago, with the files in them. Returns
    /// how many were removed.
    virtual int RemoveFoldersOlderThan(const std::string& Parent, std::chrono::seconds Age) = 0;
    /// The names of the entries of Folder (no "." or ".."); empty when it cannot be read. Never throws.
    virtual std::vector<std::string> FolderEntries(const std::string& Folder) = 0;
    /// The path of the file Path names, every link resolved; Path itself when that fails. Never throws.
    virtual std::string RealPathOf(const std::string& Path) = 0;
    /// Moves the file From to the new name To (no file may be there), also to another file system.
    /// Returns 0 or the errno value.
    virtual int MoveFile(const std::string& From, const std::string& To) = 0;
    /// Removes a file. Returns 0 or the errno value.
    virtual int RemoveFile(const std::string& Path) = 0;
    /// The folder for files the program keeps for the user ($XDG_DATA_HOME/zivevide, by default
    /// ~/.local/share/zivevide); it may not exist yet. Never throws.
    virtual std::string UserDataFolder() = 0;
    /// The folder for files no one else may read while they are in use: zivevide in the user's runtime
    /// folder ($XDG_RUNTIME_DIR), or where there is none in the cache folder ($XDG_CACHE_HOME, by
    /// default ~/.cache); it may not exist yet. Never throws.
    virtual std::string PrivateFolder() = 0;
};

} // namespace Platform
