// TForm1: the About box (a click on the logo) and "Check", which fetches the maker's update description
// and compares the version named there with the running one.
#include "app/unit2.h"
#include "components/VersionInfo.h"
#include "platform/Dialogs.h"
#include "platform/UrlDownload.h"

namespace {

const char* const CrLf = "\r\n";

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

std::string TForm1::ExePath() const {
    const std::size_t Slash = m_exeName.find_last_of('/');
    return Slash == std::string::npos ? std::string() : m_exeName.substr(0, Slash + 1);
}

bool TForm1::DownloadFile(const std::string& Url, const std::string& Path) {
    try {
        return m_services.UrlDownload.URLDownloadToFile(Url, Path) == Platform::DownloadResult::Ok;
    } catch (...) {
        return false;
    }
}

void TForm1::Button1Click() {
    const std::string Path = ExePath() + "updates.ini";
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
