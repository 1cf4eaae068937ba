#include "app/LineListModel.h"

#include "platform/qt/QtText.h"

void TLineListModel::SetLines(TLineList Lines) {
    beginResetModel();
    m_lines = std::move(Lines);
    endResetModel();
}

int TLineListModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant TLineListModel::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid() || Index.row() >= rowCount() || (Role != Qt::DisplayRole && Role != Qt::EditRole))
        return {};
    const std::string& Line = m_lines[static_cast<std::size_t>(Index.row())];
    if (Line.size() <= kShownBytes) return Platform::AnsiToQString(m_locale, Line);
    // Cut at a character boundary of UTF-8 text; a few bytes more or less do not matter here.
    std::size_t Cut = kShownBytes;
    while (Cut > 0 && (static_cast<unsigned char>(Line[Cut]) & 0xC0) == 0x80)
        --Cut;
    return Platform::AnsiToQString(m_locale, std::string_view(Line).substr(0, Cut)) + QStringLiteral("...");
}
