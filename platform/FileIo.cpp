/*
 * Reads whole files into memory and replaces files through a temporary neighbour that is renamed
 * over the target. A read sizes its buffer from fstat, grows it if the file has grown, and may be
 * cut short by the caller's callback. A replace checks the target, copies its mode, writes and
 * flushes the pieces, and only then renames, so an error before that point leaves the old content
 * in place. Failures travel as errno values, which are saved before any cleanup call can change
 * them.
 */
#include "platform/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

// Below this size a buffer comes from the heap; above it, from a mapping of its own.
constexpr std::size_t kMapThreshold = 1 << 20;
// Files are read in pieces that fit the processor's cache, so a reader can work on each while it is there.
constexpr std::size_t kReadPiece = 256 * 1024;

bool WriteAll(int Fd, std::string_view Bytes) {
    while (!Bytes.empty()) {
        ssize_t N = ::write(Fd, Bytes.data(), Bytes.size());
        if (N < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write of nothing sets no errno, so one is supplied for callers that report it.
        if (N == 0) {
            errno = ENOSPC;
            return false;
        }
        Bytes.remove_prefix(static_cast<std::size_t>(N));
    }
    return true;
}

// Gives "." for "a.txt", "/" for "/a.txt" and "/x" for "/x/a.txt", so the result can always be
// opened as a folder.
std::string FolderOf(const std::string& Path) {
    auto Slash = Path.rfind('/');
    if (Slash == std::string::npos) return ".";
    if (Slash == 0) return "/";
    return Path.substr(0, Slash);
}

// The rename is an entry in the folder, so the folder needs its own flush to make it durable.
// Errors are ignored because the file has already been replaced by then.
void SyncFolder(const std::string& Folder) {
    int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0) return;
    ::fsync(Fd); // best effort: some file systems refuse to sync folders
    ::close(Fd);
}

} // namespace

// Capacity also tells how the block was obtained, so this test must stay the same as the one in
// AllocateTextBuffer.
void TextBufferFree::operator()(char* Data) const noexcept {
    if (Capacity >= kMapThreshold) {
        ::munmap(Data, Capacity);
    } else {
        delete[] Data;
    }
}

TextBuffer AllocateTextBuffer(std::size_t Capacity) {
    if (Capacity >= kMapThreshold) {
        void* P = ::mmap(nullptr, Capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (P == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        ::madvise(P, Capacity, MADV_HUGEPAGE);
#endif
        return TextBuffer(static_cast<char*>(P), TextBufferFree{Capacity});
    }
    // Capacity 0 marks a heap block whatever its real size; it is below the threshold, so delete[]
    // is chosen.
    return TextBuffer(new char[Capacity], TextBufferFree{0});
}

bool IsPlainFile(const std::string& Path) {
    struct stat St;
    return ::stat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

// Without O_TRUNC or O_EXCL, a file already at Path keeps its content and mode, and the result is
// still 0.
int CreateEmptyFile(const std::string& Path) {
    int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (Fd < 0) return errno;
    ::close(Fd);
    return 0;
}

int ReadWholeFile(const std::string& Path, FileBytes& Bytes, const ChunkRead& OnChunk) {
    int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) return errno;
    struct stat St;
    // Opening a folder for reading succeeds, so it is turned away here with EISDIR.
    int StatError = ::fstat(Fd, &St) != 0 ? errno : S_ISDIR(St.st_mode) ? EISDIR : 0;
    if (StatError) {
        ::close(Fd);
        return StatError;
    }
    // Room for the file as fstat sees it, plus a page so that reaching its end needs no copy.
    std::size_t Capacity = static_cast<std::size_t>(St.st_size) + 4096;
    Bytes.Data = AllocateTextBuffer(Capacity);
    Bytes.Size = 0;
    for (;;) {
        // One byte is held back for the closing NUL. A file of 1000 bytes gets a capacity of 5096,
        // so up to 5095 bytes fit before the buffer doubles.
        if (Bytes.Size + 1 == Capacity) { // the file has grown since fstat
            TextBuffer Bigger = AllocateTextBuffer(Capacity * 2);
            std::memcpy(Bigger.get(), Bytes.Data.get(), Bytes.Size);
            Bytes.Data = std::move(Bigger);
            Capacity *= 2;
        }
        // For that file of 1000 bytes, the read after the last byte still has room for 4095,
        // returns 0 and ends the loop without a copy.
        ssize_t N = ::read(Fd, Bytes.Data.get() + Bytes.Size, std::min(Capacity - 1 - Bytes.Size, kReadPiece));
        if (N < 0) {
            if (errno == EINTR) continue;
            int E = errno;
            ::close(Fd);
            return E;
        }
        if (N == 0) break;
        Bytes.Size += static_cast<std::size_t>(N);
        // A callback that returns false ends the read as a success: Bytes then holds the part read
        // so far, closed with a NUL, and the result is 0.
        if (OnChunk && !OnChunk(Bytes.Data.get(), Bytes.Size, static_cast<std::size_t>(St.st_size))) break;
    }
    Bytes.Data.get()[Bytes.Size] = '\0';
    ::close(Fd);
    return 0;
}

// Wraps Bytes as a source that gives it on the first call and an empty piece on the second. Empty
// Bytes end the source at once and leave an empty file.
ReplaceResult ReplaceFile(const std::string& Path, std::string_view Bytes, const FileSysCalls& Calls) {
    bool Given = false;
    return ReplaceFile(
        Path,
        [&]() -> std::string_view {
            if (Given) return {};
            Given = true;
            return Bytes;
        },
        Calls);
}

ReplaceResult ReplaceFile(const std::string& Path, const ChunkSource& Source, const FileSysCalls& Calls) {
    using Outcome = ReplaceResult::Outcome;
    std::string Target = Path;
    struct stat St;
    bool Exists = false;
    // rename would replace the link itself, so the path it resolves to becomes the target.
    if (::lstat(Path.c_str(), &St) == 0 && S_ISLNK(St.st_mode)) {
        if (char* Real = ::realpath(Path.c_str(), nullptr)) {
            Target = Real;
            std::free(Real);
        }
    }
    if (::stat(Target.c_str(), &St) == 0) {
        if (S_ISDIR(St.st_mode)) return {Outcome::CannotCreate, EISDIR};
        // The owner's write bit marks a file read-only even for a privileged user.
        if (!(St.st_mode & S_IWUSR)) return {Outcome::CannotCreate, EACCES};
        if (::access(Target.c_str(), W_OK) != 0) return {Outcome::CannotCreate, errno};
        Exists = true;
    }

    std::string Folder = FolderOf(Target);
    std::string Base = Target.substr(Target.rfind('/') == std::string::npos ? 0 : Target.rfind('/') + 1);
    // The temporary file must share the target's folder, since rename cannot cross file systems.
    // "/x/a.txt" gives "/x/.a.txt.tmp-XXXXXX"; the root is turned into an empty string to avoid a
    // double slash.
    std::string Temp = (Folder == "/" ? "" : Folder) + "/." + Base + ".tmp-XXXXXX";
    int Fd = ::mkostemp(Temp.data(), O_CLOEXEC);
    if (Fd < 0) return {Outcome::CannotCreate, errno};

    auto Fail = [&](Outcome O) {
        // Saved first, because close and unlink may overwrite errno.
        int E = errno;
        ::close(Fd);
        ::unlink(Temp.c_str());
        return ReplaceResult{O, E};
    };
    if (Exists) {
        // A replaced file that silently took the temporary file's owner-only mode would lock out the
        // others the user shared it with: a mode that cannot be kept fails the replace.
        const unsigned Mode = St.st_mode & 07777;
        if ((Calls.Chmod ? Calls.Chmod(Fd, Mode) : ::fchmod(Fd, Mode)) != 0) return Fail(Outcome::CannotCreate);
        // Only a privileged process may give a file away, so others skip this; a failure here does
        // not stop the replace.
        if (::geteuid() == 0) (void)!::fchown(Fd, St.st_uid, St.st_gid);
    }
    // Each piece is written before the next is asked for, so a source may reuse its buffer between
    // calls.
    for (std::string_view Chunk = Source(); !Chunk.empty(); Chunk = Source()) {
        bool Written = Calls.Write ? Calls.Write(Fd, Chunk) : WriteAll(Fd, Chunk);
        if (!Written) return Fail(Outcome::WriteFailed);
    }
    // The data must be on disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (::fsync(Fd) != 0) return Fail(Outcome::WriteFailed);
    // Handled without Fail, which would close the descriptor a second time.
    if (::close(Fd) != 0) {
        int E = errno;
        ::unlink(Temp.c_str());
        return {Outcome::WriteFailed, E};
    }
    if (::rename(Temp.c_str(), Target.c_str()) != 0) {
        int E = errno;
        ::unlink(Temp.c_str());
        return {Outcome::CannotCreate, E};
    }
    SyncFolder(Folder);
    return {};
}

// The Platform:: qualifier matters in these members: without it, the name would find the member
// itself and recurse.
bool TPosixFiles::IsPlainFile(const std::string& Path) { return Platform::IsPlainFile(Path); }

int TPosixFiles::CreateEmptyFile(const std::string& Path) { return Platform::CreateEmptyFile(Path); }

int TPosixFiles::ReadWholeFile(const std::string& Path, FileBytes& Bytes, const ChunkRead& OnChunk) {
    return Platform::ReadWholeFile(Path, Bytes, OnChunk);
}

ReplaceResult TPosixFiles::ReplaceFile(const std::string& Path, const ChunkSource& Source) {
    return Platform::ReplaceFile(Path, Source, m_calls);
}

std::string SystemErrorText(int Error) {
    char Buffer[256];
    // This form of strerror_r may return a fixed string and leave Buffer untouched, so only the
    // returned pointer is used.
    const char* Text = ::strerror_r(Error, Buffer, sizeof Buffer);
    return Text;
}

std::string InOutErrorText(int Error) {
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
    // The number is the errno value itself: ENOENT, which is 2 on Linux, gives "I/O error 2".
    default:
        return "I/O error " + std::to_string(Error);
    }
}

} // namespace Platform
