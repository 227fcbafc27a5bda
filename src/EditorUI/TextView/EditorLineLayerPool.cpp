#include "EditorUI/TextView/EditorLineLayerPool.h"

namespace EditorUI {

EditorLineLayerPool::Layer EditorLineLayerPool::dequeue()
{
    if (free.empty())
        return std::make_shared<EditorLineGlyphs>();
    Layer layer = std::move(free.back());
    free.pop_back();
    return layer;
}

void EditorLineLayerPool::recycle(const QSet<qint64>& keeping)
{
    for (auto it = mounted.begin(); it != mounted.end();) {
        if (keeping.contains(it.key())) {
            ++it;
            continue;
        }
        free.push_back(std::move(it.value()));
        rendered.remove(it.key());
        it = mounted.erase(it);
    }
}

void EditorLineLayerPool::followLines(qint64 firstLine, qint64 lastLine, qint64 delta, const std::function<qint64(qint64)>& revision)
{
    QHash<qint64, Layer> movedLayers;
    for (auto it = mounted.begin(); it != mounted.end(); ++it) {
        if (it.key() <= firstLine)
            movedLayers.insert(it.key(), std::move(it.value()));
        else if (it.key() <= lastLine)
            free.push_back(std::move(it.value()));
        else
            movedLayers.insert(it.key() + delta, std::move(it.value()));
    }
    QHash<qint64, LineRenderInput> movedRecords;
    for (auto it = rendered.cbegin(); it != rendered.cend(); ++it) {
        if (it.key() <= firstLine) {
            movedRecords.insert(it.key(), it.value());
        } else if (it.key() > lastLine) {
            LineRenderInput input = it.value();
            input.lineRevision = revision(it.key() + delta);
            movedRecords.insert(it.key() + delta, input);
        }
    }
    mounted = std::move(movedLayers);
    rendered = std::move(movedRecords);
}

void EditorLineLayerPool::unmountAll()
{
    for (auto& layer : mounted)
        free.push_back(std::move(layer));
    mounted.clear();
    rendered.clear();
}

} // namespace EditorUI
