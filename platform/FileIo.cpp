#include "platform/FileIo.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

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

void SyncFolder(const std::string& Folder) {
    int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0) return;
    ::fsync(Fd); // best effort: some file systems refuse to sync folders
    ::close(Fd);
}

} // namespace

bool IsPlainFile(const std::string& Path) {
    struct stat St;
    return ::stat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

int CreateEmptyFile(const std::string& Path) {
    int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (Fd < 0) return errno;
    ::close(Fd);
    return 0;
}

int ReadWholeFile(const std::string& Path, std::string& Data) {
    int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) return errno;
    struct stat St;
    if (::fstat(Fd, &St) != 0) {
        int E = errno;
        ::close(Fd);
        return E;
    }
    if (S_ISDIR(St.st_mode)) {
        ::close(Fd);
        return EISDIR;
    }
    Data.clear();
    Data.resize(static_cast<std::size_t>(St.st_size));
    std::size_t Got = 0;
    for (;;) {
        if (Got == Data.size()) Data.resize(Data.size() + 65536); // the file may have grown
        ssize_t N = ::read(Fd, Data.data() + Got, Data.size() - Got);
        if (N < 0) {
            if (errno == EINTR) continue;
            int E = errno;
            ::close(Fd);
            return E;
        }
        if (N == 0) break;
        Got += static_cast<std::size_t>(N);
    }
    Data.resize(Got);
    ::close(Fd);
    return 0;
}

ReplaceResult ReplaceFile(const std::string& Path, std::string_view Bytes, const WriteFn& Write) {
    using Outcome = ReplaceResult::Outcome;
    std::string Target = Path;
    struct stat St;
    bool Exists = false;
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
    std::string Temp = (Folder == "/" ? "" : Folder) + "/." + Base + ".tmp-XXXXXX";
    int Fd = ::mkostemp(Temp.data(), O_CLOEXEC);
    if (Fd < 0) return {Outcome::CannotCreate, errno};

    auto Fail = [&](Outcome O) {
        int E = errno;
        ::close(Fd);
        ::unlink(Temp.c_str());
        return ReplaceResult{O, E};
    };
    if (Exists) {
        ::fchmod(Fd, St.st_mode & 07777);
        if (::geteuid() == 0) (void)!::fchown(Fd, St.st_uid, St.st_gid);
    }
    bool Written = Write ? Write(Fd, Bytes) : WriteAll(Fd, Bytes);
    if (!Written) return Fail(Outcome::WriteFailed);
    if (::fsync(Fd) != 0) return Fail(Outcome::WriteFailed);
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

std::string SystemErrorText(int Error) {
    char Buffer[256];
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
    default:
        return "I/O error " + std::to_string(Error);
    }
}

} // namespace Platform
