#pragma once

#include <QAbstractListModel>
#include <QList>

#include <algorithm>

namespace WorkspacePanel {

// A flat list of rows, each with an identity, that follows a store's rows by difference: rows
// kept at the start and at the end (by identity) stay where they are, so the scroll position,
// hover and an open editor survive; only the stretch between them is removed and inserted. A
// kept row whose content changed is announced as changed. Never a reset.
//
// `Traits` gives `static bool same(const Row&, const Row&)` (identity) and
// `static bool equal(const Row&, const Row&)` (content).
template <typename Row, typename Traits>
class WorkspacePanelListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    const QList<Row>& rows() const { return rows_; }
    const Row& row(int index) const { return rows_.at(index); }

protected:
    void replaceRows(QList<Row> next)
    {
        const qsizetype oldCount = rows_.size();
        const qsizetype newCount = next.size();
        qsizetype head = 0;
        while (head < oldCount && head < newCount && Traits::same(rows_.at(head), next.at(head)))
            ++head;
        qsizetype tail = 0;
        while (tail < oldCount - head && tail < newCount - head && Traits::same(rows_.at(oldCount - 1 - tail), next.at(newCount - 1 - tail)))
            ++tail;

        // Which kept rows changed, before the old rows go.
        QList<std::pair<int, int>> changed;
        const auto note = [&](qsizetype oldIndex, qsizetype newIndex) {
            if (Traits::equal(rows_.at(oldIndex), next.at(newIndex)))
                return;
            if (!changed.isEmpty() && changed.last().second == int(newIndex) - 1)
                changed.last().second = int(newIndex);
            else
                changed.append({ int(newIndex), int(newIndex) });
        };
        for (qsizetype i = 0; i < head; ++i)
            note(i, i);
        for (qsizetype i = 0; i < tail; ++i)
            note(oldCount - tail + i, newCount - tail + i);

        const qsizetype removed = oldCount - head - tail;
        const qsizetype inserted = newCount - head - tail;
        if (removed > 0) {
            beginRemoveRows({}, int(head), int(head + removed - 1));
            rows_.remove(head, removed);
            endRemoveRows();
        }
        if (inserted > 0) {
            beginInsertRows({}, int(head), int(head + inserted - 1));
            rows_.insert(head, inserted, Row {});
            std::copy(next.cbegin() + head, next.cbegin() + head + inserted, rows_.begin() + head);
            endInsertRows();
        }
        // The kept rows take their new values (shared data, so no copies of content).
        rows_ = std::move(next);
        for (const auto& [first, last] : changed)
            emit dataChanged(index(first), index(last));
    }

private:
    QList<Row> rows_;
};

} // namespace WorkspacePanel
