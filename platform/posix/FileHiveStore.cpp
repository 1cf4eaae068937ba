#include "platform/posix/FileHiveStore.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Platform {
namespace {

std::string ParentOf(const std::string& Path) {
    auto Slash = Path.find_last_of('/');
    if (Slash == std::string::npos) return ".";
    if (Slash == 0) return "/";
    return Path.substr(0, Slash);
}

std::string HomeFolder() {
    if (const char* Home = std::getenv("HOME"); Home && *Home) return Home;
    std::vector<char> Buffer(16384);
    passwd Entry{};
    passwd* Found = nullptr;
    if (::getpwuid_r(::getuid(), &Entry, Buffer.data(), Buffer.size(), &Found) == 0 && Found) {
        return Found->pw_dir;
    }
    return ".";
}

THiveResult Refused(const std::string& Path, int Error) {
    return {false, "Cannot write \"" + Path + "\". " + SystemErrorText(Error)};
}

} // namespace

TFileHiveStore::TFileHiveStore(TFiles& Files, std::string Folder)
    : m_files(Files), m_folder(std::move(Folder)) {
    while (m_folder.size() > 1 && m_folder.back() == '/')
        m_folder.pop_back();
}

std::string TFileHiveStore::DefaultFolder() {
    const char* Config = std::getenv("XDG_CONFIG_HOME");
    std::string Base = Config && Config[0] == '/' ? std::string(Config) : HomeFolder() + "/.config";
    return Base + "/zivevide";
}

std::string TFileHiveStore::HivePath(HKEY Root) const {
    switch (Root) {
    case HKEY_CURRENT_USER:
        return m_folder + "/user.reg";
    case HKEY_LOCAL_MACHINE:
        return m_folder + "/system.reg";
    default:
        return {};
    }
}

THiveText TFileHiveStore::Load(HKEY Root) {
    const std::string Path = HivePath(Root);
    if (Path.empty()) return {THiveText::TState::Failed, {}, "No hive for this root key"};
    FileBytes Bytes;
    if (int E = m_files.ReadWholeFile(Path, Bytes, {})) {
        if (E == ENOENT) return {THiveText::TState::Missing, {}, {}};
        return {THiveText::TState::Failed, {}, "Cannot read \"" + Path + "\". " + SystemErrorText(E)};
    }
    return {THiveText::TState::Found, std::string(Bytes.Data.get(), Bytes.Size), {}};
}

// The files service has no question for rights, so this one looks at the disk itself.
THiveResult TFileHiveStore::CheckWritable(HKEY Root) {
    const std::string Path = HivePath(Root);
    if (Path.empty()) return {false, "No hive for this root key"};
    struct stat St;
    if (::stat(Path.c_str(), &St) == 0) {
        if (S_ISDIR(St.st_mode)) return Refused(Path, EISDIR);
        // The owner's write bit marks a file read-only even for a privileged user, as the file
        // replacement itself treats it.
        if (!(St.st_mode & S_IWUSR)) return Refused(Path, EACCES);
        if (::access(Path.c_str(), W_OK) != 0) return Refused(Path, errno);
    } else if (errno != ENOENT) {
        return Refused(Path, errno);
    }
    // The replacement is made beside the hive, so the folder (or, while it does not exist yet, the
    // nearest folder above it that Save would create it in) must take new files.
    std::string Folder = m_folder;
    while (::stat(Folder.c_str(), &St) != 0) {
        if (errno != ENOENT) return Refused(Folder, errno);
        std::string Parent = ParentOf(Folder);
        if (Parent == Folder) return Refused(Folder, ENOENT);
        Folder = std::move(Parent);
    }
    if (!S_ISDIR(St.st_mode)) return Refused(Folder, ENOTDIR);
    if (::access(Folder.c_str(), W_OK | X_OK) != 0) return Refused(Folder, errno);
    return {};
}

THiveResult TFileHiveStore::Save(HKEY Root, std::string_view Text) {
    const std::string Path = HivePath(Root);
    if (Path.empty()) return {false, "No hive for this root key"};
    if (int E = m_files.CreateFolder(m_folder)) return Refused(m_folder, E);
    bool Given = false;
    const ReplaceResult R = m_files.ReplaceFile(Path, [&]() -> std::string_view {
        if (Given) return {};
        Given = true;
        return Text;
    });
    if (R.Result != ReplaceResult::Outcome::Replaced) return Refused(Path, R.Error);
    return {};
}

} // namespace Platform
