// TForm1 and a store file changed elsewhere (another machine through a sync engine, an editor, a
// restore): the file watch reports changes in the store's folder, a look every few seconds catches those
// of file systems that report none, and the change is taken into the store's lines and shown without a
// restart, by the rules its lists follow; a write merges first in the store itself. The status line says
// what a merge could not simply take.
#include "app/unit2.h"
#include "app/LineListModel.h"
#include "platform/FileWatch.h"
#include "platform/Files.h"
#include "text/LocaleText.h"
#include "ui_unit2.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>

namespace {

// The row of Text in Lines, or -1.
int RowOf(const TLineList& Lines, const std::string& Text) {
    const auto It = std::find(Lines.begin(), Lines.end(), Text);
    return It == Lines.end() ? -1 : static_cast<int>(It - Lines.begin());
}

} // namespace

void TForm1::WatchStoreFile() {
    if (!m_store) return;
    m_store->OnMerge = [this](const TIniFile32::TMergeNote& Note) { ShowMergeNote(Note); };
    // A sync engine writes a temporary file, renames it, and may leave a conflict copy: the reports of
    // one burst are taken in one go, shortly after the last.
    m_takeChanges = new QTimer(this);
    m_takeChanges->setObjectName(QStringLiteral("TakeChanges"));
    m_takeChanges->setSingleShot(true);
    m_takeChanges->setInterval(150);
    connect(m_takeChanges, &QTimer::timeout, this, [this] { TakeChangesFromElsewhere(); });
    // The real file's folder: a replace puts a new file there, and conflict copies appear beside it.
    m_services.FileWatch.Watch(
        m_store->RealFolder(), [this](std::string_view Name) { return m_store && m_store->IsOwnFileName(Name); },
        [this] {
            m_changeReported = true;
            m_takeChanges->start();
        });
    // A look costs one stat while nothing changed.
    auto* Look = new QTimer(this);
    Look->setObjectName(QStringLiteral("LookAtStore"));
    Look->setInterval(3000);
    connect(Look, &QTimer::timeout, this, [this] { TakeChangesFromElsewhere(); });
    Look->start();
}

void TForm1::ShowMergeNote(const TIniFile32::TMergeNote& Note) {
    m_mergedIn = m_mergedIn || Note.Merged;
    QString Text;
    if (!Note.KeptOurs.empty()) {
        Text = QStringLiteral("Kept this window's notes: %1").arg(ToQ(Note.KeptOurs));
        if (!Note.CopyOfTheirs.empty()) Text += QStringLiteral("; the file found is kept in %1").arg(ToQ(Note.CopyOfTheirs));
    } else if (Note.ConflictCopies > 0) {
        Text = QStringLiteral("Merged %1 conflict copies the sync engine made (kept in %2); %3 jotlings are kept "
                              "twice (search for \"(conflict\")")
                   .arg(Note.ConflictCopies)
                   .arg(ToQ(m_services.Files.UserDataFolder() + "/merged"))
                   .arg(Note.Conflicts);
    } else if (Note.Conflicts > 0) {
        Text = QStringLiteral("Merged changes made elsewhere: %1 jotlings changed on both sides are kept twice "
                              "(search for \"(conflict\")")
                   .arg(Note.Conflicts);
    } else {
        return;
    }
    m_ui->Label1->setText(Text);
    m_ui->Label1->adjustSize();
}

void TForm1::TakeChangesFromElsewhere() {
    if (!m_store) return;
    // A merge that arrives while a dialog or prompt is open waits until it closes; a report is taken
    // up again until then.
    if (m_errorShowing || QApplication::activeModalWidget()) {
        if (m_changeReported && !m_takeChanges->isActive()) m_takeChanges->start();
        return;
    }
    m_changeReported = false;
    bool Changed = false;
    try {
        Changed = m_store->TakeChangesFromFile();
        // A sync engine's conflict copies beside the file, from this look on or from before the start.
        Changed = m_store->TakeConflictCopies() > 0 || Changed;
    } catch (...) {
        return; // the next look tries again; a write reports what stays wrong
    }
    if (!Changed) return;
    m_mergedIn = false;
    // The lists keep their selection by text, not by position.
    const int GroupRow = SelectedRow(m_ui->ListBox2), TitleRow = SelectedRow(m_ui->ListBox1);
    const std::string Group = GroupRow < 0 ? std::string() : m_groupModel->Lines().at(static_cast<std::size_t>(GroupRow));
    const std::string Title = TitleRow < 0 ? std::string() : m_titleModel->Lines().at(static_cast<std::size_t>(TitleRow));
    TLineList Groups;
    m_store->ReadDistinctKeyValues("Group", &Groups);
    m_services.Locale.SortUniqueIgnoreCase(Groups);
    FillGroups(Groups);
    if (const int Row = RowOf(Groups, Group); Row >= 0) SelectRow(m_ui->ListBox2, Row);
    // What a search found stays listed until the next search.
    if (!m_titlesFound) ListBox2Click();
    if (const int Row = RowOf(m_titleModel->Lines(), Title); Row >= 0) SelectRow(m_ui->ListBox1, Row);
    ShowCount();
    // The open jotling shows what it holds now, unless the user has edits in it: those are never touched.
    const bool Edited = MemoModified() || (m_ui->Edit1->isModified() && m_ui->Edit1->text() != m_titleAtSave);
    const std::string Open = Trimmed(FromQ(m_ui->Edit1->text()));
    if (!Edited && !Open.empty() && m_store->IndexOfSection(Open) >= 0) ShowJotling(Open);
}
