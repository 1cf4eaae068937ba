// TForm1: Encrypt and Decrypt of the note in the editor, and the editor's whole text that they (and
// the output commands) work on. An encrypted note is "enc" followed by the Base64 text of the RC4
// cipher text, RC4 keyed with the SHA-1 digest of the passphrase. It carries no check value, so a
// wrong passphrase gives unreadable text, not an error.
#include "app/unit2.h"
#include "base/Exception.h"
#include "crypto/CryptRc4.h"
#include "crypto/CryptSha1.h"
#include "platform/Dialogs.h"
#include "platform/qt/QtText.h"
#include "ui_unit2.h"

#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextBlock>

#include <span>

namespace {

constexpr std::string_view Marker = "enc";

const QString PassphraseCaption = QStringLiteral("Jotling Passphrase");

// The marker is compared byte for byte: "Enc" is plain text.
bool IsEncrypted(std::string_view Text) {
    return Text.starts_with(Marker);
}

void Overwrite(QString& Text) {
    // data() on a text nobody else shares writes over the very characters the entry gave us.
    if (!Text.isEmpty())
        SecureFill(std::as_writable_bytes(std::span(Text.data(), Text.size())), std::byte{0});
    Text.clear();
}

void Overwrite(std::string& Text) {
    SecureFill(std::as_writable_bytes(std::span(Text.data(), Text.size())), std::byte{0});
    Text.clear();
}

// A passphrase as the program holds it, typed and as 8-bit bytes; both are overwritten when it goes.
struct TPassphrase {
    QString Typed;
    std::string Bytes;
    TPassphrase() = default;
    TPassphrase(const TPassphrase&) = delete;
    TPassphrase& operator=(const TPassphrase&) = delete;
    ~TPassphrase() {
        Overwrite(Typed);
        Overwrite(Bytes);
    }
};

// Asks for a passphrase with Prompt, the entry empty at first. False when the user cancelled.
bool AskPassphrase(TDialogs& Dialogs, const Platform::TLocale& Locale, const QString& Prompt,
                   TPassphrase& Into) {
    if (!Dialogs.InputQuery(PassphraseCaption, Prompt, Into.Typed)) return false;
    Into.Bytes = Platform::QStringToAnsi(Locale, Into.Typed);
    Overwrite(Into.Typed);
    return true;
}

// One cipher for one text: keyed from the passphrase, used once, wiped and freed (also on failure).
std::string CryptText(std::string_view Passphrase, std::string_view Text, bool Encrypt) {
    TCryptRc4 Cipher(nullptr);
    Cipher.InitWithPassphrase(Passphrase, TCryptSha1::Class());
    std::string Result = Encrypt ? Cipher.EncryptText(Text) : Cipher.DecryptText(Text);
    Cipher.Wipe();
    return Result;
}

// The editor's text with Break between its lines. From the blocks rather than toPlainText(), which
// turns non-breaking spaces into spaces.
QString EditorText(const QPlainTextEdit* Editor, QStringView Break) {
    QString Text;
    const QTextDocument* Doc = Editor->document();
    for (QTextBlock Block = Doc->begin(); Block.isValid(); Block = Block.next()) {
        if (Block != Doc->begin()) Text += Break;
        Text += Block.text();
    }
    return Text;
}

} // namespace

std::string TForm1::MemoText() const {
    return FromQ(EditorText(m_ui->Memo1, u"\r\n"));
}

void TForm1::SetMemoText(const std::string& Text) {
    // The editor breaks lines at CR and at LF alike: a CR LF pair is one break.
    QString Q = ToQ(Text);
    Q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (Q == EditorText(m_ui->Memo1, u"\n")) return;
    const QScopedValueRollback Setting(m_settingMemo, true);
    m_ui->Memo1->setPlainText(Q);
}

void TForm1::Button10Click() {
    const std::string Text = MemoText();
    if (Text.empty()) {
        m_dialogs.ShowMessage(QStringLiteral("You must have text to encrypt!"));
        return;
    }
    SetMemoText(EncryptNote(Text));
    SetMemoModified(true);
}

std::string TForm1::EncryptNote(const std::string& Text) {
    if (IsEncrypted(Text)) return Text;
    TPassphrase First;
    if (!AskPassphrase(m_dialogs, m_services.Locale, QStringLiteral("Enter passphrase"), First)) return Text;
    if (First.Bytes.empty()) throw Exception("Passphrase cannot be a blank");
    TPassphrase Again;
    if (!AskPassphrase(m_dialogs, m_services.Locale, QStringLiteral("Re-enter passphrase"), Again))
        return Text;
    if (First.Bytes != Again.Bytes) throw Exception("Incorrectly re-entered passphrase");
    return std::string(Marker) + CryptText(First.Bytes, Text, true);
}

void TForm1::Button11Click() {
    SetMemoText(DecryptNote(MemoText()));
    SetMemoModified(true);
}

std::string TForm1::DecryptNote(const std::string& Text) {
    if (!IsEncrypted(Text)) return Text;
    // A saved note comes back broken where the editor wrapped it; only those CR LF pairs go.
    std::string Base64;
    Base64.reserve(Text.size() - Marker.size());
    for (std::size_t I = Marker.size(); I < Text.size(); ++I) {
        if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') {
            ++I;
            continue;
        }
        Base64 += Text[I];
    }
    TPassphrase Entry;
    if (!AskPassphrase(m_dialogs, m_services.Locale, QStringLiteral("Enter passphrase"), Entry)) return Text;
    return CryptText(Entry.Bytes, Base64, false);
}
