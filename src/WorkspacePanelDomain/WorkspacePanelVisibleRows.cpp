/*
 * Keeps the rows as a sequence of pieces, each a window into an immutable list that several row
 * sets can share. A lookup turns a row number into a piece by binary search over the piece starts,
 * which index() must rebuild once the pieces are final. Splicing cuts the base's pieces around the
 * change, puts the new rows between them and joins short neighbours. Searches by id or by item
 * walk outward from a hint with two cursors and pass over the draft row.
 */
#include "WorkspacePanelDomain/WorkspacePanelVisibleRows.h"

#include <algorithm>

namespace WorkspacePanelDomain {

using Row = WorkspacePanelVisibleItem;

// A row's place as a piece and a place in it, stepped one row at a time without a search.
class WorkspacePanelVisibleRows::Cursor {
public:
    // The row must exist, since its piece is used at once to index the starts. Offset is computed
    // from piece_, so piece_ has to stay declared before it.
    Cursor(const WorkspacePanelVisibleRows& rows, qsizetype row)
        : rows_(rows)
        , piece_(std::size_t(rows.pieceOf(row)))
        , offset_(row - rows.starts_[piece_])
    {
    }
    const Row& row() const
    {
        const Piece& piece = rows_.pieces_[piece_];
        return piece.list->constData()[piece.from + offset_];
    }
    void next()
    {
        // Stepping on from the last row leaves the offset one past the end, where row() must not
        // be called; nearestRow checks its bounds before each read. Landing on offset 0 of the
        // next piece is valid because no piece is empty.
        if (++offset_ == rows_.pieces_[piece_].count && piece_ + 1 < rows_.pieces_.size()) {
            ++piece_;
            offset_ = 0;
        }
    }
    void previous()
    {
        // At row 0 this does nothing.
        if (offset_ > 0) {
            --offset_;
        } else if (piece_ > 0) {
            --piece_;
            offset_ = rows_.pieces_[piece_].count - 1;
        }
    }

private:
    const WorkspacePanelVisibleRows& rows_;
    std::size_t piece_;
    qsizetype offset_;
};

WorkspacePanelVisibleRows::WorkspacePanelVisibleRows(QList<Row> rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).isInlineDraft()) {
            draftRow_ = i;
            break;
        }
    }
    // One inline edit at a time gives at most one draft row.
    Q_ASSERT(std::count_if(rows.cbegin(), rows.cend(), [](const Row& row) { return row.isInlineDraft(); }) <= 1);
    if (!rows.isEmpty()) {
        // Taken before the list is moved into the piece, after which its size can no longer be
        // relied on.
        const qsizetype count = rows.size();
        pieces_.push_back({ std::make_shared<const QList<Row>>(std::move(rows)), 0, count });
    }
    index();
}

std::shared_ptr<const WorkspacePanelVisibleRows> WorkspacePanelVisibleRows::splicing(const std::shared_ptr<const WorkspacePanelVisibleRows>& base,
    qsizetype at, qsizetype removed, QList<Row> inserted, qsizetype joinedRows)
{
    // Neither the base nor the inserted rows may hold a draft, so draftRow_ of the new rows can
    // stay at -1.
    Q_ASSERT(base && base->draftRow_ < 0 && at >= 0 && removed >= 0 && at + removed <= base->size_);
    std::shared_ptr<WorkspacePanelVisibleRows> rows(new WorkspacePanelVisibleRows());
    // The size is read here, before inserted is moved away below. The base is held weakly, so a
    // chain of changes does not keep every earlier row set alive; the lists themselves live on
    // through the pieces.
    rows->splice_ = Splice { base, at, removed, inserted.size() };

    // Pieces in order; a piece that goes on where the last one stops in the same list extends it.
    std::vector<Piece> pieces;
    pieces.reserve(base->pieces_.size() + 3);
    const auto append = [&](const Piece& piece) {
        if (piece.count == 0)
            return;
        // This heals a cut that changed nothing: with no rows removed or inserted at 5, the
        // windows [0, 5) and [5, n) of one list become a single piece again.
        if (!pieces.empty() && pieces.back().list == piece.list && pieces.back().from + pieces.back().count == piece.from)
            pieces.back().count += piece.count;
        else
            pieces.push_back(piece);
    };
    // The base's rows [from, to), as the parts of its pieces that hold them.
    const auto keep = [&](qsizetype from, qsizetype to) {
        if (from >= to)
            return;
        // Starts at the piece holding the first row and clips each piece to the range. With pieces
        // of 100 and 50 rows, keeping [90, 120) gives the last 10 rows of the first and the first
        // 20 of the second.
        for (std::size_t p = std::size_t(base->pieceOf(from)); p < base->pieces_.size() && base->starts_[p] < to; ++p) {
            const Piece& piece = base->pieces_[p];
            const qsizetype start = base->starts_[p];
            const qsizetype first = std::max(from, start) - start;
            const qsizetype last = std::min(to, start + piece.count) - start;
            append({ piece.list, piece.from + first, last - first });
        }
    };
    keep(0, at);
    const qsizetype insertedCount = inserted.size();
    append({ std::make_shared<const QList<Row>>(std::move(inserted)), 0, insertedCount });
    keep(at + removed, base->size_);

    // Runs of short pieces become one list, so the pieces stay few: only the rows of such a run
    // are copied, and only next to the change can one form.
    for (std::size_t i = 0; i < pieces.size();) {
        std::size_t end = i + 1;
        qsizetype total = pieces[i].count;
        // Greedy from the left: with a limit of 1024, counts of 600, 300 and 200 join the first
        // two into 900, and the third starts a new run because 1100 is too many.
        while (end < pieces.size() && total + pieces[end].count <= joinedRows)
            total += pieces[end++].count;
        // A piece left alone goes on sharing its list; no row is copied.
        if (end - i == 1) {
            rows->pieces_.push_back(std::move(pieces[i]));
        } else {
            QList<Row> joined;
            joined.reserve(total);
            for (std::size_t k = i; k < end; ++k)
                joined.append(pieces[k].list->cbegin() + pieces[k].from, pieces[k].list->cbegin() + pieces[k].from + pieces[k].count);
            rows->pieces_.push_back({ std::make_shared<const QList<Row>>(std::move(joined)), 0, total });
        }
        i = end;
    }
    rows->index();
    return rows;
}

// Pieces of 3, 5 and 2 rows give starts 0, 3 and 8 and a size of 10. Any change to pieces_ has to
// be followed by this call, or lookups use stale starts.
void WorkspacePanelVisibleRows::index()
{
    starts_.clear();
    starts_.reserve(pieces_.size());
    size_ = 0;
    for (const Piece& piece : pieces_) {
        starts_.push_back(size_);
        size_ += piece.count;
    }
}

// Finds the first start beyond the row and steps back one: with starts 0, 3 and 8, row 3 is in
// piece 1. Without pieces, or for a negative row, the result is -1.
qsizetype WorkspacePanelVisibleRows::pieceOf(qsizetype row) const
{
    return qsizetype(std::upper_bound(starts_.cbegin(), starts_.cend(), row) - starts_.cbegin()) - 1;
}

const Row& WorkspacePanelVisibleRows::at(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < size_);
    const std::size_t p = std::size_t(pieceOf(index));
    const Piece& piece = pieces_[p];
    return piece.list->constData()[piece.from + index - starts_[p]];
}

QList<Row> WorkspacePanelVisibleRows::toList() const
{
    // A single whole list is shared as it is.
    if (pieces_.size() == 1 && pieces_.front().from == 0 && pieces_.front().count == pieces_.front().list->size())
        return *pieces_.front().list;
    QList<Row> rows;
    rows.reserve(size_);
    for (const Piece& piece : pieces_)
        rows.append(piece.list->cbegin() + piece.from, piece.list->cbegin() + piece.from + piece.count);
    return rows;
}

// Tests rows in order of distance from near, the upper one first, so a tie goes to the row above.
// From row 2 of 5 the order is 2, 1, 3, 0, 4. The cost grows with the distance to the match, and a
// search without a match reads every row but the draft.
template <typename Shows>
std::optional<qsizetype> WorkspacePanelVisibleRows::nearestRow(qsizetype near, const Shows& shows) const
{
    const qsizetype count = size_;
    if (count == 0)
        return std::nullopt;
    // The hint may be out of date: 50 in a set of 10 rows starts the search at row 9.
    near = std::clamp<qsizetype>(near, 0, count - 1);
    Cursor above(*this, near);
    Cursor below(*this, near);
    for (qsizetype distance = 0; near - distance >= 0 || near + distance < count; ++distance) {
        if (near - distance >= 0) {
            // The draft is not offered to the test, but the cursor still steps over it, which
            // keeps it in line with the distance.
            if (near - distance != draftRow_ && shows(above.row()))
                return near - distance;
            above.previous();
        }
        if (near + distance < count) {
            // At distance 0 both cursors are on the same row, which the upper one has already
            // tested.
            if (distance > 0 && near + distance != draftRow_ && shows(below.row()))
                return near + distance;
            below.next();
        }
    }
    return std::nullopt;
}

std::optional<qsizetype> WorkspacePanelVisibleRows::rowIndex(const WorkspacePanelItemID& id, qsizetype near) const
{
    return nearestRow(near, [&](const Row& row) { return row.id() == id; });
}

std::optional<qsizetype> WorkspacePanelVisibleRows::rowIndex(const WorkspacePanelItem* item, qsizetype near) const
{
    return nearestRow(near, [item](const Row& row) { return row.points(item); });
}

// Converts the hint to a row number, searches there and converts back. With the draft at row 2,
// selectable indexes 0, 1, 2, 3 are rows 0, 1, 3, 4, so a match at row 3 comes back as 2. The
// search never returns the draft row itself, so the comparison has no equal case to settle.
std::optional<qsizetype> WorkspacePanelVisibleRows::selectableIndex(const WorkspacePanelItemID& id, qsizetype near) const
{
    // Selectable index i is row i, or row i + 1 from the draft on.
    const auto toRow = [this](qsizetype index) { return draftRow_ >= 0 && index >= draftRow_ ? index + 1 : index; };
    const std::optional<qsizetype> row = rowIndex(id, toRow(near));
    if (!row)
        return std::nullopt;
    return draftRow_ >= 0 && *row > draftRow_ ? *row - 1 : *row;
}

} // namespace WorkspacePanelDomain
