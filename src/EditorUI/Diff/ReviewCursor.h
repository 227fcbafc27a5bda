#pragma once

#include <QtGlobal>

namespace EditorUI {

// The index a review's step lands on in a list of `count` entries (count ≥ 1), wrapping at both
// ends; from no current entry (a negative cursor) forward starts at the first entry and backward
// at the last.
inline qint64 steppedReviewCursor(qint64 cursor, int step, qint64 count)
{
    const qint64 from = cursor < 0 ? (step > 0 ? -1 : 0) : cursor;
    return ((from + step) % count + count) % count;
}

} // namespace EditorUI
