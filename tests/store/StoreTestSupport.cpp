/*
 * Gives store tests shared services, a way to run code without root, and a tmpfs that lives as
 * long as its object. CanMount finds out by really mounting on a temporary folder and undoing it.
 * A failed mount in SmallFileSystem does not throw; it shows in Mounted() and leaves a plain
 * folder.
 */
#include "tests/store/StoreTestSupport.h"

#include "platform/posix/FileIo.h"

#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace StoreTest {

Platform::TFiles& Files() {
    static Platform::TPosixFiles Instance;
    return Instance;
}

const Platform::TLocale& Locale() {
    static const Platform::TLocale Instance;
    return Instance;
}

std::string CrLf(const TLineList& Lines) {
    std::string Text;
    for (const auto& L : Lines)
        Text += L + "\r\n";
    return Text;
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
        // Groups go first and the user last: once setuid has given up root, the other two calls
        // would be refused.
        if (::setgroups(0, nullptr) != 0 || ::setgid(Gid) != 0 || ::setuid(Uid) != 0) {
            Result = "setuid failed";
        } else {
            Result = Fn();
        }
        (void)!::write(Pipe[1], Result.data(), Result.size());
        ::_exit(0);
    }
    ::close(Pipe[1]);
    // The read loop ends only when no write end is open, hence the close above. The wait comes
    // after it, since a child blocked on a full pipe would never exit.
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
    TTempFolder Dir;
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
    // MNT_DETACH lets the unmount succeed even while files in it are open.
    if (m_mounted) ::umount2(m_dir.c_str(), MNT_DETACH);
}

} // namespace StoreTest
