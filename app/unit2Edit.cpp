// TForm1: opening a jotling from the title list, and the commands Save, New, Delete and Clear.
#include "app/LineListModel.h"
#include "app/unit2.h"
#include "base/Exception.h"
#include "platform/Dialogs.h"
#include "platform/qt/QtText.h"
#include "store/CommaText.h"
#include "store/StoreMerge.h"
#include "text/LocaleText.h"
#include "ui_unit2.h"

#include <QPlainTextDocumentLayout>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextLayout>

std::string Trimmed(std::string_view Text) {
    std::size_t First = 0;
    std::size_t Last = Text.size();
    while (First < Last && static_cast<unsigned char>(Text[First]) <= 32)
        ++First;
    while (Last > First && static_cast<unsigned char>(Text[Last - 1]) <= 32)
        --Last;
    return std::string(Text.substr(First, Last - First));
}

TLineList TForm1::MemoLines() const {
    // The lines as displayed: every wrapped piece of a paragraph is a line of its own.
    QTextDocument* Doc = m_ui->Memo1->document();
    auto* Layout = qobject_cast<QPlainTextDocumentLayout*>(Doc->documentLayout());
    TLineList Lines;
    for (QTextBlock Block = Doc->begin(); Block.isValid(); Block = Block.next()) {
        const QString Text = Block.text();
        if (Layout) Layout->ensureBlockLayout(Block);
        const QTextLayout* BlockLayout = Block.layout();
        if (!BlockLayout || BlockLayout->lineCount() <= 1) {
            Lines.push_back(FromQ(Text));
            continue;
        }
        for (int I = 0; I < BlockLayout->lineCount(); ++I) {
            const QTextLine Line = BlockLayout->lineAt(I);
            Lines.push_back(FromQ(Text.mid(Line.textStart(), Line.textLength())));
        }
    }
    // A final empty line (the text ends with a line break, or there is no text) is not a line.
    if (!Lines.empty() && Lines.back().empty()) Lines.pop_back();
    return Lines;
}

bool TForm1::SetMemoLines(const TLineList& Lines, bool BreakAfterLast) {
    // A line far wider than any window (a pasted log, a captured megabyte) is given to the editor in
    // pieces, each ending after a blank where there is one: laid out as one paragraph it would hold the
    // window for seconds and take hundreds of megabytes. The editor wraps it into lines of its width
    // either way, and those displayed lines are what is saved.
    constexpr qsizetype kLongestParagraph = 8192;
    QString Text;
    for (const std::string& Line : Lines) {
        QString Paragraph = ToQ(Line);
        qsizetype From = 0;
        while (Paragraph.size() - From > kLongestParagraph) {
            qsizetype Cut = Paragraph.lastIndexOf(u' ', From + kLongestParagraph - 1) + 1;
            if (Cut <= From + kLongestParagraph / 2) Cut = From + kLongestParagraph;
            if (Paragraph.at(Cut - 1).isHighSurrogate()) --Cut;
            Text += QStringView(Paragraph).mid(From, Cut - From);
            Text += u'\n';
            From = Cut;
        }
        Text += QStringView(Paragraph).mid(From);
        Text += u'\n';
    }
    if (!BreakAfterLast && !Text.isEmpty()) Text.chop(1);
    // Setting the text the editor already holds leaves it and its modified flag alone.
    if (Text == m_ui->Memo1->toPlainText()) return false;
    const QScopedValueRollback Setting(m_settingMemo, true);
    m_ui->Memo1->setPlainText(Text);
    return true;
}

bool TForm1::MemoModified() const {
    return m_ui->Memo1->document()->isModified();
}

void TForm1::SetMemoModified(bool Modified) {
    const QScopedValueRollback Setting(m_settingMemo, true);
    m_ui->Memo1->document()->setModified(Modified);
}

void TForm1::SetFieldText(QLineEdit* Field, const QString& Text) {
    if (Field->text() != Text) Field->setText(Text);
}

void TForm1::ListBox1Click() {
    if (!m_store) return;
    if (MemoModified()) {
        const int Answer = m_dialogs.MessageBox(
            nullptr, QStringLiteral("The jotling has been modified.  Do you want to save it?"),
            QStringLiteral("Diziravu"), TMsgButtons::YesNoCancel);
        if (Answer == IDYES)
            Button3Click();
        else if (Answer == IDCANCEL)
            return;
        if (!m_store) return;
    }
    // Nothing selected (a successful Save just rebuilt the list) or any other error: nothing more opens.
    try {
        const int Row = SelectedRow(m_ui->ListBox1);
        if (Row < 0) return;
        const std::string Title = Trimmed(m_titleModel->Lines().at(static_cast<std::size_t>(Row)));
        SetFieldText(m_ui->Edit1, ToQ(Title));
        ShowJotling(Title);
    } catch (...) {
    }
}

void TForm1::ShowJotling(const std::string& Title) {
    TLineList Lines;
    DecodeCommaText(m_store->ReadString(Title, "Data", "No entry"), &Lines);
    SetMemoLines(Lines);
    SetMemoModified(false);
    m_ui->ComboBox2->setEditText(ToQ(m_store->ReadString(Title, "Group", "NO GROUP")));
    RememberOpened(Title);
}

std::string TForm1::SectionContent(const std::string& Title) const {
    // The values are enough to tell one version from another.
    TLineList Lines;
    m_store->ReadSectionValues(Title, &Lines);
    std::string Content;
    for (const std::string& Line : Lines)
        Content.append(Line).append("\n");
    return Content;
}

void TForm1::RememberOpened(const std::string& Title) {
    m_openedTitle = Title;
    m_openedContent = SectionContent(Title);
}

void TForm1::KeepVersionFromElsewhere(const std::string& Title) {
    if (m_openedTitle.empty() || !m_services.Locale.SameTextIgnoreCase(Title, m_openedTitle)) return;
    const std::string Now = SectionContent(Title);
    if (Now == m_openedContent) return;
    // Changed elsewhere since the user opened it: that version stays, as a conflict jotling in its group,
    // named as a merge names it.
    const std::string Data = m_store->ReadString(Title, "Data", ""), Group = m_store->ReadString(Title, "Group", "");
    const std::string Conflict =
        StoreMerge::ConflictTitle(Title, StoreMerge::HashBytes("Data=" + Data + "\nGroup=" + Group + "\n"));
    m_store->WriteString(Conflict, "Data", Data);
    m_store->WriteString(Conflict, "Group", Group);
}

void TForm1::Button3Click() {
    SaveJotling();
}

bool TForm1::SaveJotling() {
    if (!m_store) {
        if (!m_openError.empty()) throw Exception("The store could not be opened: " + m_openError);
        return false;
    }
    if (!m_ui->Edit1->isModified() && !MemoModified()) {
        RefreshGroups();
        return true;
    }
    const std::string Title = Trimmed(FromQ(m_ui->Edit1->text()));
    const std::string Group = FromQ(m_ui->ComboBox2->currentText());
    if (Group.empty() || Title.empty()) {
        m_dialogs.ShowMessage(QStringLiteral("Must have Group and Title!"));
        return false;
    }
    if (m_store->IndexOfSection(Title) >= 0) {
        if (m_dialogs.MessageBox(this,
                                 QStringLiteral("This will replace an existing Jotling Title.  Continue?"),
                                 QStringLiteral("Save a Jotling"), TMsgButtons::YesNo) != IDYES)
            return false;
        KeepVersionFromElsewhere(Title);
        // The old version leaves the file in the same write that brings the new one, so that no moment
        // exists with neither on disk.
        m_store->RemoveSection(Title);
    }
    m_store->WriteString(Title, "Data", EncodeCommaText(MemoLines()));
    m_store->WriteString(Title, "Group", Group);
    // On disk before the command returns. A failed write leaves the editor marked as modified, the
    // jotling in memory, and the file as it was.
    m_store->SaveFile();
    SetMemoModified(false);
    m_titleAtSave = m_ui->Edit1->text();
    RememberOpened(Title);
    RefreshGroups();
    return true;
}

void TForm1::Button17Click() {
    if (!m_store) return;
    if (m_ui->Edit1->isModified() || MemoModified()) {
        if (m_dialogs.MessageBox(
                this, QStringLiteral("This jotling hasn't been saved yet. Do you want to save it?"),
                QStringLiteral("New Jotling"), TMsgButtons::YesNo) == IDYES)
            Button3Click();
    }
    Button5Click();
}

void TForm1::Button4Click() {
    if (!m_store) return;
    if (m_dialogs.MessageBox(this, QStringLiteral("Are you sure you want to delete?"),
                             QStringLiteral("Delete a Jotling"), TMsgButtons::YesNo) != IDYES)
        return;
    const std::string Title = FromQ(m_ui->Edit1->text());
    // A version made elsewhere since the user opened the jotling (or arriving with this write) is kept,
    // and shown: of a deletion here and a change elsewhere, the change wins.
    const bool ChangedSinceOpened = !m_openedTitle.empty() &&
                                    m_services.Locale.SameTextIgnoreCase(Title, m_openedTitle) &&
                                    SectionContent(m_openedTitle) != m_openedContent;
    if ((ChangedSinceOpened || !m_store->EraseSection(Title)) && m_store->IndexOfSection(Title) >= 0) {
        RefreshGroups();
        SetFieldText(m_ui->Edit1, ToQ(Title));
        ShowJotling(Title);
        m_ui->Label1->setText(
            QStringLiteral("Not deleted: this jotling was changed elsewhere since it was opened; its new version is shown"));
        m_ui->Label1->adjustSize();
        return;
    }
    Button5Click();
    RefreshGroups();
}

void TForm1::Button5Click() {
    m_ui->Edit1->clear();
    m_ui->Edit1->setModified(false);
    {
        const QScopedValueRollback Setting(m_settingMemo, true);
        m_ui->Memo1->clear();
    }
    SetMemoModified(false);
}
