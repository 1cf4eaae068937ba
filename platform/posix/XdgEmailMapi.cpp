#include "platform/posix/XdgEmailMapi.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Platform {
namespace {

// Waits for Child to end (it has, when its process file descriptor said so): its exit status, or 128 +
// the number of the signal that ended it.
int Reap(pid_t Child) {
    int Status = 0;
    while (::waitpid(Child, &Status, 0) < 0) {
        // Reaped by someone else (SIGCHLD ignored): its answer is lost, and no failure is made up.
        if (errno != EINTR) return 0;
    }
    if (WIFEXITED(Status)) return WEXITSTATUS(Status);
    if (WIFSIGNALED(Status)) return 128 + WTERMSIG(Status);
    return TXdgEmailMapi::Failure;
}

// One running hand-over: its process file descriptor becomes readable when the program ends.
class TChildWatch final : public QSocketNotifier {
  public:
    TChildWatch(pid_t Child, int PidFd, QObject* Owner)
        : QSocketNotifier(PidFd, QSocketNotifier::Read, Owner), m_child(Child) {}
    ~TChildWatch() override {
        setEnabled(false); // off the event loop before its descriptor goes
        ::close(static_cast<int>(socket()));
    }
    pid_t Child() const { return m_child; }

  private:
    pid_t m_child;
};

} // namespace

TXdgEmailMapi::TXdgEmailMapi(std::string Program)
    : m_program(std::move(Program)), m_pending(std::make_unique<QObject>()) {}

TXdgEmailMapi::~TXdgEmailMapi() = default;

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

void TXdgEmailMapi::Answer(int Result) {
    QMetaObject::invokeMethod(
        m_pending.get(),
        [this, Result] {
            if (OnDone) OnDone(Result);
        },
        Qt::QueuedConnection);
}

int TXdgEmailMapi::Run(const std::vector<std::string>& Arguments) {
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
    switch (Started) {
    case 0:
        break;
    // The program is there, but this message cannot be handed to it: a failure of the hand-over, not
    // a missing mail library.
    case E2BIG:
        Answer(TextTooLarge);
        return 0;
    case EAGAIN:
    case ENOMEM:
        Answer(Failure);
        return 0;
    default:
        return -1;
    }

    // Called directly: glibc 2.36 declares pidfd_open for C only.
    const int PidFd = static_cast<int>(::syscall(SYS_pidfd_open, Child, 0));
    if (PidFd < 0) {
        // No process file descriptors (a kernel before 5.3): the program is waited for as it runs.
        Answer(Reap(Child));
        return 0;
    }
    auto* Watch = new TChildWatch(Child, PidFd, m_pending.get());
    QObject::connect(Watch, &QSocketNotifier::activated, Watch, [this, Watch] {
        Watch->setEnabled(false);
        const int Result = Reap(Watch->Child());
        Watch->deleteLater();
        if (OnDone) OnDone(Result);
    });
    return 0;
}

} // namespace Platform
