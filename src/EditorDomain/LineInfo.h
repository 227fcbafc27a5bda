#pragma once

#include "EditorDomain/Utf16Range.h"

#include <QString>

#include <algorithm>

namespace EditorDomain {

// One line of a text: its number from 1, its range with and without the line terminator, its
// content, and whether it ends with a terminator (false for a last line running to the end).
struct LineInfo {
    qint64 number = 1;
    Utf16Range range;
    Utf16Range contentRange;
    QString text;
    bool hasLineEnding = false;

    LineInfo() = default;
    // Raises a number below 1 to 1.
    LineInfo(qint64 number, Utf16Range range, Utf16Range contentRange, QString text, bool hasLineEnding)
        : number(std::max<qint64>(1, number)), range(range), contentRange(contentRange), text(std::move(text)), hasLineEnding(hasLineEnding)
    {
    }

    bool operator==(const LineInfo&) const = default;
};

} // namespace EditorDomain
