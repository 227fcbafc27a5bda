#pragma once

#include "Marrowick/Core/BufferLine.h"
#include "Marrowick/View/AppleImage.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace Marrowick {

// A row's stripes in the three lists both drawing paths draw at their own depth: kitty images
// below the text (negative z-index), kitty images above it, and other protocols' images. The
// kitty lists are in draw order: ascending z-index, then image id (none counts as 0), line order
// kept between equals.
struct RowImageLists {
    std::vector<const AppleImage*> under;
    std::vector<const AppleImage*> over;
    std::vector<const AppleImage*> other;

    static bool drawsBefore(const AppleImage& a, const AppleImage& b)
    {
        if (a.kittyZIndex != b.kittyZIndex)
            return a.kittyZIndex < b.kittyZIndex;
        return a.kittyImageId.value_or(0) < b.kittyImageId.value_or(0);
    }

    static RowImageLists of(const std::optional<BufferLine::Images>& images)
    {
        RowImageLists lists;
        if (!images)
            return lists;
        for (const auto& image : *images) {
            const auto* stripe = dynamic_cast<const AppleImage*>(image.get());
            if (!stripe)
                continue;
            if (!stripe->kittyIsKitty)
                lists.other.push_back(stripe);
            else if (stripe->kittyZIndex < 0)
                lists.under.push_back(stripe);
            else
                lists.over.push_back(stripe);
        }
        auto order = [](const AppleImage* a, const AppleImage* b) { return drawsBefore(*a, *b); };
        std::stable_sort(lists.under.begin(), lists.under.end(), order);
        std::stable_sort(lists.over.begin(), lists.over.end(), order);
        return lists;
    }
};

} // namespace Marrowick
