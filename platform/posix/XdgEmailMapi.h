// The mail hand-over on the desktop's xdg-email, found on PATH: it opens the user's mail client with a
// new message. The program runs it with an argument vector, never through a shell, so nothing a note
// holds is interpreted on the way. Arguments are passed in the locale's encoding, as xdg-email expects
// without --utf8. Sender names and addresses have no place on its command line and are left out.
#pragma once

#include "platform/Mapi.h"

#include <string>
#include <vector>

namespace Platform {

class TXdgEmailMapi final : public TMapi {
  public:
    /// Program is the name looked up on PATH (or a path).
    explicit TXdgEmailMapi(std::string Program = "xdg-email") : m_program(std::move(Program)) {}

    int SendMail(const TMapiMessage& Message) override;
    int SendDocuments(const std::string& Delimiter, const std::string& FilePaths,
                      const std::string& FileNames) override;

    /// The arguments (after the program's name) that hand over Message: --subject, --body and one
    /// --attach per file, each only when present, then the recipients' addresses.
    static std::vector<std::string> Arguments(const TMapiMessage& Message);

  private:
    // Runs the program with Arguments and waits for it: -1 when it cannot be started, else its exit
    // status (128 + the signal number when a signal ended it).
    int Run(const std::vector<std::string>& Arguments) const;

    std::string m_program;
};

} // namespace Platform
