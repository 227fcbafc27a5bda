#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

namespace EditorUI {

// What one paint of the text view draws, back to front, in document coordinates. The
// visible-line pass builds it apart from painting; painting only walks it.
struct EditorDisplayItem {
    enum class Layer {
        diffDecoration,
        findHighlight,
        selection,
        text, // a row's glyph runs, by `line`
        preedit, // the input method's composition, drawn at the caret
        caret,
        gutter, // a line number, in `label`
    };
    Layer layer = Layer::text;
    QRectF rect;
    QColor color;
    qint64 line = 0;
    QString label;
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
