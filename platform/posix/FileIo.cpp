#include "platform/posix/FileIo.h"
#include "platform/posix/StoreLocation.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <system_error>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Platform {
namespace {

// Files are read in pieces that fit the processor's cache, so a reader can work on each while it is there.
constexpr std::size_t kReadPiece = 256 * 1024;

bool WriteAll(int Fd, std::string_view Bytes) {
    while (!Bytes.empty()) {
        ssize_t N = ::write(Fd, Bytes.data(), Bytes.size());
        if (N < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (N == 0) {
            errno = ENOSPC;
            return false;
        }
        Bytes.remove_prefix(static_cast<std::size_t>(N));
    }
    return true;
}

std::string FolderOf(const std::string& Path) {
    auto Slash = Path.rfind('/');
    if (Slash == std::string::npos) return ".";
    if (Slash == 0) return "/";
    return Path.substr(0, Slash);
}

// Why the file at Path (St its status) may not be replaced, or 0: a folder is no file, and the owner's
// write bit marks a file read-only even for a privileged user.
int WriteRefusal(const std::string& Path, const struct stat& St) {
    if (S_ISDIR(St.st_mode)) return EISDIR;
    if (!(St.st_mode & S_IWUSR)) return EACCES;
    return ::access(Path.c_str(), W_OK) != 0 ? errno : 0;
}

// Whether the entry St describes was last changed at least Age ago.
bool IsOlderThan(const struct stat& St, std::chrono::seconds Age) {
    return std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(St.st_mtime) >= Age;
}

FileStamp StampFrom(const struct stat& St) {
    return {true, static_cast<std::uint64_t>(St.st_dev), static_cast<std::uint64_t>(St.st_ino),
            static_cast<std::uint64_t>(St.st_size),
            static_cast<std::int64_t>(St.st_mtim.tv_sec) * 1'000'000'000 + St.st_mtim.tv_nsec};
}

// Looks at the file at Path for a replace that displaces it: its stamp, and its bytes unless the stamp
// is Expected.
void LookAtDisplaced(const std::string& Path, const FileStamp& Expected, Displaced& Seen) {
    struct stat St;
    Seen.Found = ::stat(Path.c_str(), &St) == 0;
    if (!Seen.Found) return;
    Seen.AsExpected = StampFrom(St) == Expected;
    if (!Seen.AsExpected) Seen.ReadError = ReadWholeFile(Path, Seen.Bytes);
}

// Closes Fd, a file whose name is gone: a small one at once, a large one on a thread of its own, since
// the last close frees its blocks.
void CloseAside(int Fd) {
    if (Fd < 0) return;
    struct stat St;
    if (::fstat(Fd, &St) != 0 || St.st_size < (off_t{1} << 20)) {
        ::close(Fd);
        return;
    }
    try {
        std::thread([Fd] { ::close(Fd); }).detach();
    } catch (const std::system_error&) {
        ::close(Fd); // no thread to be had: the caller waits
    }
}

// Puts the written file at Temp in the place of Target (Existed: a file was there when the replace
// began) and tells in Seen what it displaced.
int PutInPlace(const std::string& Temp, const std::string& Target, bool Existed, const FileStamp& Expected,
               Displaced& Seen, const FileSysCalls& Calls, int& DisplacedFd) {
    // A first write takes the free name with a link, which fails when a file has appeared meanwhile:
    // that one is then exchanged like any other.
    if (!Existed) {
        if (::link(Temp.c_str(), Target.c_str()) == 0) {
            ::unlink(Temp.c_str());
            return 0;
        }
        // A file system without hard links: renamed as any replace is.
        if (errno != EEXIST) return ::rename(Temp.c_str(), Target.c_str()) == 0 ? 0 : errno;
    }
    const int Swapped = Calls.Exchange ? Calls.Exchange(Temp, Target)
                                       : ::renameat2(AT_FDCWD, Temp.c_str(), AT_FDCWD, Target.c_str(), RENAME_EXCHANGE);
    if (Swapped == 0) {
        // The displaced file's name goes at once; its blocks are freed when its last descriptor closes
        // (DisplacedFd), which for a large file takes a while.
        DisplacedFd = ::open(Temp.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
        LookAtDisplaced(Temp, Expected, Seen);
        ::unlink(Temp.c_str());
        return 0;
    }
    // Some network file systems cannot exchange: the file in place is looked at as late as possible,
    // right before the rename. A file gone meanwhile has nothing to displace.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOENT) return errno;
    LookAtDisplaced(Target, Expected, Seen);
    return ::rename(Temp.c_str(), Target.c_str()) == 0 ? 0 : errno;
}

void SyncFolder(const std::string& Folder) {
    int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0) return;
    ::fsync(Fd); // best effort: some file systems refuse to sync folders
    ::close(Fd);
}

} // namespace

FileKind KindOf(const std::string& Path) {
    struct stat St;
    if (::stat(Path.c_str(), &St) != 0) return FileKind::Missing;
    return S_ISREG(St.st_mode) ? FileKind::Regular : S_ISDIR(St.st_mode) ? FileKind::Folder : FileKind::Other;
}

std::optional<std::string> ResolveLinks(const std::string& Path) {
    std::string Current = Path;
    for (int Hops = 0; Hops < 40; ++Hops) { // as many as the system follows
        struct stat St;
        if (::lstat(Current.c_str(), &St) != 0 || !S_ISLNK(St.st_mode)) return Current;
        if (St.st_uid != ::geteuid() && St.st_uid != 0) return std::nullopt;
        char Buffer[PATH_MAX];
        const ssize_t N = ::readlink(Current.c_str(), Buffer, sizeof Buffer);
        if (N < 0) return Current;
        std::string Target(Buffer, static_cast<std::size_t>(N));
        if (Target.empty()) return Current;
        if (Target.front() != '/') Target = FolderOf(Current) + "/" + Target;
        Current = std::move(Target);
    }
    return Current;
}

std::string TemporaryPrefix(const std::string& Path) {
    const std::size_t Slash = Path.rfind('/');
    return "." + Path.substr(Slash == std::string::npos ? 0 : Slash + 1) + ".tmp-";
}

int CreateEmptyFile(const std::string& Path) {
    // O_EXCL: a pipe or device that appeared meanwhile is never opened; O_NOFOLLOW with the links
    // resolved first, so a dangling link gets its target.
    const std::optional<std::string> Target = ResolveLinks(Path);
    if (!Target) return EPERM;
    int Fd = ::open(Target->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (Fd < 0) return errno == EEXIST && KindOf(Path) == FileKind::Regular ? 0 : errno;
    ::close(Fd);
    return 0;
}

int ReadWholeFile(const std::string& Path, FileBytes& Bytes, const ChunkRead& OnChunk) {
    // Without O_NONBLOCK a named pipe would block here until someone writes to it.
    int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) return errno;
    struct stat St;
    int StatError = ::fstat(Fd, &St) != 0  ? errno
                    : S_ISDIR(St.st_mode)  ? EISDIR
                    : !S_ISREG(St.st_mode) ? EINVAL
                                           : 0;
    if (StatError) {
        ::close(Fd);
        return StatError;
    }
    // Room for the file as fstat sees it, plus a page so that reaching its end needs no copy.
    std::size_t Capacity = static_cast<std::size_t>(St.st_size) + 4096;
    Bytes.Data = NewTextBuffer(Capacity);
    Bytes.Size = 0;
    for (;;) {
        if (Bytes.Size + 1 == Capacity) { // the file has grown since fstat
            TextBuffer Bigger = NewTextBuffer(Capacity * 2);
            std::memcpy(Bigger.get(), Bytes.Data.get(), Bytes.Size);
            Bytes.Data = std::move(Bigger);
            Capacity *= 2;
        }
        ssize_t N =
            ::read(Fd, Bytes.Data.get() + Bytes.Size, std::min(Capacity - 1 - Bytes.Size, kReadPiece));
        if (N < 0) {
            if (errno == EINTR) continue;
            int E = errno;
            ::close(Fd);
            return E;
        }
        if (N == 0) break;
        Bytes.Size += static_cast<std::size_t>(N);
        if (OnChunk && !OnChunk(Bytes.Data.get(), Bytes.Size, static_cast<std::size_t>(St.st_size))) break;
    }
    Bytes.Data.get()[Bytes.Size] = '\0';
    ::close(Fd);
    return 0;
}

ReplaceResult ReplaceFile(const std::string& Path, std::string_view Bytes, const FileSysCalls& Calls) {
    return ReplaceFile(Path, OnePiece(Bytes), Calls);
}

namespace {

// ReplaceFile; with Seen, the new file's place is taken as ExchangeFile takes it.
ReplaceResult Replace(const std::string& Path, const ChunkSource& Source, const FileSysCalls& Calls, WriteKind Kind,
                      const FileStamp* Expected, Displaced* Seen) {
    using Outcome = ReplaceResult::Outcome;
    const bool New = Kind == WriteKind::New;
    // A new file is never written through a link: nothing may be at its name.
    const std::optional<std::string> Resolved = New ? Path : ResolveLinks(Path);
    if (!Resolved) return {Outcome::CannotCreate, EPERM};
    const std::string& Target = *Resolved;
    struct stat St;
    bool Exists = false;
    if (New && ::lstat(Target.c_str(), &St) == 0) return {Outcome::CannotCreate, EEXIST};
    if (!New && ::stat(Target.c_str(), &St) == 0) {
        if (!S_ISDIR(St.st_mode) && !S_ISREG(St.st_mode)) return {Outcome::NotRegularFile, EINVAL};
        if (int E = WriteRefusal(Target, St)) return {Outcome::CannotCreate, E};
        Exists = true;
    }

    std::string Folder = FolderOf(Target);
    std::string Temp = (Folder == "/" ? "" : Folder) + "/" + TemporaryPrefix(Target) + "XXXXXX";
    int Fd = ::mkostemp(Temp.data(), O_CLOEXEC);
    if (Fd < 0) return {Outcome::CannotCreate, errno};

    auto Fail = [&](Outcome O) {
        int E = errno;
        ::close(Fd);
        ::unlink(Temp.c_str());
        return ReplaceResult{O, E};
    };
    if (Exists) {
        // A replaced file that silently took the temporary file's owner-only mode would lock out the
        // others the user shared it with: a mode that cannot be kept fails the replace.
        const unsigned Mode = St.st_mode & 07777;
        if ((Calls.Chmod ? Calls.Chmod(Fd, Mode) : ::fchmod(Fd, Mode)) != 0)
            return Fail(Outcome::CannotCreate);
        if (::geteuid() == 0) (void)!::fchown(Fd, St.st_uid, St.st_gid);
    } else if (Kind == WriteKind::Document) {
        // mkostemp made it for its owner only; a new document gets what the user's umask gives.
        const mode_t Mask = ::umask(0);
        ::umask(Mask);
        if ((Calls.Chmod ? Calls.Chmod(Fd, 0666 & ~Mask) : ::fchmod(Fd, 0666 & ~Mask)) != 0)
            return Fail(Outcome::CannotCreate);
    }
    off_t Offset = 0;
    for (std::string_view Chunk = Source(); !Chunk.empty(); Chunk = Source()) {
        bool Written = Calls.Write ? Calls.Write(Fd, Chunk) : WriteAll(Fd, Chunk);
        if (!Written) return Fail(Outcome::WriteFailed);
        // The disk starts on each piece while the next is made, so the sync below waits for less. A hint:
        // where it is not supported, the sync does all of it.
        (void)::sync_file_range(Fd, Offset, static_cast<off_t>(Chunk.size()), SYNC_FILE_RANGE_WRITE);
        Offset += static_cast<off_t>(Chunk.size());
    }
    if (::fsync(Fd) != 0) return Fail(Outcome::WriteFailed);
    struct stat Written;
    if (Seen && ::fstat(Fd, &Written) == 0) Seen->Written = StampFrom(Written);
    if (::close(Fd) != 0) {
        int E = errno;
        ::unlink(Temp.c_str());
        return {Outcome::WriteFailed, E};
    }
    if (Seen) {
        int DisplacedFd = -1;
        if (const int E = PutInPlace(Temp, Target, Exists, *Expected, *Seen, Calls, DisplacedFd)) {
            ::unlink(Temp.c_str());
            return {Outcome::CannotCreate, E};
        }
        SyncFolder(Folder);
        // After the folder's sync, which would otherwise wait for the blocks being freed.
        CloseAside(DisplacedFd);
        return {};
    }
    // A new file takes its name with link(), which fails when anything has taken it meanwhile; the
    // temporary name then goes.
    if ((New ? ::link(Temp.c_str(), Target.c_str()) : ::rename(Temp.c_str(), Target.c_str())) != 0) {
        int E = errno;
        ::unlink(Temp.c_str());
        return {Outcome::CannotCreate, E};
    }
    if (New) ::unlink(Temp.c_str());
    SyncFolder(Folder);
    return {};
}

} // namespace

ReplaceResult ReplaceFile(const std::string& Path, const ChunkSource& Source, const FileSysCalls& Calls,
                          WriteKind Kind) {
    return Replace(Path, Source, Calls, Kind, nullptr, nullptr);
}

ReplaceResult ExchangeFile(const std::string& Path, const ChunkSource& Source, const FileStamp& Expected,
                           Displaced& Seen, const FileSysCalls& Calls) {
    return Replace(Path, Source, Calls, WriteKind::Replace, &Expected, &Seen);
}

TPosixFiles::TPosixFiles(FileSysCalls Calls) : m_calls(std::move(Calls)) {
    // A store larger than the file-size limit must fail its save with an error, not end the program
    // half-way through writing.
    struct sigaction Ignore {};
    Ignore.sa_handler = SIG_IGN;
    sigemptyset(&Ignore.sa_mask);
    ::sigaction(SIGXFSZ, &Ignore, nullptr);
}

FileKind TPosixFiles::KindOf(const std::string& Path) {
    return Platform::KindOf(Path);
}

FileStamp TPosixFiles::StampOf(const std::string& Path) {
    struct stat St;
    if (::stat(Path.c_str(), &St) != 0) return {};
    return StampFrom(St);
}

ReplaceCheck TPosixFiles::CheckReplaceable(const std::string& Path) {
    struct stat St;
    if (::stat(Path.c_str(), &St) == 0) {
        if (int E = WriteRefusal(Path, St)) return {E, Path};
    } else if (errno != ENOENT) {
        return {errno, Path};
    }
    // The replacement is made beside the file, so its folder must take new files.
    std::string Folder = FolderOf(Path);
    while (::stat(Folder.c_str(), &St) != 0) {
        if (errno != ENOENT) return {errno, Folder};
        std::string Parent = FolderOf(Folder);
        if (Parent == Folder) return {ENOENT, Folder};
        Folder = std::move(Parent);
    }
    if (!S_ISDIR(St.st_mode)) return {ENOTDIR, Folder};
    if (::access(Folder.c_str(), W_OK | X_OK) != 0) return {errno, Folder};
    return {};
}

int TPosixFiles::RemoveLeftovers(const std::string& Path, std::chrono::seconds OlderThan) {
    const std::optional<std::string> Resolved = ResolveLinks(Path);
    if (!Resolved) return 0;
    const std::string& Target = *Resolved;
    const std::string Folder = FolderOf(Target), Prefix = TemporaryPrefix(Target);
    DIR* Dir = ::opendir(Folder.c_str());
    if (!Dir) return 0;
    int Removed = 0;
    while (const dirent* Entry = ::readdir(Dir)) {
        const std::string Name = Entry->d_name;
        // mkostemp's six characters follow the prefix.
        if (Name.size() != Prefix.size() + 6 || !Name.starts_with(Prefix)) continue;
        const std::string File = Folder + "/" + Name;
        struct stat St;
        if (::lstat(File.c_str(), &St) == 0 && S_ISREG(St.st_mode) && IsOlderThan(St, OlderThan) &&
            ::unlink(File.c_str()) == 0)
            ++Removed;
    }
    ::closedir(Dir);
    return Removed;
}

int TPosixFiles::CreateUniqueFolder(const std::string& Parent, std::string& Made) {
    std::string Template = Parent + "/XXXXXX";
    if (!::mkdtemp(Template.data())) return errno;
    Made = std::move(Template);
    return 0;
}

int TPosixFiles::RemoveFoldersOlderThan(const std::string& Parent, std::chrono::seconds Age) {
    DIR* Dir = ::opendir(Parent.c_str());
    if (!Dir) return 0;
    int Removed = 0;
    while (const dirent* Entry = ::readdir(Dir)) {
        const std::string Name = Entry->d_name;
        if (Name == "." || Name == "..") continue;
        const std::string Folder = Parent + "/" + Name;
        struct stat St;
        if (::lstat(Folder.c_str(), &St) != 0 || !S_ISDIR(St.st_mode) || !IsOlderThan(St, Age)) continue;
        if (DIR* Inner = ::opendir(Folder.c_str())) {
            while (const dirent* File = ::readdir(Inner))
                if (std::strcmp(File->d_name, ".") != 0 && std::strcmp(File->d_name, "..") != 0)
                    ::unlink((Folder + "/" + File->d_name).c_str());
            ::closedir(Inner);
        }
        if (::rmdir(Folder.c_str()) == 0) ++Removed;
    }
    ::closedir(Dir);
    return Removed;
}

int TPosixFiles::CreateFolder(const std::string& Path) {
    for (std::size_t Slash = Path.find('/', 1);; Slash = Path.find('/', Slash + 1)) {
        const std::string Part = Path.substr(0, Slash);
        if (::mkdir(Part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (Slash == std::string::npos) break;
    }
    return KindOf(Path) == FileKind::Folder ? 0 : ENOTDIR;
}

int TPosixFiles::RemoveFile(const std::string& Path) {
    return ::unlink(Path.c_str()) == 0 ? 0 : errno;
}

std::string TPosixFiles::UserDataFolder() {
    return UserDataFolderFrom(std::getenv("XDG_DATA_HOME"), UserHome().c_str());
}

int TPosixFiles::CreateEmptyFile(const std::string& Path) {
    return Platform::CreateEmptyFile(Path);
}

int TPosixFiles::ReadWholeFile(const std::string& Path, FileBytes& Bytes, const ChunkRead& OnChunk) {
    return Platform::ReadWholeFile(Path, Bytes, OnChunk);
}

ReplaceResult TPosixFiles::ReplaceFile(const std::string& Path, const ChunkSource& Source) {
    return Platform::ReplaceFile(Path, Source, m_calls);
}

ReplaceResult TPosixFiles::ExchangeFile(const std::string& Path, const ChunkSource& Source, const FileStamp& Expected,
                                        Displaced& Seen) {
    return Platform::ExchangeFile(Path, Source, Expected, Seen, m_calls);
}

ReplaceResult TPosixFiles::WriteDocument(const std::string& Path, const ChunkSource& Source) {
    return Platform::ReplaceFile(Path, Source, m_calls, WriteKind::Document);
}

ReplaceResult TPosixFiles::WriteNewFile(const std::string& Path, const ChunkSource& Source) {
    return Platform::ReplaceFile(Path, Source, m_calls, WriteKind::New);
}

int TPosixFiles::AppendToFile(const std::string& Path, std::string_view Bytes) {
    const std::optional<std::string> Target = ResolveLinks(Path);
    if (!Target) return EPERM;
    const int Fd = ::open(Target->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (Fd < 0) return errno;
    struct stat St;
    int Error = ::fstat(Fd, &St) != 0 ? errno : !S_ISREG(St.st_mode) ? EINVAL : 0;
    // One write: O_APPEND places it whole at the end, after whatever another process added.
    if (Error == 0) {
        const ssize_t N = ::write(Fd, Bytes.data(), Bytes.size());
        Error = N < 0 ? errno : static_cast<std::size_t>(N) != Bytes.size() ? ENOSPC : ::fsync(Fd) != 0 ? errno : 0;
    }
    ::close(Fd);
    return Error;
}

std::vector<std::string> TPosixFiles::FolderEntries(const std::string& Folder) {
    std::vector<std::string> Names;
    DIR* Dir = ::opendir(Folder.c_str());
    if (!Dir) return Names;
    while (const dirent* Entry = ::readdir(Dir))
        if (std::strcmp(Entry->d_name, ".") != 0 && std::strcmp(Entry->d_name, "..") != 0)
            Names.emplace_back(Entry->d_name);
    ::closedir(Dir);
    return Names;
}

std::string TPosixFiles::RealPathOf(const std::string& Path) {
    char* Real = ::realpath(Path.c_str(), nullptr);
    if (!Real) return Path;
    std::string Resolved = Real;
    std::free(Real);
    return Resolved;
}

int TPosixFiles::MoveFile(const std::string& From, const std::string& To) {
    // A hard link takes the new name only where none is, then the old name goes; between file systems
    // the bytes are copied into a new file instead.
    if (::link(From.c_str(), To.c_str()) == 0) return ::unlink(From.c_str()) == 0 ? 0 : errno;
    if (errno != EXDEV && errno != EPERM) return errno;
    FileBytes Bytes;
    if (const int E = Platform::ReadWholeFile(From, Bytes)) return E;
    const ReplaceResult R = WriteNewFile(To, OnePiece({Bytes.Data.get(), Bytes.Size}));
    if (R.Result != ReplaceResult::Outcome::Replaced) return R.Error;
    return ::unlink(From.c_str()) == 0 ? 0 : errno;
}

std::string TPosixFiles::PrivateFolder() {
    // The runtime folder is the user's alone and goes with the session; the cache folder stands in
    // where there is none.
    if (const char* Runtime = std::getenv("XDG_RUNTIME_DIR"); Runtime && Runtime[0] == '/') {
        struct stat St;
        if (::stat(Runtime, &St) == 0 && S_ISDIR(St.st_mode) && St.st_uid == ::geteuid() &&
            (St.st_mode & 077) == 0)
            return std::string(Runtime) + "/zivevide";
    }
    if (const char* Cache = std::getenv("XDG_CACHE_HOME"); Cache && Cache[0] == '/')
        return std::string(Cache) + "/zivevide";
    const char* Home = std::getenv("HOME");
    return std::string(Home && *Home ? Home : "") + "/.cache/zivevide";
}

} // namespace Platform
