#pragma once

#include <QCollatorSortKey>
#include <QStringView>

namespace GitInfrastructure::NaturalOrder {

// The order a file browser uses for names: case-insensitive, runs of digits compared by value,
// after the user's locale. Negative, zero or positive as `a` sorts before, with or after `b`.
int compare(QStringView a, QStringView b);

inline bool less(QStringView a, QStringView b) { return compare(a, b) < 0; }

// A key that compares like `compare` with a plain byte comparison: cheaper when one text is
// compared many times, as in a sort.
QCollatorSortKey sortKey(const QString& text);

} // namespace GitInfrastructure::NaturalOrder
