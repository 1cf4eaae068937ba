// The end of the desktop session as it reaches the program: the session manager's request to save, or
// SIGTERM (SIGHUP when the terminal goes, SIGINT on Ctrl+C) where there is none.
#pragma once

#include <functional>

namespace Platform {

class TSessionEnd {
  public:
    virtual ~TSessionEnd() = default;
    /// Starts listening for the end. Throws Exception with the reason when it cannot (the signal
    /// pipe or a handler could not be installed); the program then runs without it.
    virtual void Install() = 0;
    /// Called on the event loop when the session ends.
    std::function<void()> OnEnding;
};

} // namespace Platform
