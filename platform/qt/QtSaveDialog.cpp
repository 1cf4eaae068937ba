/*
 * Shows Qt's save dialog filled from the inherited Filter, DefaultExt and FileName; FileName
 * changes only when the user accepts a file.
 */
#include "platform/qt/QtSaveDialog.h"

#include <QFile>
#include <QFileDialog>

namespace Platform {

QStringList TQtSaveDialog::NameFilters(const QString& Filter) {
    const QStringList Parts = Filter.split(u'|');
    QStringList Result;
    // Parts are taken in pairs, and a last description without patterns is dropped:
    // "Text|*.txt|Rest" gives just "Text (*.txt)", and an empty Filter gives no entry.
    for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
        const QString& Description = Parts[I];
        QString Patterns = Parts[I + 1];
        Patterns.replace(u';', u' ');
        if (Description.endsWith(u'(' + Patterns + u')'))
            Result << Description;
        else
            Result << Description + QStringLiteral(" (") + Patterns + u')';
    }
    return Result;
}

bool TQtSaveDialog::Execute() {
    QFileDialog Dialog(m_parent);
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    // An existing file is accepted without a question, so a true result does not mean that the
    // name is free.
    Dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList Filters = NameFilters(Filter);
    if (!Filters.isEmpty()) Dialog.setNameFilters(Filters);
    Dialog.setDefaultSuffix(DefaultExt);
    if (!FileName.empty()) Dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(FileName)));
    if (Dialog.exec() != QDialog::Accepted) return false;
    const QStringList Chosen = Dialog.selectedFiles();
    if (Chosen.isEmpty()) return false;
    FileName = QFile::encodeName(Chosen.front()).toStdString();
    return true;
}

} // namespace Platform
