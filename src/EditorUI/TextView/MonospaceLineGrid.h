#pragma once

#include <QStringView>

namespace EditorUI {

// Columns of one line on a monospace grid: UTF-16 index, visual column after tab expansion (a
// tab goes to the next multiple of `tabSize`, every other unit takes one column) and x.
struct MonospaceLineGrid {
    double charWidth = 6.7;
    int tabSize = 4;
    double leadingPadding = 10;

    qint64 visualColumn(qint64 index, QStringView line) const;
    double x(qint64 visualColumn) const { return leadingPadding + charWidth * double(std::max<qint64>(visualColumn, 0)); }
    // The index nearest to x: the left half of a unit (or a tab's span) gives the index before it.
    qint64 characterIndex(double x, QStringView line) const;

    bool operator==(const MonospaceLineGrid&) const = default;
};

} // namespace EditorUI
