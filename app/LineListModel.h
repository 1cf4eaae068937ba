// The rows of the group and title lists: the store's 8-bit lines as they are, shown as text only when a
// row is drawn, so that a list of a hundred thousand titles costs no conversion and no item objects.
#pragma once

#include "store/IniFiles32.h"

#include <QAbstractListModel>

namespace Platform {
class TLocale;
}

class TLineListModel final : public QAbstractListModel {
    Q_OBJECT

  public:
    TLineListModel(const Platform::TLocale& Locale, QObject* Parent)
        : QAbstractListModel(Parent), m_locale(Locale) {}

    /// Rows longer than this many bytes are shown cut (with "..."): no list can show more of one line, and
    /// laying out a pasted megabyte would freeze the window. The row itself keeps the whole text.
    static constexpr std::size_t kShownBytes = 1024;

    /// Replaces every row; views lose their selection.
    void SetLines(TLineList Lines);
    /// The rows as stored, in display order.
    const TLineList& Lines() const { return m_lines; }

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;

  private:
    const Platform::TLocale& m_locale;
    TLineList m_lines;
};
