#include "app/LineListModel.h"

#include "platform/QtText.h"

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
    return Platform::AnsiToQString(m_lines[static_cast<std::size_t>(Index.row())]);
}
