#include "platform/posix/XdgEmailMapi.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Platform {

std::vector<std::string> TXdgEmailMapi::Arguments(const TMapiMessage& Message) {
    std::vector<std::string> Args;
    if (Message.Subject) Args.insert(Args.end(), {"--subject", *Message.Subject});
    if (Message.NoteText) Args.insert(Args.end(), {"--body", *Message.NoteText});
    for (const std::string& File : Message.Files)
        Args.insert(Args.end(), {"--attach", File});
    for (const TMapiRecipient& To : Message.Recipients)
        if (!To.Address.empty()) Args.insert(Args.end(), {"--to", To.Address});
    return Args;
}

int TXdgEmailMapi::SendMail(const TMapiMessage& Message) {
    return Run(Arguments(Message));
}

int TXdgEmailMapi::SendDocuments(const std::string& Delimiter, const std::string& FilePaths,
                                 const std::string&) {
    // The mail client names each attachment after its file; the names given have nowhere to go.
    TMapiMessage Message;
    if (Delimiter.empty()) {
        Message.Files.push_back(FilePaths);
    } else {
        for (std::size_t From = 0;;) {
            const std::size_t At = FilePaths.find(Delimiter, From);
            Message.Files.push_back(FilePaths.substr(From, At - From));
            if (At == std::string::npos) break;
            From = At + Delimiter.size();
        }
    }
    return Run(Arguments(Message));
}

int TXdgEmailMapi::Run(const std::vector<std::string>& Arguments) const {
    std::vector<char*> Argv;
    Argv.reserve(Arguments.size() + 2);
    Argv.push_back(const_cast<char*>(m_program.c_str()));
    for (const std::string& A : Arguments)
        Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);

    // The mail client it starts may outlive the program: it gets no descriptor of ours beyond the
    // standard output and error, and reads nothing from our input.
    posix_spawn_file_actions_t Actions;
    if (posix_spawn_file_actions_init(&Actions) != 0) return -1;
    posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&Actions, STDERR_FILENO + 1);
    pid_t Child = 0;
    const int Started = posix_spawnp(&Child, m_program.c_str(), &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    if (Started != 0) return -1;

    int Status = 0;
    while (::waitpid(Child, &Status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(Status)) return WEXITSTATUS(Status);
    if (WIFSIGNALED(Status)) return 128 + WTERMSIG(Status);
    return -1;
}

} // namespace Platform
