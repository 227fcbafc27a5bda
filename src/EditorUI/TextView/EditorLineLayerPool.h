#pragma once

#include "EditorUI/TextView/EditorLineGlyphs.h"
#include "EditorUI/TextView/LineRenderInput.h"

#include <QHash>
#include <QSet>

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
    std::size_t layerCount() const { return std::size_t(mounted.size()) + free.size(); }
};

} // namespace EditorUI
