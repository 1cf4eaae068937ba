// The end of the session on POSIX signals and the session manager: SIGTERM, SIGHUP and SIGINT are turned
// into a call on the event loop (through a socket pair the handler writes one byte into), and so is
// Qt's request to save the session's data.
#pragma once

#include "platform/SessionEnd.h"

#include <memory>

class QSocketNotifier;

namespace Platform {

class TSignalSessionEnd final : public TSessionEnd {
  public:
    TSignalSessionEnd();
    ~TSignalSessionEnd() override;
    TSignalSessionEnd(const TSignalSessionEnd&) = delete;
    TSignalSessionEnd& operator=(const TSignalSessionEnd&) = delete;

    /// Only one may be installed in a process, since a signal has one handler.
    void Install() override;

  private:
    void Uninstall();
    int m_pipe[2] = {-1, -1};
    bool m_installed = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace Platform
