#pragma once

#include <QColor>
#include <QGlyphRun>

#include <vector>

namespace EditorUI {

// One row's drawn text: glyph runs in one colour each, positioned from the text column's left
// edge on the baseline. A row keeps them until its render input changes.
struct EditorLineGlyphs {
    struct Run {
        QGlyphRun glyphs;
        QColor color;
    };
    std::vector<Run> runs;
    // The UTF-16 units laid out (after the length cap) and the glyphs placed, for tests.
    qint64 layoutLength = 0;
    qint64 glyphCount = 0;
    // The visual columns the runs cover: they are placed from `firstColumn` on.
    qint64 firstColumn = 0;
    qint64 endColumn = 0;
};

} // namespace EditorUI
