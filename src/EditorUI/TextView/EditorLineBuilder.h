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
// visual column, so glyphs always sit where the caret and selection arithmetic puts them. Lines
// past 4096 UTF-16 units are cut before the cluster holding unit 4095 and end in "…".
class EditorLineBuilder {
public:
    static constexpr qint64 lengthLimit = 4096;

    EditorLineBuilder(EditorEngine::EditorThemeRef theme, const QFont& font, double charWidth);

    EditorLineGlyphs build(QStringView text, const QList<LineToken>& tokens);
    // The text that is laid out: the line itself, or its cut form with the ellipsis.
    static QString cappedText(QStringView text);

    const QFont& font() const { return font_; }
    double ascent() const { return ascent_; }
    double descent() const { return descent_; }

private:
    EditorEngine::EditorThemeRef theme_;
    QFont font_;
    double charWidth_;
    double ascent_ = 0;
    double descent_ = 0;
    MonospaceLineGrid grid_;
    Marrowick::CellGlyphCache cache_;
};

} // namespace EditorUI
