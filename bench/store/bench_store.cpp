// Store figures at 1,000, 10,000 and 100,000 jotlings in the program's own layout: load, the main
// window's refresh, listing sections, a search, adding a jotling, erasing one (with its file write) and
// the final write, a save, and a save that merges a file changed elsewhere. Reading figures are the best
// of a few runs, the two saves the median of five. Each size runs in a child process of its own so that its
// peak memory can be read, over the whole run (peak) and during the merging save alone (peak_merge).
// Prints "name value" lines, then each figure's growth from 10k to 100k.
#include "platform/posix/FileIo.h"
#include "store/CommaText.h"
#include "store/IniFiles32.h"
#include "text/LocaleText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The services a running program hands its store.
Platform::TFiles& BenchFiles() {
    static Platform::TPosixFiles Files;
    return Files;
}
const Platform::TLocale& BenchLocale() {
    static const Platform::TLocale Locale;
    return Locale;
}

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point Since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - Since).count();
}

// Best of a few runs of Fn, which must leave the store as it found it.
template <class F> double BestOf(int Runs, F Fn) {
    double Best = 1e300;
    for (int I = 0; I < Runs; ++I) {
        auto T = Clock::now();
        Fn();
        Best = std::min(Best, Ms(T));
    }
    return Best;
}

// Replaces the file at Path with Text and waits until it is on the disk.
void WriteSynced(const std::string& Path, const std::string& Text) {
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Text;
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd >= 0) {
        ::fsync(Fd);
        ::close(Fd);
    }
}

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

// The process's peak resident memory since it started or since "5" was last written to clear_refs.
double PeakResidentMb() {
    std::ifstream Status("/proc/self/status");
    for (std::string Line; std::getline(Status, Line);)
        if (Line.starts_with("VmHWM:")) return std::stod(Line.substr(6)) / 1024.0;
    return 0;
}

std::string Title(std::size_t I) {
    static const char* Words[] = {"Shopping", "meeting", "IDEAS", "Recipe", "call", "Trip", "book", "Plan"};
    return std::string(Words[I % 8]) + " " + std::to_string(I);
}

std::string GenerateStore(std::size_t Jotlings) {
    std::mt19937 Rng(42);
    static const char* Words[] = {"eggs",     "milk", "brown", "bread", "Hello", "world", "call", "Anna",
                                  "tomorrow", "at",   "ten",   "the",   "new",   "plan",  "café", "notes"};
    std::string Text;
    Text.reserve(Jotlings * 160);
    for (std::size_t I = 0; I < Jotlings; ++I) {
        TLineList Lines(3 + Rng() % 3);
        for (auto& L : Lines) {
            for (unsigned W = 0, N = 2 + Rng() % 5; W < N; ++W) {
                if (W) L += ' ';
                L += Words[Rng() % 16];
            }
        }
        // Twenty groups, each written in one of three letter cases.
        static const char* Cases[] = {"Group ", "group ", "GROUP "};
        std::string Group = Cases[Rng() % 3] + std::to_string(Rng() % 20);
        Text += "\r\n[" + Title(I) + "]\r\nData=" + EncodeCommaText(Lines) + "\r\nGroup=" + Group + "\r\n";
    }
    return Text;
}

// The store as the other machine left it: GenerateStore's jotlings with every hundredth one deleted, the
// one after it changed, and as many new ones at the end.
std::string ChangedElsewhere(std::size_t Jotlings) {
    const std::string Text = GenerateStore(Jotlings);
    std::string Out;
    Out.reserve(Text.size() + Jotlings * 2);
    std::size_t I = 0;
    for (std::size_t At = 0; At < Text.size();) {
        std::size_t Next = Text.find("\r\n[", At + 2);
        if (Next == std::string::npos) Next = Text.size();
        const std::string_view Section(Text.data() + At, Next - At);
        if (I % 100 == 1)
            Out += "\r\n[" + Title(I) + "]\r\nData=changed elsewhere\r\nGroup=Group 3\r\n";
        else if (I % 100 != 0)
            Out += Section;
        At = Next;
        ++I;
    }
    for (std::size_t J = 0; J < Jotlings / 100; ++J)
        Out += "\r\n[Added elsewhere " + std::to_string(J) + "]\r\nData=new\r\nGroup=Group 4\r\n";
    return Out;
}

std::map<std::string, double> Measure(const std::string& Path, std::size_t Jotlings) {
    std::map<std::string, double> F;
    // Loading, best of three: each store made is released again (which rewrites the same file).
    // The first load of the process (what start-up pays, one-time set-up of the collator included),
    // then the best of three.
    F["load"] = 1e300;
    for (int I = 0; I < 3; ++I) {
        auto Started = Clock::now();
        auto Opened = std::make_unique<TIniFile32>(Path, "", BenchFiles(), BenchLocale());
        double Took = Ms(Started);
        if (I == 0) F["load_first"] = Took;
        F["load"] = std::min(F["load"], Took);
        Opened->Destroy();
    }
    auto T = Clock::now();
    TIniFile32 Store(Path, "", BenchFiles(), BenchLocale());

    TLineList Groups, Titles;
    F["refresh"] = BestOf(5, [&] {
        Store.ReadKeyValues("Group", &Groups);
        BenchLocale().SortUniqueIgnoreCase(Groups);
        Store.ReadSectionsByValue("Group", Groups.front(), true, true, &Titles);
    });
    if (Groups.size() != 20 || Titles.empty()) std::fprintf(stderr, "unexpected refresh result\n");
    F["sections"] = BestOf(5, [&] { Store.ReadSections(&Titles); });
    // Yardstick for listing: only filling a list of as many short names, which any listing must do.
    const std::size_t Listed = Titles.size();
    F["listfill"] = BestOf(5, [&] {
        Titles.clear();
        for (std::size_t I = 0; I < Listed; ++I)
            Titles.emplace_back("Shopping 12345");
    });
    F["search"] = BestOf(5, [&] { Store.Search("world", true, false, &Titles); });

    T = Clock::now();
    Store.WriteString("A new jotling", "Data", "\"first line\",second");
    Store.WriteString("A new jotling", "Group", "Group 1");
    F["write"] = Ms(T);

    T = Clock::now();
    Store.EraseSection(Title(Jotlings / 2));
    F["erase"] = Ms(T);

    T = Clock::now();
    Store.Destroy();
    F["destroy"] = Ms(T);

    // A Save when nothing changed elsewhere (a look at the file's stamp, then the write), and a Save after
    // another machine changed the file: one jotling in a hundred changed there, as many deleted and as
    // many added; the merge and the write are timed together. Each from the same file, the median of five
    // runs: one run's write moves by tens of milliseconds with the disk's own work.
    std::string Before;
    {
        std::ifstream In(Path, std::ios::binary);
        Before.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    }
    const std::string Theirs = ChangedElsewhere(Jotlings);
    std::vector<double> Saves, Merges;
    F["peak_merge_mb"] = 0;
    for (int Run = 0; Run < 5; ++Run) {
        WriteSynced(Path, Before);
        TIniFile32 Saved(Path, "", BenchFiles(), BenchLocale());
        Saved.WriteString("Saved here", "Data", "text");
        Saved.WriteString("Saved here", "Group", "Group 1");
        T = Clock::now();
        Saved.SaveFile();
        Saves.push_back(Ms(T));

        Saved.WriteString("Saved again", "Data", "more");
        Saved.WriteString("Saved again", "Group", "Group 2");
        // Written to the disk as a sync engine or an editor writes it, so that the Save's own sync does not
        // also write out the bytes this benchmark has just put there.
        WriteSynced(Path, Theirs);
        // The peak resident memory of the process during that Save alone: the high-water mark is reset
        // first.
        std::ofstream("/proc/self/clear_refs") << "5";
        T = Clock::now();
        Saved.SaveFile();
        Merges.push_back(Ms(T));
        F["peak_merge_mb"] = std::max(F["peak_merge_mb"], PeakResidentMb());
        if (Saved.ReadString("Saved again", "Data", "") != "more" ||
            Saved.ReadString(Title(1), "Data", "") != "changed elsewhere" || Saved.IndexOfSection(Title(100)) >= 0 ||
            Saved.IndexOfSection("Added elsewhere 0") < 0)
            std::fprintf(stderr, "unexpected merge result\n");
        Saved.Abandon();
    }
    F["save"] = Median(Saves);
    F["merge"] = Median(Merges);
    return F;
}

} // namespace

int main() {
    std::string Dir =
        (std::filesystem::temp_directory_path() / ("zvbench-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(Dir);
    const std::pair<std::size_t, const char*> Sizes[] = {{1000, "1k"}, {10000, "10k"}, {100000, "100k"}};
    std::map<std::string, std::map<std::string, double>> All;
    for (auto [Jotlings, Label] : Sizes) {
        const std::string Path = Dir + "/store-" + Label + ".ini";
        double FileMb;
        {
            std::string Text = GenerateStore(Jotlings);
            std::ofstream(Path, std::ios::binary) << Text;
            FileMb = static_cast<double>(Text.size()) / (1024.0 * 1024.0);
        }
        int Pipe[2];
        if (::pipe(Pipe) != 0) return 1;
        pid_t Child = ::fork();
        if (Child == 0) {
            ::close(Pipe[0]);
            auto F = Measure(Path, Jotlings);
            rusage Usage{};
            ::getrusage(RUSAGE_SELF, &Usage);
            F["peak_mb"] = static_cast<double>(Usage.ru_maxrss) / 1024.0;
            std::string Out;
            for (auto& [Name, Value] : F)
                Out += Name + " " + std::to_string(Value) + "\n";
            (void)!::write(Pipe[1], Out.data(), Out.size());
            ::_exit(0);
        }
        ::close(Pipe[1]);
        std::string Out;
        char Buf[4096];
        for (ssize_t N; (N = ::read(Pipe[0], Buf, sizeof Buf)) > 0;)
            Out.append(Buf, static_cast<std::size_t>(N));
        ::close(Pipe[0]);
        ::waitpid(Child, nullptr, 0);
        char Name[64];
        double Value;
        for (const char* P = Out.c_str(); std::sscanf(P, "%63s %lf", Name, &Value) == 2;) {
            All[Name][Label] = Value;
            P = std::strchr(P, '\n') + 1;
        }
        std::printf("file_%s_mb %.1f\n", Label, FileMb);
        for (auto& [Fig, ByLabel] : All) {
            if (Fig == "peak_merge_mb") {
                std::printf("peak_merge_%s_mb %.1f\n", Label, ByLabel[Label]);
            } else if (Fig == "peak_mb") {
                std::printf("peak_%s_mb %.1f\n", Label, ByLabel[Label]);
                std::printf("peak_%s_budget_mb %.1f\n", Label, 3 * FileMb + 40);
            } else {
                std::printf("%s_%s_ms %.2f\n", Fig.c_str(), Label, ByLabel[Label]);
            }
        }
        std::fflush(stdout);
    }
    for (auto& [Fig, ByLabel] : All) {
        if (Fig.starts_with("peak")) continue;
        std::printf("%s_growth %.1f\n", Fig.c_str(), ByLabel["100k"] / ByLabel["10k"]);
    }
    std::filesystem::remove_all(Dir);
}
