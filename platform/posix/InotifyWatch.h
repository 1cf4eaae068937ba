// The file-watch service on Linux's inotify. Plain C++: the owner hands Fd() to its event loop and calls
// ReadEvents() whenever it is readable (main does so through a QSocketNotifier).
#pragma once

#include "platform/FileWatch.h"

namespace Platform {

class TInotifyWatch final : public TFileWatch {
  public:
    TInotifyWatch();
    ~TInotifyWatch() override;
    TInotifyWatch(const TInotifyWatch&) = delete;
    TInotifyWatch& operator=(const TInotifyWatch&) = delete;

    int Watch(const std::string& Folder, NameFilter Concerns, std::function<void()> OnChange) override;
    void Stop() override;

    /// The descriptor that becomes readable when events wait (non-blocking); -1 when inotify could not
    /// be set up.
    int Fd() const { return m_fd; }
    /// Reads every event waiting, without blocking, and calls OnChange once when any concerns the
    /// watcher. Returns whether it did.
    bool ReadEvents();

  private:
    int m_fd = -1;
    int m_watch = -1;
    NameFilter m_concerns;
    std::function<void()> m_onChange;
};

} // namespace Platform
