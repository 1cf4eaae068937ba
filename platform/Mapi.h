// The mail hand-over service: the two Simple MAPI calls the program makes, sending one message to the
// user's mail client (which shows it for editing before it goes) and sending files as attachments of a
// new message. TXdgEmailMapi (XdgEmailMapi.h) hands them to the desktop's xdg-email.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

/// Failure codes of a hand-over: the system could not start it (no memory, no process left), and the
/// message is too long to be passed on.
inline constexpr int MAPI_E_FAILURE = 2;
inline constexpr int MAPI_E_TEXT_TOO_LARGE = 18;

/// A sender or recipient: the name shown and the address.
struct TMapiRecipient {
    std::string Name;
    std::string Address;
};

/// One message. Absent parts are left to the mail client; strings are 8-bit text in the locale's
/// code page.
struct TMapiMessage {
    std::optional<std::string> Subject;
    std::optional<std::string> NoteText;
    std::optional<TMapiRecipient> Originator;
    std::vector<TMapiRecipient> Recipients;
    /// Paths of the files attached.
    std::vector<std::string> Files;
};

class TMapi {
  public:
    virtual ~TMapi() = default;
    /// Hands Message to the mail client: starts the hand-over and returns without waiting for the
    /// client to take it. Returns -1 when the mail library cannot be loaded (the hand-over program is
    /// missing), otherwise 0, and the hand-over's answer, 0 for success or a failure code, comes later
    /// through OnDone. Throws std::bad_alloc only.
    virtual int SendMail(const TMapiMessage& Message) = 0;
    /// Hands the files of FilePaths (paths separated by Delimiter) to the mail client as attachments of
    /// a new message; FileNames are the names shown for them, separated the same way. Returns -1 or 0,
    /// and answers through OnDone, as SendMail does. Throws std::bad_alloc only.
    virtual int SendDocuments(const std::string& Delimiter, const std::string& FilePaths,
                              const std::string& FileNames) = 0;
    /// Called on the event loop, never from within SendMail or SendDocuments, with the answer of each
    /// hand-over for which they returned 0: 0 when the mail client took it, otherwise a failure code.
    std::function<void(int Result)> OnDone;
};

} // namespace Platform
