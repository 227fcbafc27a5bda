/*
 * Keeps one set of resources per OpenGL share group in a process-wide map keyed by the group's
 * address. The first lookup for a group adds an empty entry and hooks the group's destruction,
 * which removes it again.
 */
#include "Marrowick/View/Gpu/GlShareGroupResources.h"

#include "Marrowick/View/Gpu/GlGpuDevice.h"
#include "Marrowick/View/Gpu/GlyphAtlasSet.h"

#include <QOpenGLContext>

#include <unordered_map>

namespace Marrowick {

namespace {

std::unordered_map<QOpenGLContextGroup*, std::unique_ptr<GlShareGroupResources>>& groups()
{
    static std::unordered_map<QOpenGLContextGroup*, std::unique_ptr<GlShareGroupResources>> map;
    return map;
}

} // namespace

GlShareGroupResources& GlShareGroupResources::of(QOpenGLContext& context)
{
    QOpenGLContextGroup* group = context.shareGroup();
    auto& map = groups();
    if (const auto found = map.find(group); found != map.end())
        return *found->second;
    auto& entry = map[group];
    entry = std::make_unique<GlShareGroupResources>();
    // The pointer serves only as a key here, since the group is already being destroyed. Erasing
    // the entry also keeps a later group at the same address from finding old resources.
    QObject::connect(group, &QObject::destroyed, [group] {
        auto& map = groups();
        const auto found = map.find(group);
        if (found == map.end())
            return;
        // The group's objects went with its last context: the atlases forget their textures
        // without a call.
        if (found->second->glyphs)
            found->second->glyphs->bindDevice(nullptr);
        map.erase(found);
    });
    return *entry;
}

int GlShareGroupResources::groupCount()
{
    return static_cast<int>(groups().size());
}

} // namespace Marrowick
