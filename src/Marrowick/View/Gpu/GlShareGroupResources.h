#pragma once

#include <memory>

class QOpenGLContext;

namespace Marrowick {

class GlyphAtlasSet;
struct GlPrograms;

// What every GL view of one share group draws with: the linked programs and the glyph atlases with
// their placements. Made by the group's first view (or the start-up proof of OpenGL), found by every
// later one, so a new pane neither compiles nor rasterizes what its neighbours have. Dropped with the
// group, whose last context takes the GL objects with it: nothing here calls GL then.
class GlShareGroupResources {
public:
    // The resources of the context's share group; made empty on first use. Main thread only.
    static GlShareGroupResources& of(QOpenGLContext& context);
    // Share groups holding resources now.
    static int groupCount();

    std::shared_ptr<const GlPrograms> programs;
    std::shared_ptr<GlyphAtlasSet> glyphs;
};

} // namespace Marrowick
