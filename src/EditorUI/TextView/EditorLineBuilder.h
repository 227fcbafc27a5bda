#pragma once

#include "EditorUI/TextView/EditorLineGlyphs.h"
#include "EditorUI/TextView/LineToken.h"
#include "EditorUI/TextView/MonospaceLineGrid.h"

#include "EditorEngine/Themes/EditorTheme.h"

#include "GuiText/CellGlyphCache.h"

#include <QFont>

namespace EditorUI {

// Turns one line's text and token pieces into glyph runs on the monospace grid: each grapheme
// cluster is shaped on its own (with font fallback, no kerning, no ligatures) and placed at its
// visual column, so glyphs always sit where the caret and selection arithmetic puts them. A line
// is laid out whole up to 4096 UTF-16 units; past that only a window of it is (the part in sight,
// `window`), so the work per row stays bounded however long the line. Removed lines shown in a
// diff, which cannot be scrolled to alone, are cut before the cluster holding unit 4095 and end
// in "…".
class EditorLineBuilder {
public:
    static constexpr qint64 lengthLimit = 4096;

    // The units of a long line laid out: [start, end), with the visual column where they begin.
    struct Window {
        qint64 start = 0;
        qint64 end = 0;
        qint64 column = 0;
        bool operator==(const Window&) const = default;
    };

    EditorLineBuilder(EditorEngine::EditorThemeRef theme, const QFont& font, double charWidth);

    // The whole line, cut as `cappedText` does.
    EditorLineGlyphs build(QStringView text, const QList<LineToken>& tokens);
    // The window's units of the line; glyphs are placed from the window's column (x 0 there).
    EditorLineGlyphs build(QStringView line, const QList<LineToken>& tokens, const Window& window);
    // The window of a line shown from visual column `firstColumn` to `lastColumn`: aligned to
    // blocks of a quarter of the limit and reaching a block beyond each side, so scrolling along
    // the line lays it out again only when a block's edge comes into sight. Whole for a line
    // within the limit. Never starts inside a surrogate pair or before a combining mark.
    // Without tabs (`hasTabs` false) units and columns are one and the line is not walked.
    static Window window(QStringView line, qint64 firstColumn, qint64 lastColumn, int tabSize, bool hasTabs = true);
    // The text that is laid out: the line itself, or its cut form with the ellipsis.
    static QString cappedText(QStringView text);

    const QFont& font() const { return font_; }
    double ascent() const { return ascent_; }
    double descent() const { return descent_; }

private:
    EditorLineGlyphs layOut(QStringView text, const QList<LineToken>& tokens, qint64 tokenShift, qint64 firstColumn);

    EditorEngine::EditorThemeRef theme_;
    QFont font_;
    double charWidth_;
    double ascent_ = 0;
    double descent_ = 0;
    MonospaceLineGrid grid_;
    Marrowick::CellGlyphCache cache_;
};

} // namespace EditorUI
