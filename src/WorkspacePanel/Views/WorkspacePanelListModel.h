#pragma once

#include <QAbstractListModel>
#include <QList>

#include <limits>
#include <utility>

namespace WorkspacePanel {

// A flat list of rows, each with an identity, that follows a store's rows by difference: rows
// kept at the start and at the end (by identity) stay where they are, so the scroll position,
// hover and an open editor survive; only the stretch between them is removed and inserted. A
// kept row whose content changed is announced as changed. Never a reset.
//
// `Traits` gives `static bool same(const Row&, const Row&)` (identity) and
// `static bool equal(const Row&, const Row&)` (content). `List` is a list of rows with `size()`
// and `at()`, and `isSameList(a, b)` telling when two are the very same rows.
template <typename Row>
bool isSameList(const QList<Row>& a, const QList<Row>& b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

template <typename Row, typename Traits, typename List = QList<Row>>
class WorkspacePanelListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }
    // The list view asks for an index of every row each time it lays its rows out: answered
    // without the base class's round of virtual checks.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override
    {
        if (column != 0 || row < 0 || row >= count() || parent.isValid())
            return {};
        return createIndex(row, 0);
    }
    const Row& row(int index) const
    {
        if (index < change_.at)
            return rows_.at(index);
        if (index < change_.at + change_.inserted)
            return change_.next->at(index);
        return rows_.at(index - change_.inserted + change_.removed);
    }

protected:
    const List& shownRows() const { return rows_; }

    void replaceRows(List next)
    {
        // The very rows shown already (a change of selection shares the store's list).
        if (isSameList(next, rows_))
            return;
        const qsizetype oldCount = rows_.size();
        const qsizetype newCount = next.size();

        // The rows kept at either end, and which of them changed (as ranges of new rows).
        QList<std::pair<int, int>> changed;
        const auto note = [&](qsizetype newIndex) {
            if (!changed.isEmpty() && changed.last().second == int(newIndex) - 1)
                changed.last().second = int(newIndex);
            else
                changed.append({ int(newIndex), int(newIndex) });
        };
        qsizetype head = 0;
        for (; head < oldCount && head < newCount; ++head) {
            const Row& before = rows_.at(head);
            const Row& after = next.at(head);
            if (!Traits::same(before, after))
                break;
            if (!Traits::equal(before, after))
                note(head);
        }
        qsizetype tail = 0;
        for (; tail < oldCount - head && tail < newCount - head; ++tail) {
            const Row& before = rows_.at(oldCount - 1 - tail);
            const Row& after = next.at(newCount - 1 - tail);
            if (!Traits::same(before, after))
                break;
        }
        for (qsizetype i = 0; i < tail; ++i) {
            if (!Traits::equal(rows_.at(oldCount - tail + i), next.at(newCount - tail + i)))
                note(newCount - tail + i);
        }

        apply(std::move(next), head, oldCount - head - tail, newCount - head - tail, changed);
    }

    // The same when the change is known: `removed` rows from `at` on gave way to `inserted` rows
    // of `next`, every other row kept as it was.
    void spliceRows(List next, qsizetype at, qsizetype removed, qsizetype inserted)
    {
        Q_ASSERT(at >= 0 && at + removed <= rows_.size() && next.size() == rows_.size() - removed + inserted);
        apply(std::move(next), at, removed, inserted, {});
    }

private:
    void apply(List next, qsizetype head, qsizetype removed, qsizetype inserted, const QList<std::pair<int, int>>& changed)
    {
        // Removed, then inserted, then the new list in place. The old list stays as it is
        // meanwhile: reads skip the rows announced removed and take the rows announced inserted
        // from the new list, so no row is copied.
        change_ = { head, 0, 0, &next };
        if (removed > 0) {
            beginRemoveRows({}, int(head), int(head + removed - 1));
            change_.removed = removed;
            endRemoveRows();
        }
        if (inserted > 0) {
            beginInsertRows({}, int(head), int(head + inserted - 1));
            change_.inserted = inserted;
            endInsertRows();
        }
        const List replaced = std::exchange(rows_, std::move(next));
        change_ = {};
        for (const auto& [first, last] : changed)
            Q_EMIT dataChanged(index(first), index(last));
    }

    int count() const { return int(rows_.size() - change_.removed + change_.inserted); }

    // A change under way: from row `at` on, `removed` rows of the old list are gone and
    // `inserted` rows of the new list are in.
    struct Change {
        qsizetype at = std::numeric_limits<qsizetype>::max();
        qsizetype removed = 0;
        qsizetype inserted = 0;
        const List* next = nullptr;
    };

    List rows_;
    Change change_;
};

} // namespace WorkspacePanel
