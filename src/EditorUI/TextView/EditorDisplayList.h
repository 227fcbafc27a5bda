#pragma once

#include "EditorUI/TextView/EditorLineGlyphs.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

namespace EditorUI {

// What one paint of the text view draws, back to front, in document coordinates. The
// visible-line pass builds it apart from painting; painting only walks it.
struct EditorDisplayItem {
    // In drawing order, back to front.
    enum class Layer {
        gapBackground, // the band of a diff's gap row: separator, headers, removed lines
        gapText, // its text: `label` (in `spans` when of several colours), or `glyphs`
        diffDecoration,
        findHighlight,
        selection,
        text, // a row's glyph runs, by `line`
        preedit, // the input method's composition, drawn at the caret
        caret,
        stickyHeaderBackground,
        stickyHeaderSeparator,
        stickyHeaderText, // in `label`
        gutter, // a line number, in `label`
    };
    // A stretch of a label in a colour of its own.
    struct Span {
        QString text;
        QColor color;
        bool operator==(const Span&) const = default;
    };
    Layer layer = Layer::text;
    QRectF rect;
    QColor color;
    qint64 line = 0;
    QString label;
    QList<Span> spans;
    bool italic = false;
    // Glyph runs of a removed line, built like a row's.
    std::shared_ptr<const EditorLineGlyphs> glyphs;
};

struct EditorDisplayList {
    QList<EditorDisplayItem> items;

    QList<EditorDisplayItem> of(EditorDisplayItem::Layer layer) const
    {
        QList<EditorDisplayItem> result;
        for (const EditorDisplayItem& item : items) {
            if (item.layer == layer)
                result.append(item);
        }
        return result;
    }
};

} // namespace EditorUI
