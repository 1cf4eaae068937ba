// The file-watch service: tells the program when a file in a folder may have changed, so that changes
// another program makes (a sync engine, an editor) show at once instead of at the next periodic look.
// TInotifyWatch (platform/posix/InotifyWatch.h) is the real one; tests hand a fake they fire by hand.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Platform {

class TFileWatch {
  public:
    /// Whether an entry's name in the watched folder concerns the watcher.
    using NameFilter = std::function<bool(std::string_view Name)>;

    virtual ~TFileWatch() = default;
    /// Watches Folder from now on, in place of any folder watched before: calls OnChange on the event
    /// loop when an entry of the folder whose name Concerns accepts may have changed (created, written
    /// and closed, moved in or out, deleted), or when changes may have been missed (too many at once).
    /// A burst of changes may give one call or several. Returns 0 or the errno value (nothing is then
    /// watched and the caller relies on looking by itself).
    virtual int Watch(const std::string& Folder, NameFilter Concerns, std::function<void()> OnChange) = 0;
    /// Stops watching. Never throws.
    virtual void Stop() = 0;
};

} // namespace Platform
