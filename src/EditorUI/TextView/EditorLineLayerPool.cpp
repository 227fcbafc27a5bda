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

void EditorLineLayerPool::unmountAll()
{
    for (auto& layer : mounted)
        free.push_back(std::move(layer));
    mounted.clear();
    rendered.clear();
}

} // namespace EditorUI
