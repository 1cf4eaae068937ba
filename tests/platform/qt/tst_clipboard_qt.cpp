// The clipboard service and the window messages on Qt's clipboard (offscreen: the clipboard of this
// process): the blocks each format gives, opening in nested pairs, a picture offering no text, and the
// program's own write reported to the chain before it returns.
#include "platform/Log.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtWindowMessages.h"
#include "text/LocaleText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include <cstring>
#include <stdexcept>
#include <thread>

using namespace Platform;

namespace {

// Drives the clipboard service and the window messages against Qt's one global clipboard, whose
// content carries over from slot to slot, so a slot that reads it puts its own there first. Blocks
// are read between Open and Close and compared byte by byte through two helpers, while HasFormat
// is also asked without opening. The last slot follows a change from the clipboard through the
// window messages to a viewer's procedure, whose exception ends up as a line in the list log.
class TListLog final : public TLog {
  public:
    QStringList Lines;
    void Warning(const std::string& Text) override { Lines << QString::fromStdString(Text); }
};

// A missing block becomes a visible word, so it can't pass for empty text, whose block still holds
// its terminator.
QByteArray Bytes(const TGlobalBlock* Block) {
    if (!Block) return "<null>";
    return QByteArray(reinterpret_cast<const char*>(Block->data()), static_cast<qsizetype>(Block->size()));
}

// Text.size() counts UTF-16 units, not characters: "a€ b😀" has 6, the emoji taking two, so the
// result is 12 bytes and 2 of terminator.
QByteArray Utf16Bytes(const QString& Text) {
    QByteArray B(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
    return B + QByteArray(2, '\0');
}

} // namespace

class TestClipboardQt : public QObject {
    Q_OBJECT

  private slots:
    void textInBothFormats_data() {
        QTest::addColumn<QString>("CodePage");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QByteArray>("Ansi");
        QTest::newRow("UTF-8") << "UTF-8" << QString::fromUtf16(u"a€ b😀")
                               << QByteArray("a\xE2\x82\xAC b\xF0\x9F\x98\x80");
        QTest::newRow("Latin-1 lacks the euro")
            << "ISO-8859-1" << QString::fromUtf16(u"aé€") << QByteArray("a\xE9?");
        // Empty text is still text: both formats are offered, and each block is a bare terminator.
        QTest::newRow("empty text") << "UTF-8" << QString() << QByteArray();
    }
    void textInBothFormats() {
        QFETCH(QString, CodePage);
        QFETCH(QString, Text);
        QFETCH(QByteArray, Ansi);
        TLocale Locale(CodePage.toStdString());
        TQtClipboard Clip(Locale);
        QGuiApplication::clipboard()->setText(Text);
        QVERIFY(Clip.HasFormat(CF_UNICODETEXT));
        QVERIFY(Clip.HasFormat(CF_TEXT));
        // Any format but the two texts would do here: it isn't offered, and reading it while open
        // gives null, not an exception.
        QVERIFY(!Clip.HasFormat(2));
        // Unlike HasFormat, reading needs an Open first, even with text there.
        QVERIFY_THROWS_EXCEPTION(EClipboardException, Clip.GetClipboardData(CF_UNICODETEXT));
        Clip.Open();
        QCOMPARE(Bytes(Clip.GetClipboardData(CF_UNICODETEXT)), Utf16Bytes(Text));
        QCOMPARE(Bytes(Clip.GetClipboardData(CF_TEXT)), Ansi + '\0');
        QCOMPARE(Bytes(Clip.GetClipboardData(2)), QByteArray("<null>"));
        Clip.Close();
    }

    // While open, the clipboard answers as it was at the outermost Open; the blocks it handed out stay
    // valid until then.
    void nestedOpenKeepsWhatWasThere() {
        TLocale Locale;
        TQtClipboard Clip(Locale);
        QGuiApplication::clipboard()->setText(QStringLiteral("first"));
        Clip.Open();
        const TGlobalBlock* Block = Clip.GetClipboardData(CF_UNICODETEXT);
        Clip.Open();
        QGuiApplication::clipboard()->clear();
        QVERIFY(Clip.HasFormat(CF_UNICODETEXT));
        // The pointers are compared, not the bytes: the inner Open must neither take the cleared
        // clipboard nor build a second block.
        QCOMPARE(Clip.GetClipboardData(CF_UNICODETEXT), Block);
        // This undoes only the inner Open, so Block must still be readable on the next line.
        Clip.Close();
        QCOMPARE(Bytes(Block), Utf16Bytes(QStringLiteral("first")));
        Clip.Close();
        Clip.Close(); // one too many: nothing
        // After the outermost Close the answer comes from the clipboard as it is now, cleared
        // above.
        QVERIFY(!Clip.HasFormat(CF_UNICODETEXT));
        Clip.Open();
        QCOMPARE(Bytes(Clip.GetClipboardData(CF_UNICODETEXT)), QByteArray("<null>"));
        Clip.Close();
    }

    void pictureOffersNoText() {
        TLocale Locale;
        TQtClipboard Clip(Locale);
        QImage Picture(2, 2, QImage::Format_RGB32);
        Picture.fill(Qt::blue);
        QGuiApplication::clipboard()->setImage(Picture);
        QVERIFY(!Clip.HasFormat(CF_UNICODETEXT));
        QVERIFY(!Clip.HasFormat(CF_TEXT));
        Clip.Open();
        QVERIFY(!Clip.GetClipboardData(CF_UNICODETEXT));
        QVERIFY(!Clip.GetClipboardData(CF_TEXT));
        Clip.Close();
    }

    void otherThreadCannotOpen() {
        TLocale Locale;
        TQtClipboard Clip(Locale);
        QString Message;
        // The exception is caught inside the thread, since one leaving a thread's function ends
        // the process; join() makes Message ready to read.
        std::thread([&] {
            try {
                Clip.Open();
            } catch (const EClipboardException& E) {
                Message = QString::fromUtf8(E.what());
            }
        }).join();
        QCOMPARE(Message, QStringLiteral("Cannot open clipboard"));
        QVERIFY_THROWS_EXCEPTION(EClipboardException, Clip.GetClipboardData(CF_TEXT)); // still closed
    }

    // The program's own write reaches the chain's first viewer once, before the write returns; what a
    // viewer lets escape goes to the log, not to the event loop.
    void ownWriteReportedInsideTheWrite() {
        TListLog Log;
        TQtWindowMessages Windows(Log);
        TLocale Locale;
        TQtClipboard Clip(Locale);
        const HWND W = Windows.CreateWindow();
        int Draws = 0;
        bool Throw = false;
        Windows.SetWindowLong(W, GWL_WNDPROC, MakeWndProc([&](HWND, UINT Msg, WPARAM, LPARAM) -> LRESULT {
                                  if (Msg != WM_DRAWCLIPBOARD) return 0;
                                  ++Draws;
                                  if (Throw) throw std::runtime_error("viewer failed");
                                  return 0;
                              }));
        // Zero means there was no viewer before. Joining sends no draw message, or the count below
        // would be 2.
        QCOMPARE(Windows.SetClipboardViewer(W), HWND(0));
        const std::u16string Text = u"copied ✓";
        Clip.SetUnicodeText(Text);
        QCOMPARE(Draws, 1);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdU16String(Text));
        Throw = true;
        // This write goes past Clip, straight to Qt's clipboard, and is still reported.
        QGuiApplication::clipboard()->setText(QStringLiteral("again"));
        // Draws is raised before the throw, so the failed call counts too.
        QCOMPARE(Draws, 2);
        QCOMPARE(Log.Lines, QStringList{QStringLiteral("A clipboard change was not handled: viewer failed")});
        // W was the only viewer, so the chain is now empty and the next write leaves Draws at 2.
        Windows.ChangeClipboardChain(W, 0);
        QGuiApplication::clipboard()->setText(QStringLiteral("after leaving"));
        QCOMPARE(Draws, 2);
    }
};

QTEST_MAIN(TestClipboardQt)
#include "tst_clipboard_qt.moc"
