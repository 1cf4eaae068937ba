// The single-copy service: one running copy per store file, since two copies would each write their own
// jotlings over the other's. A later copy asks the running one to show its window, then ends.
#pragma once

#include <functional>

namespace Platform {

class TSingleInstance {
  public:
    virtual ~TSingleInstance() = default;
    /// Takes the store for this process. Returns false when another running copy holds it; throws
    /// Exception when the lock itself cannot be made (its folder is unusable).
    virtual bool TryLock() = 0;
    /// Starts answering later copies (after TryLock succeeded). Throws Exception with the reason when
    /// it cannot listen; the program then runs, but later copies cannot reach it.
    virtual void Listen() = 0;
    /// Asks the running copy to show its window, waiting up to TimeoutMs. Returns true when it answered.
    virtual bool ActivateRunning(int TimeoutMs) = 0;
    /// Called when a later copy asked for the window.
    std::function<void()> OnShowRequested;
};

} // namespace Platform
