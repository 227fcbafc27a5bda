#pragma once

#include "WorkspacePanelDomain/WorkspacePanelVisibleItem.h"

#include <QList>

#include <memory>
#include <optional>
#include <vector>

namespace WorkspacePanelDomain {

// The rows of one state, shared by everyone who reads them while the state's tree, open folders
// and inline edit stay the same. Immutable: rows made from these by opening or closing a folder
// share their stretches of rows instead of copying them, so a change costs the rows it puts in
// or takes out, not the rows it keeps. Keyboard moves walk the selectable rows (every row but an
// inline draft) and find the selected one by searching outward from where it was last seen: a
// move finds it at once, and a change elsewhere in the tree shifts it by only the rows it added.
class WorkspacePanelVisibleRows {
public:
    explicit WorkspacePanelVisibleRows(QList<WorkspacePanelVisibleItem> rows);
    WorkspacePanelVisibleRows(const WorkspacePanelVisibleRows&) = delete;
    WorkspacePanelVisibleRows& operator=(const WorkspacePanelVisibleRows&) = delete;

    // How rows were made from others: `removed` rows from `at` on gave way to `inserted` rows.
    struct Splice {
        std::weak_ptr<const WorkspacePanelVisibleRows> base;
        qsizetype at = 0;
        qsizetype removed = 0;
        qsizetype inserted = 0;
        // Whether `rows` are the very rows these were made from.
        bool isFrom(const std::shared_ptr<const WorkspacePanelVisibleRows>& rows) const
        {
            return rows && !base.owner_before(rows) && !rows.owner_before(base);
        }
    };
    // `base`'s rows with the `removed` rows from `at` replaced by `inserted` (neither a draft).
    // Adjacent stretches together shorter than `joinedRows` are joined into one.
    static std::shared_ptr<const WorkspacePanelVisibleRows> splicing(const std::shared_ptr<const WorkspacePanelVisibleRows>& base, qsizetype at,
        qsizetype removed, QList<WorkspacePanelVisibleItem> inserted, qsizetype joinedRows = defaultJoinedRows);
    static constexpr qsizetype defaultJoinedRows = 1024;

    qsizetype size() const { return size_; }
    const WorkspacePanelVisibleItem& at(qsizetype index) const;
    QList<WorkspacePanelVisibleItem> toList() const;
    // The change these rows were made by; none for rows listed afresh.
    const std::optional<Splice>& splice() const { return splice_; }
    // The stretches the rows are kept in (how much a change shares).
    qsizetype pieceCount() const { return qsizetype(pieces_.size()); }

    qsizetype selectableCount() const { return size_ - (draftRow_ >= 0 ? 1 : 0); }
    const WorkspacePanelVisibleItem& selectable(qsizetype index) const { return at(draftRow_ >= 0 && index >= draftRow_ ? index + 1 : index); }
    // The index of the row (not the draft) showing the id nearest to the row `near` (of two at
    // equal distance, the one above); none when no row shows it.
    std::optional<qsizetype> rowIndex(const WorkspacePanelItemID& id, qsizetype near = 0) const;
    // The index of the row showing that very item (rows of a tree point into it) nearest to `near`.
    std::optional<qsizetype> rowIndex(const WorkspacePanelItem* item, qsizetype near = 0) const;
    // The same among the selectable rows.
    std::optional<qsizetype> selectableIndex(const WorkspacePanelItemID& id, qsizetype near = 0) const;

private:
    // `count` rows of a list from `from` on; lists are never changed once made.
    struct Piece {
        std::shared_ptr<const QList<WorkspacePanelVisibleItem>> list;
        qsizetype from = 0;
        qsizetype count = 0;
    };
    class Cursor;
    template <typename Shows>
    std::optional<qsizetype> nearestRow(qsizetype near, const Shows& shows) const;
    WorkspacePanelVisibleRows() = default;
    // Where each piece starts, and the total.
    void index();
    qsizetype pieceOf(qsizetype row) const;

    std::vector<Piece> pieces_;
    std::vector<qsizetype> starts_;
    qsizetype size_ = 0;
    qsizetype draftRow_ = -1;
    std::optional<Splice> splice_;
};

} // namespace WorkspacePanelDomain
