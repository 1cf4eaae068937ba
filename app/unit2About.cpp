// TForm1: the About box (a click on the logo) and "Check", which fetches the maker's update description
// and compares the version named there with the running one.
#include "app/unit2.h"
#include "components/VersionInfo.h"
#include "platform/Dialogs.h"
#include "platform/UrlDownload.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <thread>

namespace {

const char* const CrLf = "\r\n";

// While it lives, the window is busy: the pointer shows it, and the user's input to the window (clicks,
// keys, the wheel, drops, its close button) is dropped, while painting and timers go on.
class TBusyWindow final : public QObject {
  public:
    explicit TBusyWindow(QWidget& Window) : m_window(Window) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TBusyWindow() override {
        QCoreApplication::instance()->removeEventFilter(this);
        QGuiApplication::restoreOverrideCursor();
    }
    TBusyWindow(const TBusyWindow&) = delete;
    TBusyWindow& operator=(const TBusyWindow&) = delete;

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        if (!OfTheWindow(Watched)) return false;
        Event->ignore(); // a close refused, a drag not taken
        return true;
    }

  private:
    bool OfTheWindow(QObject* Watched) const {
        if (Watched == m_window.windowHandle()) return true;
        const auto* Widget = qobject_cast<QWidget*>(Watched);
        return Widget && Widget->window() == &m_window;
    }

    QWidget& m_window;
};

} // namespace

std::string TForm1::RunningVersion() const {
    TVersionInfo Info;
    ReadVersionInfo(m_exeName, Info, m_services.VersionResources);
    return Info.FileVersion;
}

void TForm1::Image2Click() {
    std::string Text = "Zivevide2 ver " + RunningVersion() + CrLf + CrLf;
    Text += "Zivevide2 is a convenient desktop program to hold those scraps of information you know you will "
            "need sometime in the future.";
    Text += std::string(CrLf) + CrLf;
    Text += std::string("LEGAL DISCLAMER") + CrLf;
    Text +=
        "This software is provided as is, without any warranty, express or implied, including the implied "
        "warranties of merchantability and fitness for a particular purpose; you hold the author harmless "
        "from all claims arising from its use.";
    Text += std::string(CrLf) + CrLf;
    Text += "If you do not agree with these terms, do not use this program.";
    Text += std::string(CrLf) + CrLf;
    Text += "Written by the Zivevide 2 developers.";
    m_dialogs.ShowInformation(ToQ(Text));
}

std::string TForm1::StoreFolder() const {
    const std::size_t Slash = m_storePath.find_last_of('/');
    return Slash == std::string::npos ? std::string() : m_storePath.substr(0, Slash + 1);
}

bool TForm1::DownloadFile(const std::string& Url, const std::string& Path) {
    // The download, bounded in time by the service, runs on a thread of its own while the window keeps
    // painting; the window stays busy until it is over, so the check is as modal as it would be waiting.
    const TBusyWindow Busy(*this);
    QEventLoop Waiting;
    bool Downloaded = false;
    {
        const std::jthread Download([&] {
            try {
                Downloaded =
                    m_services.UrlDownload.URLDownloadToFile(Url, Path) == Platform::DownloadResult::Ok;
            } catch (...) {
                Downloaded = false;
            }
            QMetaObject::invokeMethod(&Waiting, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // Ends early only when the program is quitting; the thread is then waited for.
        Waiting.exec();
    }
    return Downloaded;
}

void TForm1::Button1Click() {
    const std::string Path = StoreFolder() + "updates.ini";
    const std::string Current = RunningVersion();
    if (!DownloadFile(m_services.UpdateUrl, Path)) {
        m_dialogs.ShowMessage(QStringLiteral("Unable to connect to web site"));
        return;
    }
    std::string Latest, File;
    {
        TIniFile32 Updates(Path, std::string(), m_services.Files, m_services.Locale);
        Latest = Updates.ReadString("zivevide2", "latest_version", "");
        File = Updates.ReadString("zivevide2", "latest_file", "NOT FOUND");
        Updates.Destroy(); // written back; a failure reaches the error box
    }
    if (Latest != Current)
        m_dialogs.ShowMessage(ToQ("There is a later version available from" + std::string(CrLf) + File));
    else
        m_dialogs.ShowMessage(QStringLiteral("You have the latest version"));
}
