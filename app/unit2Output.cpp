// TForm1: the four ways a note leaves the program. Print puts the editor's displayed lines on the
// default printer, File writes the editor's text to a file the user names, EMail hands the title and
// text to the mail client as a new message, EFile writes the text to a file in a private folder of its
// own and hands that to the mail client as an attachment; neither waits for the mail client. None of
// them changes the store or the editor.
#include "app/unit2.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Mapi.h"
#include "platform/Printer.h"
#include "platform/SaveDialog.h"
#include "store/IniFiles32.h"
#include "ui_unit2.h"

#include <cstdlib>

std::string AttachmentNameOf(const std::string& ExeName) {
    std::string Path = StorePathOf(ExeName);
    Path.replace(Path.size() - 4, 4, "_Efile.txt");
    return Path.substr(Path.rfind('/') + 1);
}

std::string AttachmentsFolder(Platform::TFiles& Files) {
    return Files.PrivateFolder() + "/mail";
}

int SendMailText(Platform::TMapi& Mapi, const std::string& Subject, const std::string& Body,
                 const std::string& Attachment, const std::string& SenderName,
                 const std::string& SenderAddress, const std::string& RecipientName,
                 const std::string& RecipientAddress) {
    Platform::TMapiMessage Message;
    if (!Subject.empty()) Message.Subject = Subject;
    if (!Body.empty()) Message.NoteText = Body;
    if (!SenderAddress.empty())
        Message.Originator =
            Platform::TMapiRecipient{SenderName.empty() ? SenderAddress : SenderName, SenderAddress};
    if (!RecipientAddress.empty())
        Message.Recipients.push_back(
            {RecipientName.empty() ? RecipientAddress : RecipientName, RecipientAddress});
    if (!Attachment.empty()) Message.Files.push_back(Attachment);
    return Mapi.SendMail(Message);
}

bool SendMailFile(Platform::TMapi& Mapi, const std::string& Path) {
    const std::size_t Slash = Path.find_last_of('/');
    const std::string Name = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
    return Mapi.SendDocuments(";", Path, Name) == 0;
}

void TForm1::Button6Click() {
    if (m_ui->Memo1->document()->isEmpty()) return;
    PrintLines(MemoLines());
}

void TForm1::PrintLines(const TLineList& Lines) {
    Platform::TPrinter& Printer = m_services.Printer;
    Printer.SetFont(m_ui->Memo1->font(), m_ui->Memo1->palette().color(QPalette::Text));
    Printer.BeginDoc(ApplicationTitle);
    // A job that fails half-way is abandoned rather than handed to the printer incomplete.
    try {
        const int Margin = Printer.PageWidth() / 12;
        const int H = std::abs(Printer.FontHeight());
        auto Header = [&Printer] {
            const QString Page = QStringLiteral("Page %1").arg(Printer.PageNumber());
            Printer.TextOut(Printer.PageWidth() - Printer.TextWidth(Page), 0, Page);
        };
        Header();
        int Y = 3 * H;
        for (const std::string& Line : Lines) {
            Printer.TextOut(Margin, Y, ToQ(Line));
            Y += H;
            // A page is full as soon as the next line's place reaches its foot, whether or not a line
            // follows: text that ends a page prints one more page with only its header.
            if (Y >= Printer.PageHeight()) {
                Printer.NewPage();
                Header();
                Y = 3 * H;
            }
        }
        Printer.EndDoc();
    } catch (...) {
        Printer.Abort();
        throw;
    }
}

void TForm1::Button8Click() {
    if (m_ui->Memo1->document()->isEmpty()) return;
    Platform::TSaveDialog& SD = m_services.SaveDialog;
    SD.DefaultExt = QStringLiteral("txt");
    SD.Filter = QStringLiteral("Text Files(*.txt)|*.txt");
    if (!SD.Execute()) return;
    // The user's own document: a new file gets the mode the user's umask gives.
    const std::string Text = MemoText();
    CheckReplaced(m_services.Files.WriteDocument(SD.FileName, Platform::OnePiece(Text)), SD.FileName);
}

void TForm1::Button12Click() {
    if (m_ui->Memo1->document()->isEmpty()) {
        m_dialogs.ShowMessage(QStringLiteral("You must have text to email!"));
        return;
    }
    // A missing or failing mail client is not reported. An error on the way is answered with a beep
    // only, and so is a hand-over that cannot be made, when its answer arrives (MailAnswered): the
    // window does not wait for it.
    try {
        SendMailText(m_services.Mapi, FromQ(m_ui->Edit1->text()), MemoText(), {}, {}, {}, {}, {});
    } catch (...) {
        m_dialogs.Beep();
    }
}

void TForm1::Button13Click() {
    if (m_ui->Memo1->document()->isEmpty()) {
        m_dialogs.ShowMessage(QStringLiteral("You must have text to email!"));
        return;
    }
    // The note's text in the clear: a new file no one else can read, in a folder of its own, since the
    // mail client reads it after the hand-over returns; old ones go at a later start.
    Platform::TFiles& Files = m_services.Files;
    const std::string Parent = AttachmentsFolder(Files);
    std::string Folder;
    int Error = Files.CreateFolder(Parent);
    if (Error == 0) Error = Files.CreateUniqueFolder(Parent, Folder);
    if (Error != 0) CheckReplaced({Platform::ReplaceResult::Outcome::CannotCreate, Error}, Parent);
    const std::string Path = Folder + "/" + AttachmentNameOf(m_exeName);
    const std::string Text = MemoText();
    CheckReplaced(Files.WriteNewFile(Path, Platform::OnePiece(Text)), Path);
    try {
        SendMailFile(m_services.Mapi, Path);
    } catch (...) {
        m_dialogs.Beep();
    }
}

void TForm1::MailAnswered(int Result) noexcept {
    // The mail client's own answer (none configured, the message dropped) is its business; a hand-over
    // that could not be made at all (a note too long to pass, no memory) is an error, with its beep.
    if (Result != Platform::MAPI_E_TEXT_TOO_LARGE && Result != Platform::MAPI_E_FAILURE) return;
    try {
        m_dialogs.Beep();
    } catch (...) {
        // A beep that cannot sound has no other way to be told.
    }
}
