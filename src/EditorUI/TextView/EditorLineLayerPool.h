#pragma once

#include "EditorUI/TextView/EditorLineGlyphs.h"
#include "EditorUI/TextView/LineRenderInput.h"

#include <QHash>
#include <QSet>

#include <functional>

#include <memory>
#include <vector>

namespace EditorUI {

// The rows' glyph holders: one per mounted document line, reused through a free list instead of
// being made anew, with the input each mounted line was last built from.
class EditorLineLayerPool {
public:
    using Layer = std::shared_ptr<EditorLineGlyphs>;

    QHash<qint64, Layer> mounted;
    std::vector<Layer> free;
    QHash<qint64, LineRenderInput> rendered;

    // The last freed holder, else a new one.
    Layer dequeue();
    // Frees every mounted line outside the set, dropping its input.
    void recycle(const QSet<qint64>& keeping);
    void unmountAll();
    // An edit replaced lines firstLine...lastLine and moved the lines after them by delta: their
    // holders and records follow them, stamped with their new revision, so they are not built
    // again; the holders of the lines it replaced after firstLine are freed.
    void followLines(qint64 firstLine, qint64 lastLine, qint64 delta, const std::function<qint64(qint64)>& revision);
    std::size_t layerCount() const { return std::size_t(mounted.size()) + free.size(); }
};

} // namespace EditorUI
