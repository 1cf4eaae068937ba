// A stand-in for xdg-email, for tests of the mail hand-over: a shell script that writes each argument
// it gets, as it got it, to the file named by ZV_MAIL_LOG (each followed by a NUL byte) and exits with
// ZV_MAIL_EXIT (0 when unset). The log is written only after the script has run to its end. With
// ZV_MAIL_HOLD set it first waits, as xdg-email does for a slow mail client, on a "sleep 20" whose
// process number it writes to that file; ReleaseXdgEmailStandIn ends the wait.
#pragma once

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

/// Writes the stand-in as Folder/xdg-email, executable; returns its path.
inline std::string WriteXdgEmailStandIn(const std::string& Folder) {
    const std::string Path = Folder + "/xdg-email";
    std::ofstream(Path)
        << "#!/bin/sh\n"
           "if [ -n \"$ZV_MAIL_HOLD\" ]; then\n"
           "  sleep 20 &\n"
           "  echo $! > \"$ZV_MAIL_HOLD.part\" && mv \"$ZV_MAIL_HOLD.part\" \"$ZV_MAIL_HOLD\"\n"
           "  { wait $!; } 2>/dev/null\n"
           "fi\n"
           "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$ZV_MAIL_LOG.part\"\n"
           "mv \"$ZV_MAIL_LOG.part\" \"$ZV_MAIL_LOG\"\n"
           "exit \"${ZV_MAIL_EXIT:-0}\"\n";
    ::chmod(Path.c_str(), 0755);
    return Path;
}

/// Ends the wait of a stand-in held by the file Hold; false when it is not (yet) waiting.
inline bool ReleaseXdgEmailStandIn(const std::string& Hold) {
    int Sleeper = 0;
    return (std::ifstream(Hold) >> Sleeper) && Sleeper > 0 && ::kill(Sleeper, SIGTERM) == 0;
}

/// The arguments the stand-in recorded in Log; none when it did not run.
inline std::vector<std::string> ReadXdgEmailLog(const std::string& Log) {
    std::ifstream In(Log, std::ios::binary);
    const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    std::vector<std::string> Args;
    for (std::size_t From = 0; From < Bytes.size();) {
        const std::size_t End = Bytes.find('\0', From);
        Args.push_back(Bytes.substr(From, End - From));
        From = End == std::string::npos ? Bytes.size() : End + 1;
    }
    return Args;
}

/// True when this process has no child process, neither running nor ended and not yet reaped. It reaps
/// nothing itself.
inline bool NoChildProcesses() {
    siginfo_t Info{};
    return ::waitid(P_ALL, 0, &Info, WEXITED | WNOHANG | WNOWAIT) != 0 && errno == ECHILD;
}
