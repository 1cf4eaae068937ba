#include "platform/posix/StoreLocation.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform {

std::string UserDataFolderFrom(const char* XdgDataHome, const char* Home) {
    if (XdgDataHome && XdgDataHome[0] == '/') return std::string(XdgDataHome) + "/zivevide";
    return std::string(Home ? Home : "") + "/.local/share/zivevide";
}

TStoreLocation ChooseStoreLocation(const std::string& BesideStore, const TFolderFacts& ExeFolder,
                                   unsigned User, const char* XdgDataHome, const char* Home) {
    // A folder someone else may write is one where another user could replace the store, or plant a
    // link in its name; the root-owned /usr/bin of a system install is shared by every user.
    // Root owns the system's folders as well: /usr is the package manager's and may be read-only, so a
    // root user of a system install keeps a store of its own like every other user.
    const bool SystemFolder = User == 0 && BesideStore.starts_with("/usr/");
    const bool Private =
        ExeFolder.IsFolder && ExeFolder.Owner == User && (ExeFolder.Mode & 022) == 0 && !SystemFolder;
    if (Private) return {BesideStore, true, {}};
    const std::string Name = BesideStore.substr(BesideStore.rfind('/') + 1);
    return {UserDataFolderFrom(XdgDataHome, Home) + "/" + Name, false,
            std::string(Home ? Home : "") + "/.local/bin/" + Name};
}

TFolderFacts FolderFactsOf(const std::string& Folder) {
    struct stat St;
    if (::lstat(Folder.c_str(), &St) != 0 || !S_ISDIR(St.st_mode)) return {};
    return {true, St.st_uid, static_cast<unsigned>(St.st_mode & 07777)};
}

std::string UserHome() {
    if (const char* Home = std::getenv("HOME"); Home && Home[0] == '/') return Home;
    long Size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> Buffer(Size > 0 ? static_cast<std::size_t>(Size) : 16384);
    passwd Entry;
    passwd* Found = nullptr;
    if (::getpwuid_r(::getuid(), &Entry, Buffer.data(), Buffer.size(), &Found) == 0 && Found &&
        Found->pw_dir && Found->pw_dir[0] == '/')
        return Found->pw_dir;
    return {};
}

TStoreLocation StoreLocationOf(const std::string& BesideStore) {
    const std::string Folder = BesideStore.substr(0, BesideStore.rfind('/'));
    const std::string Home = UserHome();
    return ChooseStoreLocation(BesideStore, FolderFactsOf(Folder.empty() ? "/" : Folder), ::getuid(),
                               std::getenv("XDG_DATA_HOME"), Home.c_str());
}

} // namespace Platform
