#pragma once

#include <QCollatorSortKey>
#include <QStringView>

namespace FileSystemDomain::NaturalOrder {

// The order a file browser lists names in: letters without regard to case, runs of digits by
// their value (file2 before file10), after the user's locale. Negative, zero or positive as `a`
// sorts before, with or after `b`; distinct texts may compare equal.
int compare(QStringView a, QStringView b);

inline bool less(QStringView a, QStringView b) { return compare(a, b) < 0; }

// A key that compares like `compare` with a byte comparison: cheaper when one text takes part in
// many comparisons, as in a sort.
QCollatorSortKey sortKey(const QString& text);

} // namespace FileSystemDomain::NaturalOrder
