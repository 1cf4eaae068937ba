// Where the store file lives. Beside the executable when the user owns that folder and nobody else may
// write to it (an install in ~/.local/bin, a copy in a folder of one's own); otherwise, as in a
// system-wide install in /usr/bin, in the user's data folder, so that each user has a store of their own
// and nobody writes a store another user reads.
#pragma once

#include <string>

namespace Platform {

/// What lstat() tells of a folder: whether it is one (a link to a folder is not), its owner and its
/// permission bits.
struct TFolderFacts {
    bool IsFolder = false;
    unsigned Owner = 0;
    unsigned Mode = 0;
};

struct TStoreLocation {
    /// The store file's path.
    std::string Path;
    /// Whether Path lies beside the executable.
    bool BesideExecutable = false;
    /// Where an install in ~/.local/bin kept its store, to tell the user about when a store in the data
    /// folder is made; empty when the store lies beside the executable.
    std::string EarlierStore;
};

/// The folder for files the program keeps for the user: XdgDataHome + "/zivevide" when XdgDataHome is an
/// absolute path, else Home + "/.local/share/zivevide". Either may be null.
std::string UserDataFolderFrom(const char* XdgDataHome, const char* Home);

/// The store for a program run by the user User (the real user id) whose store beside the executable
/// would be BesideStore (an absolute path in the executable's resolved folder, ExeFolder): BesideStore
/// when ExeFolder is a folder owned by User without write permission for its group or others (and, for
/// root, not below /usr), else the same file name in UserDataFolderFrom(XdgDataHome, Home).
TStoreLocation ChooseStoreLocation(const std::string& BesideStore, const TFolderFacts& ExeFolder,
                                   unsigned User, const char* XdgDataHome, const char* Home);

/// lstat() of Folder; IsFolder is false when it fails.
TFolderFacts FolderFactsOf(const std::string& Folder);

/// The user's home: $HOME when it is an absolute path, else the password database's entry for the real
/// user; empty when neither tells.
std::string UserHome();

/// ChooseStoreLocation for this process: BesideStore's folder as lstat() finds it, the real user id,
/// $XDG_DATA_HOME and UserHome().
TStoreLocation StoreLocationOf(const std::string& BesideStore);

} // namespace Platform
