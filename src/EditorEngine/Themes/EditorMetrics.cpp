/*
 * Scales the text metrics linearly from size 11: size 13 gives 18 * 13 / 11 = 21.27, rounded to
 * 21, and a width of about 7.92.
 */
#include "EditorEngine/Themes/EditorMetrics.h"

#include <cmath>

namespace EditorEngine {

EditorMetrics::Values EditorMetrics::forFontSize(double size)
{
    const double scale = size / defaultFontSize;
    return { size, std::round(18 * scale), scale * 6.7 };
}

} // namespace EditorEngine
