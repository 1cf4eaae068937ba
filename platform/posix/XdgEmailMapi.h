// The mail hand-over on the desktop's xdg-email, found on PATH: it opens the user's mail client with a
// new message. The program runs it with an argument vector, never through a shell, so nothing a note
// holds is interpreted on the way. Arguments are passed in the locale's encoding, as xdg-email expects
// without --utf8. Sender names and addresses have no place on its command line and are left out.
// xdg-email ends only when the mail client has the message, which takes as long as the client takes to
// start (and 18 seconds when there is none): it is started and left to run, and Qt's event loop learns
// of its end through a process file descriptor, reaps it and passes its exit status on to OnDone.
#pragma once

#include "platform/Mapi.h"

#include <memory>
#include <string>
#include <vector>

class QObject;

namespace Platform {

class TXdgEmailMapi final : public TMapi {
  public:
    /// The answer for a message too long for a command line (Simple MAPI's MAPI_E_TEXT_TOO_LARGE): the
    /// system takes no argument over 128 KiB.
    static constexpr int TextTooLarge = MAPI_E_TEXT_TOO_LARGE;
    /// The answer when the system has no memory or process left to start the program (MAPI_E_FAILURE).
    static constexpr int Failure = MAPI_E_FAILURE;

    /// Program is the name looked up on PATH (or a path).
    explicit TXdgEmailMapi(std::string Program = "xdg-email");
    /// Hand-overs still running are left to run; their answers are dropped.
    ~TXdgEmailMapi() override;

    int SendMail(const TMapiMessage& Message) override;
    int SendDocuments(const std::string& Delimiter, const std::string& FilePaths,
                      const std::string& FileNames) override;

    /// The arguments (after the program's name) that hand over Message: --subject, --body and one
    /// --attach per file, each only when present, then the recipients' addresses.
    static std::vector<std::string> Arguments(const TMapiMessage& Message);

  private:
    // Starts the program with Arguments: -1 when it cannot be run (missing, not executable), else 0.
    // The answer follows through OnDone: the program's exit status (128 + the signal number when a
    // signal ended it), or TextTooLarge or Failure when it could not be started.
    int Run(const std::vector<std::string>& Arguments);
    // Passes Result on to OnDone from the event loop.
    void Answer(int Result);

    std::string m_program;
    // Owns the watches of the running hand-overs and the answers not yet passed on.
    std::unique_ptr<QObject> m_pending;
};

} // namespace Platform
