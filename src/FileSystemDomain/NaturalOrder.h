#pragma once

#include <QCollatorSortKey>
#include <QStringView>

#include <string>

namespace FileSystemDomain::NaturalOrder {

// The order a file browser lists names in: letters without regard to case, runs of digits by
// their value (file2 before file10), after the user's locale. Negative, zero or positive as `a`
// sorts before, with or after `b`; distinct texts may compare equal.
int compare(QStringView a, QStringView b);

inline bool less(QStringView a, QStringView b) { return compare(a, b) < 0; }

// A key that compares like `compare` with a byte comparison: cheaper when one text takes part in
// many comparisons, as in a sort.
QCollatorSortKey sortKey(const QString& text);

// Bytes that order names of printable ASCII as `compare` does, made without the collator:
// compared byte by byte, a key that is the start of a longer one first. Latin-1 letters that are
// an ASCII letter with accents weigh as that letter. Appends the key and returns true when it
// stands for the whole text. Names with equal keys may still differ by case, accents or leading
// zeros, which `compare` settles. At any other character the key stops (before a digit run that
// would end there) and the result is false; a letter that weighs more than all of ASCII, as
// Cyrillic or Han do, leaves a last byte above every other. Such a key orders only against a key
// that differs from it within both lengths, or a whole one that is a proper start of it. Where the collator's
// order of ASCII is not a plain one, no key is made at all.
bool appendAsciiKey(QStringView text, std::string& key);

} // namespace FileSystemDomain::NaturalOrder
