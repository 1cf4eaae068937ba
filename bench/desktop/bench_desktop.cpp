// Start-up time and resident memory of Zivevide 2 on a real X display, beside the floor of every Qt
// program (an empty Qt 6 window), the floor of a Qt window that shows text (qttextfloor: one field, one
// editor and one label in the window's fonts, nothing tuned) and the note keepers a user would otherwise pick (xpad, gnote,
// cherrytree). For each program, the median of several runs, each with a fresh home folder: the time
// from launch to its first top-level window being mapped, and the resident memory of its whole process
// tree once it has settled. Prints "name value" lines, then the ratios against the peers.
//
// Runs itself under xvfb-run when it has no display, and gives each program a D-Bus session of its own,
// so that services one program starts (the accessibility registry, dconf) do not slow or speed the next
// one; installs the peers through apt-get when they are missing (bench/desktop/peers.sh). ZV_BENCH_RUNS
// sets the runs per program, 15 by default: on a small virtual machine one launch varies by several
// milliseconds either way, and medians of 7 moved the start-up ratio by a tenth from one run of the
// benchmark to the next. "--ours" measures only the two Qt floors and Zivevide 2, for quick looks while
// working on start-up.
//
// "--compare OLD NEW" holds two builds of the program against each other: the two executables are
// launched in turn (which goes first alternates from round to round), each launch from a folder of its
// own with an empty store, a fresh home and a session bus of its own, at least 31 launches each. It prints
// each one's median start-up and resident memory, and the median of the paired differences (NEW minus
// OLD, round by round) with their 25th and 75th percentiles: a difference whose quartiles both lie on one
// side of zero is more than the noise of single launches.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Runs per program: ZV_BENCH_RUNS, or 15.
int Runs() {
    const char* Value = std::getenv("ZV_BENCH_RUNS");
    return Value && std::atoi(Value) > 0 ? std::atoi(Value) : 15;
}

struct TFigures {
    double StartupMs = -1;
    double RssMb = -1;
};

// Parent of every process, from /proc.
std::map<pid_t, pid_t> Parents() {
    std::map<pid_t, pid_t> Result;
    DIR* Proc = ::opendir("/proc");
    if (!Proc) return Result;
    while (const dirent* E = ::readdir(Proc)) {
        const pid_t Pid = std::atoi(E->d_name);
        if (Pid <= 0) continue;
        std::ifstream Stat("/proc/" + std::string(E->d_name) + "/stat");
        std::string Line;
        std::getline(Stat, Line);
        const std::size_t Close = Line.rfind(')');
        if (Close == std::string::npos) continue;
        std::istringstream Rest(Line.substr(Close + 2));
        char State;
        pid_t Parent;
        Rest >> State >> Parent;
        Result[Pid] = Parent;
    }
    ::closedir(Proc);
    return Result;
}

std::vector<pid_t> Tree(pid_t Root) {
    const auto P = Parents();
    std::vector<pid_t> Result{Root};
    for (std::size_t I = 0; I < Result.size(); ++I)
        for (const auto& [Pid, Parent] : P)
            if (Parent == Result[I]) Result.push_back(Pid);
    return Result;
}

double TreeRssMb(pid_t Root) {
    double Kb = 0;
    for (pid_t Pid : Tree(Root)) {
        std::ifstream StatusFile("/proc/" + std::to_string(Pid) + "/status");
        std::string Line;
        while (std::getline(StatusFile, Line))
            if (Line.rfind("VmRSS:", 0) == 0) Kb += std::atof(Line.c_str() + 6);
    }
    return Kb / 1024.0;
}

void KillTree(pid_t Root) {
    for (pid_t Pid : Tree(Root))
        ::kill(Pid, SIGKILL);
    ::waitpid(Root, nullptr, 0);
}

// Launches Argv with HOME set to a fresh folder and waits for its first top-level window to be mapped.
TFigures Measure(Display* X, const std::vector<std::string>& Argv, const std::string& Home) {
    fs::create_directories(Home);
    const Window Root = DefaultRootWindow(X);
    XSelectInput(X, Root, SubstructureNotifyMask);
    XSync(X, True); // forget earlier events
    const auto Start = Clock::now();
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::setenv("HOME", Home.c_str(), 1);
        for (const char* Var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            ::unsetenv(Var);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> Args;
        for (const std::string& A : Argv)
            Args.push_back(const_cast<char*>(A.c_str()));
        Args.push_back(nullptr);
        ::execvp(Args[0], Args.data());
        ::_exit(127);
    }
    TFigures F;
    const auto Deadline = Start + std::chrono::seconds(60);
    while (Clock::now() < Deadline) {
        while (XPending(X)) {
            XEvent E;
            XNextEvent(X, &E);
            if (E.type == MapNotify && E.xmap.event == Root && !E.xmap.override_redirect && F.StartupMs < 0)
                F.StartupMs = std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
        }
        if (F.StartupMs >= 0) break;
        if (::waitpid(Child, nullptr, WNOHANG) == Child) return F; // ended without a window
        // Sleeps until the display has news (or a few milliseconds pass, to see whether the program
        // ended), so that the waiting takes no processor from the program being measured.
        pollfd Display{ConnectionNumber(X), POLLIN, 0};
        ::poll(&Display, 1, 5);
    }
    // Settled: the first paint and whatever a program does right after it are over.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    F.RssMb = TreeRssMb(Child);
    KillTree(Child);
    XSelectInput(X, Root, NoEventMask);
    return F;
}

// The value at fraction Q (0 to 1) of the sorted values, interpolated between neighbours; -1 for none.
double Quantile(std::vector<double> V, double Q) {
    if (V.empty()) return -1;
    std::sort(V.begin(), V.end());
    const double At = Q * static_cast<double>(V.size() - 1);
    const auto Lower = static_cast<std::size_t>(At);
    const std::size_t Upper = std::min(Lower + 1, V.size() - 1);
    return V[Lower] + (V[Upper] - V[Lower]) * (At - static_cast<double>(Lower));
}

double Median(std::vector<double> V) {
    return Quantile(std::move(V), 0.5);
}

// A D-Bus session bus of its own for the programs started from now on (DBUS_SESSION_BUS_ADDRESS);
// ending it ends the services it started.
class TSessionBus {
  public:
    TSessionBus() {
        int Out[2];
        if (::pipe(Out) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(Out[1], STDOUT_FILENO);
            ::close(Out[0]);
            ::close(Out[1]);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address", nullptr);
            ::_exit(127);
        }
        ::close(Out[1]);
        std::string Address;
        char C;
        while (::read(Out[0], &C, 1) == 1 && C != '\n')
            Address.push_back(C);
        ::close(Out[0]);
        if (Address.empty()) {
            std::fprintf(stderr, "bench_desktop: no D-Bus session bus\n");
            return;
        }
        ::setenv("DBUS_SESSION_BUS_ADDRESS", Address.c_str(), 1);
    }
    ~TSessionBus() {
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (m_pid > 0) KillTree(m_pid);
    }
    TSessionBus(const TSessionBus&) = delete;
    TSessionBus& operator=(const TSessionBus&) = delete;

  private:
    pid_t m_pid = -1;
};

using TPrepare = std::function<std::vector<std::string>(const std::string&)>;

// The median figures of each program. The runs take turns (one of each program, then the next round),
// so that a machine that gets busier or quieter while the benchmark runs affects every program alike;
// each run has a fresh home folder and a D-Bus session of its own. A program that shows no window gets
// no figures.
std::map<std::string, TFigures> MediansOf(Display* X,
                                          const std::vector<std::pair<std::string, TPrepare>>& Programs,
                                          const std::string& Work) {
    std::map<std::string, std::vector<double>> Startup, Rss;
    std::map<std::string, bool> Failed;
    for (int Run = 0, N = Runs(); Run < N; ++Run) {
        for (const auto& [Name, Prepare] : Programs) {
            if (Failed[Name]) continue;
            const std::string Folder = Work + "/" + Name + "-" + std::to_string(Run);
            const TSessionBus Bus;
            const TFigures F = Measure(X, Prepare(Folder), Folder + "/home");
            fs::remove_all(Folder);
            if (F.StartupMs < 0 || F.RssMb < 0) {
                std::fprintf(stderr, "bench_desktop: %s did not show a window\n", Name.c_str());
                Failed[Name] = true;
                continue;
            }
            Startup[Name].push_back(F.StartupMs);
            Rss[Name].push_back(F.RssMb);
        }
    }
    std::map<std::string, TFigures> Result;
    for (const auto& [Name, Prepare] : Programs)
        if (!Failed[Name]) Result[Name] = {Median(Startup[Name]), Median(Rss[Name])};
    return Result;
}

// A store of Count jotlings in the program's own layout.
void WriteStore(const std::string& Path, int Count) {
    static const char* const Words[] = {"apple", "river",  "stone",  "paper",
                                        "cloud", "garden", "window", "letter"};
    std::ofstream Out(Path, std::ios::binary);
    for (int I = 0; I < Count; ++I) {
        Out << "\r\n[" << Words[I % 8] << " note " << I << "]\r\nData=\"" << Words[(I / 8) % 8]
            << " and more\","
            << "\"another line\"\r\nGroup=" << Words[(I * 7) % 8] << " " << I % 5 << "\r\n";
    }
}

// A program launched from a copy of itself in Folder, so that its store (beside the executable) is new
// for every launch; Jotlings > 0 puts a store of that many jotlings beside it.
std::vector<std::string> CopyInto(const fs::path& Executable, const std::string& Folder, int Jotlings) {
    fs::create_directories(Folder);
    const std::string Copy = Folder + "/zivevide";
    fs::copy_file(Executable, Copy, fs::copy_options::overwrite_existing);
    if (Jotlings) WriteStore(Folder + "/zivevide.ini", Jotlings);
    return {Copy};
}

// bench_desktop --compare OLD NEW: paired launches of two builds.
int Compare(Display* X, const fs::path& Old, const fs::path& New, const std::string& Work) {
    const char* Wanted = std::getenv("ZV_BENCH_RUNS");
    const int Rounds = std::max(31, Wanted ? std::atoi(Wanted) : 0);
    const fs::path Programs[2] = {Old, New};
    std::vector<double> Startup[2], Rss[2], StartupDiff, RssDiff;
    for (int Round = 0; Round < Rounds; ++Round) {
        TFigures F[2];
        for (int Turn = 0; Turn < 2; ++Turn) {
            const int Which = (Round + Turn) % 2;
            const std::string Folder = Work + "/" + std::to_string(Which) + "-" + std::to_string(Round);
            const TSessionBus Bus;
            F[Which] = Measure(X, CopyInto(Programs[Which], Folder, 0), Folder + "/home");
            fs::remove_all(Folder);
            if (F[Which].StartupMs < 0 || F[Which].RssMb < 0) {
                std::fprintf(stderr, "bench_desktop: %s did not show a window\n", Programs[Which].c_str());
                return 1;
            }
        }
        for (int Which = 0; Which < 2; ++Which) {
            Startup[Which].push_back(F[Which].StartupMs);
            Rss[Which].push_back(F[Which].RssMb);
        }
        StartupDiff.push_back(F[1].StartupMs - F[0].StartupMs);
        RssDiff.push_back(F[1].RssMb - F[0].RssMb);
    }
    std::printf("launches_each %d\n", Rounds);
    std::printf("old_startup_ms %.1f\nnew_startup_ms %.1f\n", Median(Startup[0]), Median(Startup[1]));
    std::printf("old_rss_mb %.2f\nnew_rss_mb %.2f\n", Median(Rss[0]), Median(Rss[1]));
    std::printf("startup_diff_ms_median %.1f\nstartup_diff_ms_p25 %.1f\nstartup_diff_ms_p75 %.1f\n",
                Median(StartupDiff), Quantile(StartupDiff, 0.25), Quantile(StartupDiff, 0.75));
    std::printf("rss_diff_mb_median %.2f\nrss_diff_mb_p25 %.2f\nrss_diff_mb_p75 %.2f\n", Median(RssDiff),
                Quantile(RssDiff, 0.25), Quantile(RssDiff, 0.75));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const fs::path Self = fs::canonical("/proc/self/exe");
    const bool OursOnly = argc > 1 && std::string(argv[1]) == "--ours";
    const bool Comparing = argc > 1 && std::string(argv[1]) == "--compare";
    if (Comparing && argc != 4) {
        std::fprintf(stderr, "usage: bench_desktop [--ours | --compare OLD NEW]\n");
        return 2;
    }
    if (Comparing) {
        // The executables are copied for every launch, so they are named by absolute paths before the
        // benchmark restarts itself on a virtual display.
        for (int I : {2, 3}) {
            if (!fs::is_regular_file(argv[I])) {
                std::fprintf(stderr, "bench_desktop: %s is not a program\n", argv[I]);
                return 2;
            }
        }
    }
    if (!std::getenv("ZV_BENCH_UNDER_XVFB")) {
        // One display for every program measured.
        ::setenv("ZV_BENCH_UNDER_XVFB", "1", 1);
        const std::string Peers = (Self.parent_path() / "peers.sh").string();
        if (!OursOnly && !Comparing && std::system(("bash '" + Peers + "'").c_str()) != 0)
            std::fprintf(stderr, "bench_desktop: peers missing\n");
        std::vector<const char*> Args{"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -noreset"};
        for (int I = 0; I < argc; ++I)
            Args.push_back(argv[I]);
        Args.push_back(nullptr);
        ::execvp("xvfb-run", const_cast<char* const*>(Args.data()));
        std::perror("xvfb-run");
        return 1;
    }
    Display* X = XOpenDisplay(nullptr);
    if (!X) {
        std::fprintf(stderr, "bench_desktop: no display\n");
        return 1;
    }
    const std::string Work = fs::temp_directory_path() / ("zv-bench-desktop-" + std::to_string(::getpid()));
    if (Comparing) {
        const int Result = Compare(X, fs::absolute(argv[2]), fs::absolute(argv[3]), Work);
        fs::remove_all(Work);
        XCloseDisplay(X);
        return Result;
    }
    const fs::path Zivevide = Self.parent_path().parent_path().parent_path() / "app" / "zivevide";
    const fs::path Floor = Self.parent_path() / "qtfloor";
    const fs::path TextFloor = Self.parent_path() / "qttextfloor";

    auto Plain = [](std::vector<std::string> Argv) -> TPrepare {
        return [Argv](const std::string&) { return Argv; };
    };
    auto Copy = [&Zivevide](int Jotlings) -> TPrepare {
        return
            [&Zivevide, Jotlings](const std::string& Folder) { return CopyInto(Zivevide, Folder, Jotlings); };
    };
    std::vector<std::pair<std::string, TPrepare>> Programs{
        {"qtfloor", Plain({Floor.string()})},
        {"qttextfloor", Plain({TextFloor.string()})},
        {"zivevide", Copy(0)},
        {"zivevide100k", Copy(100000)}};
    if (!OursOnly) {
        for (const char* Peer : {"xpad", "gnote", "cherrytree"})
            Programs.emplace_back(Peer, Plain({Peer}));
    }
    std::map<std::string, TFigures> R = MediansOf(X, Programs, Work);
    const TFigures Big = R["zivevide100k"];
    fs::remove_all(Work);

    for (const char* Name : {"qtfloor", "qttextfloor", "xpad", "gnote", "cherrytree", "zivevide"})
        std::printf("%s_startup_ms %.1f\n%s_rss_mb %.1f\n", Name, R[Name].StartupMs, Name, R[Name].RssMb);
    std::printf("zivevide_startup_100k_ms %.1f\nzivevide_rss_100k_mb %.1f\n", Big.StartupMs, Big.RssMb);
    double FastestPeer = 1e300, SmallestPeer = 1e300;
    for (const char* Peer : {"xpad", "gnote", "cherrytree"}) {
        if (R[Peer].StartupMs > 0) FastestPeer = std::min(FastestPeer, R[Peer].StartupMs);
        if (R[Peer].RssMb > 0) SmallestPeer = std::min(SmallestPeer, R[Peer].RssMb);
    }
    const TFigures& Z = R["zivevide"];
    std::printf("startup_vs_fastest_peer %.2f\nstartup_vs_qtfloor %.2f\nrss_vs_smallest_peer "
                "%.2f\nrss_over_qtfloor_mb %.1f\n",
                Z.StartupMs / FastestPeer, Z.StartupMs / R["qtfloor"].StartupMs, Z.RssMb / SmallestPeer,
                Z.RssMb - R["qtfloor"].RssMb);
    // What text alone costs, and what the program costs beyond a window with a little text.
    const TFigures& Text = R["qttextfloor"];
    std::printf("qttextfloor_vs_qtfloor %.2f\nstartup_vs_qttextfloor %.2f\nrss_over_qttextfloor_mb %.1f\n",
                Text.StartupMs / R["qtfloor"].StartupMs, Z.StartupMs / Text.StartupMs, Z.RssMb - Text.RssMb);
    XCloseDisplay(X);
    return 0;
}
