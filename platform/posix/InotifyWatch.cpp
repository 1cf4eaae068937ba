#include "platform/posix/InotifyWatch.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace Platform {

TInotifyWatch::TInotifyWatch() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

TInotifyWatch::~TInotifyWatch() {
    if (m_fd >= 0) ::close(m_fd);
}

int TInotifyWatch::Watch(const std::string& Folder, NameFilter Concerns, std::function<void()> OnChange) {
    Stop();
    if (m_fd < 0) return EMFILE;
    // A replace renames a new file over the old (moved in), a writer in place closes it, a sync engine
    // may delete and create; the folder itself going away ends the watch.
    const int Watch = ::inotify_add_watch(m_fd, Folder.c_str(),
                                          IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE |
                                              IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (Watch < 0) return errno;
    m_watch = Watch;
    m_concerns = std::move(Concerns);
    m_onChange = std::move(OnChange);
    return 0;
}

void TInotifyWatch::Stop() {
    if (m_watch >= 0) ::inotify_rm_watch(m_fd, m_watch);
    m_watch = -1;
    m_concerns = nullptr;
    m_onChange = nullptr;
    ReadEvents(); // what the old watch left waiting concerns no one now
}

bool TInotifyWatch::ReadEvents() {
    if (m_fd < 0) return false;
    bool Concerned = false;
    alignas(inotify_event) char Buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t N = ::read(m_fd, Buffer, sizeof Buffer);
        if (N < 0 && errno == EINTR) continue;
        if (N <= 0) break;
        for (ssize_t At = 0; At < N;) {
            inotify_event Event;
            std::memcpy(&Event, Buffer + At, sizeof Event);
            const char* Name = Buffer + At + sizeof Event;
            At += static_cast<ssize_t>(sizeof Event + Event.len);
            if (Event.wd != m_watch && !(Event.mask & IN_Q_OVERFLOW)) continue; // an earlier folder's
            if (Event.mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF)) {
                Concerned = true;
            } else if (Event.len > 0 && m_concerns) {
                Concerned = Concerned || m_concerns(std::string_view(Name, ::strnlen(Name, Event.len)));
            }
        }
    }
    Concerned = Concerned && m_watch >= 0;
    if (Concerned && m_onChange) m_onChange();
    return Concerned;
}

} // namespace Platform
