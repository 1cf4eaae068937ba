// The single-copy service on a lock file and a local (Unix domain) socket in a private folder of the
// user's (the runtime folder, or one in the user's cache folder), both named after the store file's
// identity: the same file reached through a link or another spelling of its path is the same store.
// The lock is an flock() on the lock file, so the system lets it go when a copy ends in any way.
// A later copy connects, writes "show" and waits for the running copy to hang up.
#pragma once

#include "platform/SingleInstance.h"

#include <QString>

#include <memory>
#include <string>

class QSocketNotifier;

namespace Platform {

class TLocalSocketInstance final : public TSingleInstance {
  public:
    /// Folder: where the lock and socket go; empty for the user's private folder.
    explicit TLocalSocketInstance(const std::string& StorePath, QString Folder = {});
    ~TLocalSocketInstance() override;

    bool TryLock() override;
    void Listen() override;
    bool ActivateRunning(int TimeoutMs) override;

    /// The lock file's path, for tests.
    QString LockPath() const { return m_name + QStringLiteral(".lock"); }

  private:
    std::string m_storePath;
    QString m_folder;
    QString m_name;
    int m_lock = -1; // the lock file, held with flock() while this copy runs
    int m_listener = -1;
    std::unique_ptr<QSocketNotifier> m_accepting;
};

/// The user's private folder for the lock and socket: $XDG_RUNTIME_DIR when it is a folder owned by the
/// user that nobody else may write to, otherwise "zivevide" in the user's cache folder, made with mode
/// 0700 and checked the same way. Throws Exception when neither is usable.
QString PrivateRuntimeFolder();

/// The store file's identity: its path with every link and "." or ".." resolved (for a file that does
/// not exist yet, its folder's resolved path and its name).
std::string StoreIdentity(const std::string& StorePath);

} // namespace Platform
