// Times the main window on stores of 10,000 and 100,000 jotlings, offscreen: start-up of a fresh process
// to the window shown with its lists filled, the list refresh, ticking "ALL", a search for a common word,
// and saving a new jotling (the store file written to disk included). Prints "name value" lines
// (milliseconds, medians), then the 100k/10k ratios, which show whether any path grows faster than the
// store. The stores lie in the working folder, on a real disk, not in a memory file system.
#include "app/unit2.h"
#include "tests/fakes/FakeServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace {

const char* const Words[] = {"apple",  "river",  "stone",  "paper",  "cloud",  "garden", "window", "letter",
                             "orange", "silver", "market", "bridge", "winter", "summer", "candle", "pocket"};

// A store as the program writes it: an empty line, the header, Data, Group. Every third jotling holds
// the word "meeting", the search's common word.
QByteArray MakeStore(int Count) {
    QByteArray Out;
    Out.reserve(Count * 90);
    unsigned Seed = 12345;
    auto Next = [&Seed] { return (Seed = Seed * 1103515245u + 12345u) >> 8; };
    for (int I = 0; I < Count; ++I) {
        const char* A = Words[Next() % 16];
        const char* B = Words[Next() % 16];
        Out += "\r\n[" + QByteArray(A) + " note " + QByteArray::number(I) + "]\r\n";
        Out += "Data=\"" + QByteArray(B) + " and " + QByteArray(A) + "\"," +
               (I % 3 == 0 ? QByteArray("\"team meeting at ten\"") : QByteArray("\"nothing more\"")) + "\r\n";
        Out += "Group=" + QByteArray(Words[I % 16]) + " " + QByteArray::number(I % 5) + "\r\n";
    }
    return Out;
}

double Median(std::vector<double> V) {
    std::sort(V.begin(), V.end());
    return V[V.size() / 2];
}

double TimeMs(const std::function<void()>& Action) {
    QElapsedTimer Clock;
    Clock.start();
    Action();
    QCoreApplication::processEvents();
    return static_cast<double>(Clock.nsecsElapsed()) / 1e6;
}

// The child process of the start-up figure: build and show the window, report, leave at once.
int StartupChild(const QString& ExeName) {
    int Argc = 1;
    char Name[] = "bench_app";
    char* Argv[] = {Name, nullptr};
    QApplication App(Argc, Argv);
    TFakeServices Services;
    TForm1 Form(ExeName.toStdString(), Services.Bundle());
    Form.show();
    if (!QTest::qWaitForWindowExposed(&Form)) return 1;
    QCoreApplication::processEvents();
    std::printf("ready %d\n", Form.findChild<QListView*>(QStringLiteral("ListBox1"))->model()->rowCount());
    std::fflush(stdout);
    std::_Exit(0);
}

// The child process of the open figures: one jotling whose text is Bytes long, in lines of about 80
// characters or (Lines false) in one line; opens it by a click on its title and reports the time taken
// and the peak memory of the whole process.
int OpenChild(const QString& Folder, qint64 Bytes, bool Lines) {
    int Argc = 1;
    char Name[] = "bench_app";
    char* Argv[] = {Name, nullptr};
    QApplication App(Argc, Argv);
    const QString ExeName = Folder + QStringLiteral("/zivevide");
    {
        QByteArray Data;
        Data.reserve(Bytes + Bytes / 40);
        const QByteArray Line =
            "\"the quick brown fox jumps over the lazy dog and keeps running through the field\"";
        while (Data.size() < Bytes) {
            if (!Data.isEmpty()) Data += Lines ? "," : " ";
            Data += Lines ? Line : Line.mid(1, Line.size() - 2);
        }
        if (!Lines) Data = "\"" + Data + "\"";
        QFile Store(ExeName + QStringLiteral(".ini"));
        if (!Store.open(QIODevice::WriteOnly)) return 1;
        Store.write("\r\n[Big]\r\nData=" + Data + "\r\nGroup=G\r\n");
    }
    TFakeServices Services;
    TForm1 Form(ExeName.toStdString(), Services.Bundle());
    Form.show();
    if (!QTest::qWaitForWindowExposed(&Form)) return 1;
    QCoreApplication::processEvents();
    auto* Titles = Form.findChild<QListView*>(QStringLiteral("ListBox1"));
    const QModelIndex First = Titles->model()->index(0, 0);
    const double Ms = TimeMs([&] {
        QTest::mouseClick(Titles->viewport(), Qt::LeftButton, {}, Titles->visualRect(First).center());
        // Drawn as the user sees it.
        Form.repaint();
    });
    auto* Memo = Form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    if (Memo->document()->characterCount() < Bytes / 2) return 1;
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    std::printf("%.1f %.1f\n", Ms, static_cast<double>(Usage.ru_maxrss) / 1024.0);
    std::fflush(stdout);
    std::_Exit(0);
}

// Runs the open child; returns the time and peak memory it reports.
std::pair<double, double> OpenFigures(qint64 Bytes, bool Lines) {
    QTemporaryDir Dir(QDir::currentPath() + QStringLiteral("/bench-open-XXXXXX"));
    QProcess Child;
    Child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--open"), Dir.path(), QString::number(Bytes),
                 Lines ? QStringLiteral("lines") : QStringLiteral("line")});
    if (!Child.waitForFinished(600000)) return {-1, -1};
    const QList<QByteArray> Parts = Child.readAllStandardOutput().trimmed().split(' ');
    if (Parts.size() != 2) return {-1, -1};
    return {Parts[0].toDouble(), Parts[1].toDouble()};
}

double StartupMs(const QString& ExeName) {
    QProcess Child;
    QElapsedTimer Clock;
    Clock.start();
    Child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--startup"), ExeName});
    if (!Child.waitForReadyRead(60000)) return -1;
    const double Ms = static_cast<double>(Clock.nsecsElapsed()) / 1e6;
    Child.waitForFinished(60000);
    return Ms;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::string(argv[1]) == "--startup")
        return StartupChild(QString::fromLocal8Bit(argv[2]));
    if (argc == 5 && std::string(argv[1]) == "--open")
        return OpenChild(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong(),
                         std::string(argv[4]) == "lines");

    QApplication App(argc, argv);
    std::map<std::string, double> Figures;
    for (int Count : {10000, 100000}) {
        const std::string Size = Count == 10000 ? "10k" : "100k";
        QTemporaryDir Dir(QDir::currentPath() + QStringLiteral("/bench-app-XXXXXX"));
        const QString ExeName = Dir.filePath(QStringLiteral("zivevide"));
        {
            QFile Store(ExeName + QStringLiteral(".ini"));
            if (!Store.open(QIODevice::WriteOnly)) return 1;
            Store.write(MakeStore(Count));
        }
        std::vector<double> Startup;
        for (int Run = 0; Run < 5; ++Run)
            Startup.push_back(StartupMs(ExeName));

        TFakeServices Services;
        TForm1 Form(ExeName.toStdString(), Services.Bundle());
        Form.show();
        if (!QTest::qWaitForWindowExposed(&Form)) return 1;
        auto* All = Form.findChild<QCheckBox*>(QStringLiteral("CheckBox4"));
        auto* Phrase = Form.findChild<QLineEdit*>(QStringLiteral("Edit2"));
        auto* Start = Form.findChild<QPushButton*>(QStringLiteral("Button15"));
        Form.findChild<QPushButton*>(QStringLiteral("Button16"))->click();
        Phrase->setText(QStringLiteral("meeting"));

        std::vector<double> Refresh, Tick, Search;
        for (int Run = 0; Run < 5; ++Run) {
            Refresh.push_back(TimeMs([&Form] { Form.RefreshGroups(); }));
            Tick.push_back(TimeMs([All] { All->click(); }));
            All->click();
            Search.push_back(TimeMs([Start] { Start->click(); }));
        }
        // Save of a new jotling, as a user types it: a title, a group and a line, then "Save".
        auto* Title = Form.findChild<QLineEdit*>(QStringLiteral("Edit1"));
        auto* Memo = Form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        auto* Group = Form.findChild<QComboBox*>(QStringLiteral("ComboBox2"));
        auto* Save = Form.findChild<QPushButton*>(QStringLiteral("Button3"));
        std::vector<double> Saves;
        for (int Run = 0; Run < 7; ++Run) {
            Title->setText(QStringLiteral("bench saved %1").arg(Run));
            Title->setModified(true);
            Group->setEditText(QStringLiteral("bench"));
            Memo->clear();
            QTest::keyClicks(Memo, QStringLiteral("a line to keep"));
            Saves.push_back(TimeMs([Save] { Save->click(); }));
        }
        if (Form.Store()->IndexOfSection("bench saved 6") < 0) return 1;
        Figures["save_" + Size + "_ms"] = Median(Saves);
        Figures["startup_" + Size + "_ms"] = Median(Startup);
        Figures["refresh_" + Size + "_ms"] = Median(Refresh);
        Figures["all_" + Size + "_ms"] = Median(Tick);
        Figures["search_" + Size + "_ms"] = Median(Search);
        Form.hide();
    }
    for (const char* What : {"startup", "refresh", "all", "search", "save"}) {
        for (const char* Size : {"10k", "100k"}) {
            const std::string Name = std::string(What) + "_" + Size + "_ms";
            std::printf("%s %.1f\n", Name.c_str(), Figures[Name]);
        }
    }
    for (const char* What : {"startup", "refresh", "all", "search", "save"}) {
        const double Ratio = Figures[std::string(What) + "_100k_ms"] / Figures[std::string(What) + "_10k_ms"];
        std::printf("%s_ratio_100k_10k %.1f\n", What, Ratio);
    }
    // Opening one large jotling: a pasted log or a captured clipboard can be megabytes.
    struct TOpenCase {
        const char* Name;
        qint64 Bytes;
        bool Lines;
    };
    for (const TOpenCase& Case :
         {TOpenCase{"open_1mb", 1 << 20, true}, TOpenCase{"open_10mb", 10 << 20, true},
          TOpenCase{"open_10mb_line", 10 << 20, false}}) {
        std::vector<double> Times, Peaks;
        for (int Run = 0; Run < 3; ++Run) {
            const auto [Ms, PeakMb] = OpenFigures(Case.Bytes, Case.Lines);
            Times.push_back(Ms);
            Peaks.push_back(PeakMb);
        }
        std::printf("%s_ms %.1f\n%s_peak_mb %.1f\n", Case.Name, Median(Times), Case.Name, Median(Peaks));
    }
    return 0;
}
