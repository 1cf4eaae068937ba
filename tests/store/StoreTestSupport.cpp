#include "tests/store/StoreTestSupport.h"

#include "platform/posix/FileIo.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace StoreTest {

Platform::TFiles& Files() {
    static Platform::TPosixFiles Instance;
    return Instance;
}

const Platform::TLocale& Locale() {
    static const Platform::TLocale Instance;
    return Instance;
}

TempDir::TempDir() {
    std::string Templ = (std::filesystem::temp_directory_path() / "zvstore-XXXXXX").string();
    if (!::mkdtemp(Templ.data())) throw std::runtime_error("mkdtemp failed");
    ::chmod(Templ.c_str(), 0777); // reachable for the unprivileged child of AsUnprivileged
    m_path = Templ;
}

TempDir::~TempDir() {
    std::error_code Ec;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, Ec);
    std::filesystem::remove_all(m_path, Ec);
}

void WriteBytes(const std::string& Path, const std::string& Bytes) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << Bytes;
    if (!Out) throw std::runtime_error("cannot write " + Path);
}

std::string ReadBytes(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
}

bool Exists(const std::string& Path) {
    return std::filesystem::exists(Path);
}

unsigned FileMode(const std::string& Path) {
    struct stat St {};
    ::stat(Path.c_str(), &St);
    return St.st_mode & 07777;
}

std::string CrLf(const TLineList& Lines) {
    std::string Text;
    for (const auto& L : Lines)
        Text += L + "\r\n";
    return Text;
}

std::string MessageOf(const std::function<void()>& Fn) {
    try {
        Fn();
    } catch (const std::exception& E) {
        return E.what();
    }
    return {};
}

std::string AsUnprivileged(const std::function<std::string()>& Fn) {
    if (::geteuid() != 0) return Fn();
    int Pipe[2];
    if (::pipe(Pipe) != 0) throw std::runtime_error("pipe failed");
    pid_t Child = ::fork();
    if (Child == 0) {
        ::close(Pipe[0]);
        const passwd* Nobody = ::getpwnam("nobody");
        uid_t Uid = Nobody ? Nobody->pw_uid : 65534;
        gid_t Gid = Nobody ? Nobody->pw_gid : 65534;
        std::string Result;
        if (::setgroups(0, nullptr) != 0 || ::setgid(Gid) != 0 || ::setuid(Uid) != 0) {
            Result = "setuid failed";
        } else {
            Result = Fn();
        }
        (void)!::write(Pipe[1], Result.data(), Result.size());
        ::_exit(0);
    }
    ::close(Pipe[1]);
    std::string Result;
    char Buf[512];
    for (ssize_t N; (N = ::read(Pipe[0], Buf, sizeof Buf)) > 0;)
        Result.append(Buf, static_cast<size_t>(N));
    ::close(Pipe[0]);
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    return Result;
}

bool CanMount() {
    TempDir Dir;
    if (::mount("tmpfs", Dir.Path().c_str(), "tmpfs", 0, "size=64k") != 0) return false;
    ::umount(Dir.Path().c_str());
    return true;
}

SmallFileSystem::SmallFileSystem(const std::string& Dir, const std::string& Options) : m_dir(Dir) {
    std::filesystem::create_directories(Dir);
    m_mounted = ::mount("tmpfs", Dir.c_str(), "tmpfs", 0, Options.c_str()) == 0;
}

void SmallFileSystem::MakeReadOnly() {
    if (::mount("tmpfs", m_dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        throw std::runtime_error("remount failed");
    }
}

SmallFileSystem::~SmallFileSystem() {
    if (m_mounted) ::umount2(m_dir.c_str(), MNT_DETACH);
}

} // namespace StoreTest
