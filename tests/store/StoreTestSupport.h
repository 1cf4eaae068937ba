// Helpers for the store tests: the services the store is handed, store text from lines, running a piece
// of code as an unprivileged user, and a tiny file system that fills up. The temporary folders, whole
// files and exception messages come from tests/support.
#pragma once

#include "platform/Files.h"
#include "store/IniFiles32.h"
#include "tests/support/MessageOf.h"
#include "tests/support/TempFolder.h"
#include "text/LocaleText.h"

#include <functional>
#include <string>

namespace StoreTest {

/// The real files service and the process's locale, as the program hands them to its store.
Platform::TFiles& Files();
const Platform::TLocale& Locale();

/// Joins lines with CR LF after each, as the store writes them.
std::string CrLf(const TLineList& Lines);

/// Runs Fn in a child process as the user "nobody" when this process is privileged (otherwise as we
/// are) and returns what Fn returned. Paths Fn uses must be reachable for that user.
std::string AsUnprivileged(const std::function<std::string()>& Fn);

/// True when this process may mount file systems (the full-disk and read-only-folder tests need it).
bool CanMount();

/// A small tmpfs mounted at Dir (created if needed) for the lifetime of the object.
class SmallFileSystem {
  public:
    SmallFileSystem(const std::string& Dir, const std::string& Options);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool Mounted() const { return m_mounted; }
    /// Remounts it read-only: nothing in it can be created or changed, not even by root.
    void MakeReadOnly();

  private:
    std::string m_dir;
    bool m_mounted = false;
};

} // namespace StoreTest
