// Captures in a row on a real X display: another program puts 200 distinct texts on the clipboard one
// after the other, 20 ms apart, while the window watches with "Autosave" on. Prints how many of them
// reached the store file whole, how many captures the store holds in all, and the interval the texts
// actually came at. The other program is this one again, taking the clipboard on a timer (the
// default), or xclip ("bench_clipboard xclip"), which needs some 35 ms a run on a busy machine, so
// that its texts come further apart. Runs itself under xvfb-run; the store lies in the working folder.
#include "app/unit2.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtWindowMessages.h"
#include "tests/fakes/FakeServices.h"
#include "tests/support/UnderXvfb.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int kTexts = 200;
constexpr int kIntervalMs = 20;

QByteArray TextNumber(int I) {
    // Distinct texts with blanks, so that each is stored quoted and a cut one is seen.
    return "capture " + QByteArray::number(I).rightJustified(3, '0') + " of the row, whole";
}

QByteArray ReadFile(const QString& Path) {
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// The other program: puts the texts on the clipboard on a 20 ms timer, serving each until the next,
// then serves the last one for a while.
int PutTexts(int argc, char** argv) {
    QGuiApplication App(argc, argv);
    int Next = 0;
    QTimer Timer;
    Timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&Timer, &QTimer::timeout, [&] {
        if (Next == kTexts) {
            Timer.stop();
            QTimer::singleShot(1000, &App, &QCoreApplication::quit);
            return;
        }
        QGuiApplication::clipboard()->setText(QString::fromLatin1(TextNumber(Next++)));
    });
    Timer.start(kIntervalMs);
    return App.exec();
}

} // namespace

int main(int argc, char** argv) {
    RunUnderXvfb(argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (argc > 1 && std::strcmp(argv[1], "--put") == 0) return PutTexts(argc, argv);
    const QString Putter = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("timer");
    QApplication App(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QTemporaryDir Dir(QDir::currentPath() + QStringLiteral("/bench_clipboard-XXXXXX"));
    const QString StoreFile = Dir.filePath(QStringLiteral("zivevide.ini"));
    TFakeServices Services;
    Services.Files.DataFolder = Dir.filePath(QStringLiteral("data")).toStdString();
    Services.Files.Private = Dir.filePath(QStringLiteral("private")).toStdString();
    Platform::TQtClipboard Clipboard(Services.Locale);
    Platform::TQtWindowMessages Windows(Services.Log);
    Services.RealClipboard = &Clipboard;
    Services.RealWindows = &Windows;
    auto Form =
        std::make_unique<TForm1>(Dir.filePath(QStringLiteral("zivevide")).toStdString(), Services.Bundle());
    Form->show();
    if (!QTest::qWaitForWindowExposed(Form.get())) return 1;
    QTest::mouseClick(Form->findChild<QCheckBox*>(QStringLiteral("CheckBox1")), Qt::LeftButton);
    QTest::mouseClick(Form->findChild<QCheckBox*>(QStringLiteral("CheckBox2")), Qt::LeftButton);

    QElapsedTimer Timer;
    Timer.start();
    QProcess Other;
    if (Putter == QLatin1String("xclip")) {
        // xclip, one after the other: each returns once it owns the clipboard, then a pause of 20 ms.
        QString Script;
        for (int I = 0; I < kTexts; ++I)
            Script += QStringLiteral("printf '%1' | xclip -selection clipboard -i; sleep %2\n")
                          .arg(QString::fromLatin1(TextNumber(I)))
                          .arg(kIntervalMs / 1000.0);
        Other.start(QStringLiteral("sh"), {QStringLiteral("-c"), Script});
    } else {
        // This program again, as a client of its own that takes the clipboard every 20 ms on a timer.
        Other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--put")});
    }
    while (Other.state() != QProcess::NotRunning)
        QTest::qWait(2);
    const double ElapsedMs = static_cast<double>(Timer.elapsed());
    // The last captures may still be on their way.
    QByteArray Last;
    for (QByteArray Now = ReadFile(StoreFile); Now != Last; Now = ReadFile(StoreFile)) {
        Last = Now;
        QTest::qWait(1000);
    }
    const QByteArray Store = ReadFile(StoreFile);
    int Whole = 0;
    for (int I = 0; I < kTexts; ++I)
        Whole += Store.contains("\r\nData=\"" + TextNumber(I) + "\"\r\nGroup=Autosaved\r\n");
    const int Stored = static_cast<int>(Store.count("\r\nGroup=Autosaved\r\n"));
    for (int I = 0; I < kTexts; ++I) {
        const auto N = Store.count("\r\nData=\"" + TextNumber(I) + "\"\r\n");
        if (N != 1) std::printf("# text %d stored %d times\n", I, static_cast<int>(N));
    }
    std::printf("putter %s\n", qPrintable(Putter));
    std::printf("texts_put %d\n", kTexts);
    std::printf("texts_stored_whole %d\n", Whole);
    std::printf("captures_in_store %d\n", Stored);
    // The timer keeps its interval; xclip's runs add their own time to it.
    std::printf("interval_ms %.1f\n",
                Putter == QLatin1String("xclip") ? ElapsedMs / kTexts : double(kIntervalMs));
    std::printf("errors_shown %d\n", static_cast<int>(Services.Dialogs.Failures().size()));
    Form.reset();
    return 0;
}
