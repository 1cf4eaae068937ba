// The real files service on POSIX: test for a plain file, create an empty file, read a whole file, and
// replace a whole file atomically so that a crash or a full disk never leaves half a file.
#pragma once

#include "platform/Files.h"

#include <optional>

namespace Platform {

/// What is at Path, links followed.
FileKind KindOf(const std::string& Path);

/// The path a chain of symbolic links at Path ends in, also when its last target is missing; Path
/// itself when it is no link. Nothing when one of the links belongs to neither this user nor root: a link
/// someone else planted in a folder others can write is never followed to write a file of this user's.
std::optional<std::string> ResolveLinks(const std::string& Path);

/// Creates an empty file readable and writable by its owner only (through a dangling link of this user's
/// or root's, never over anything that exists). Returns 0 or the errno value (EPERM for a link of
/// someone else's).
int CreateEmptyFile(const std::string& Path);

/// Reads the whole file into Bytes, a piece at a time. Returns 0 or the errno value.
int ReadWholeFile(const std::string& Path, FileBytes& Bytes, const ChunkRead& OnChunk = {});

/// Writes Bytes to Fd completely; false with errno set on failure. Replaceable for tests.
using WriteFn = std::function<bool(int Fd, std::string_view Bytes)>;
/// Sets the mode of the file open at Fd; 0 or -1 with errno set. Replaceable for tests.
using ChmodFn = std::function<int(int Fd, unsigned Mode)>;

/// Exchanges the files at From and To in one step (renameat2 with RENAME_EXCHANGE); 0 or -1 with errno
/// set. Replaceable for tests, which play a file system that cannot exchange.
using ExchangeFn = std::function<int(const std::string& From, const std::string& To)>;

/// The system calls ReplaceFile makes that tests make fail on demand; empty members use the system's.
struct FileSysCalls {
    WriteFn Write;
    ChmodFn Chmod;
    ExchangeFn Exchange;
};

/// Replaces the file at Path with the pieces that Source gives, in order: writes a temporary file in the
/// same folder, flushes it to disk and renames it over Path. A file marked read-only (no write right for
/// its owner) or a folder that does not allow new files gives CannotCreate and leaves Path untouched;
/// anything but a regular file at Path (a device, a pipe) gives NotRegularFile and is not touched; a
/// write or flush that fails (a full disk, the file-size limit) gives WriteFailed and also leaves Path
/// untouched. A replaced file keeps its mode; a new one is readable by its owner only. A symbolic link
/// of this user's or root's is written through to its target, also when that target has gone; one of
/// anyone else's gives CannotCreate with EPERM and nothing is written.
/// How ReplaceFile treats the file at Path.
enum class WriteKind {
    Replace,  ///< as described there
    Document, ///< a new file gets the mode the user's umask gives instead
    New,      ///< only a new file: anything at Path, a link too, gives CannotCreate with EEXIST
};
ReplaceResult ReplaceFile(const std::string& Path, const ChunkSource& Source, const FileSysCalls& Calls = {},
                          WriteKind Kind = WriteKind::Replace);

/// ReplaceFile that tells what the new file displaced; see TFiles::ExchangeFile.
ReplaceResult ExchangeFile(const std::string& Path, const ChunkSource& Source, const FileStamp& Expected,
                           Displaced& Seen, const FileSysCalls& Calls = {});

/// The same for content held in one piece.
ReplaceResult ReplaceFile(const std::string& Path, std::string_view Bytes, const FileSysCalls& Calls = {});

/// The temporary file names ReplaceFile uses for Path begin with this: "." + name + ".tmp-".
std::string TemporaryPrefix(const std::string& Path);

/// The files service on the functions above. Making one also makes a write beyond the file-size limit
/// fail with an error (EFBIG) instead of ending the process with SIGXFSZ.
class TPosixFiles final : public TFiles {
  public:
    explicit TPosixFiles(FileSysCalls Calls = {});
    FileKind KindOf(const std::string& Path) override;
    FileStamp StampOf(const std::string& Path) override;
    int CreateEmptyFile(const std::string& Path) override;
    int ReadWholeFile(const std::string& Path, FileBytes& Bytes, const ChunkRead& OnChunk) override;
    ReplaceResult ReplaceFile(const std::string& Path, const ChunkSource& Source) override;
    ReplaceResult ExchangeFile(const std::string& Path, const ChunkSource& Source, const FileStamp& Expected,
                               Displaced& Seen) override;
    ReplaceResult WriteDocument(const std::string& Path, const ChunkSource& Source) override;
    ReplaceCheck CheckReplaceable(const std::string& Path) override;
    ReplaceResult WriteNewFile(const std::string& Path, const ChunkSource& Source) override;
    int AppendToFile(const std::string& Path, std::string_view Bytes) override;
    int RemoveLeftovers(const std::string& Path, std::chrono::seconds OlderThan = {}) override;
    int CreateUniqueFolder(const std::string& Parent, std::string& Made) override;
    int RemoveFoldersOlderThan(const std::string& Parent, std::chrono::seconds Age) override;
    int CreateFolder(const std::string& Path) override;
    std::vector<std::string> FolderEntries(const std::string& Folder) override;
    std::string RealPathOf(const std::string& Path) override;
    int MoveFile(const std::string& From, const std::string& To) override;
    int RemoveFile(const std::string& Path) override;
    std::string UserDataFolder() override;
    std::string PrivateFolder() override;

  private:
    FileSysCalls m_calls;
};

} // namespace Platform
