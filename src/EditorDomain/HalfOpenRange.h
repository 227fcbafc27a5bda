#pragma once

#include <QtGlobal>

namespace EditorDomain {

// lower..<upper over integers; for folds of projected lines, 0-based, so it hides the 1-based
// lines lower + 1 through upper.
struct HalfOpenRange {
    qint64 lower = 0;
    qint64 upper = 0;

    qint64 count() const { return upper > lower ? upper - lower : 0; }
    bool operator==(const HalfOpenRange&) const = default;
};

} // namespace EditorDomain
