/*
 * Builds theme colours and turns them into plain QColors, keeping a named colour symbolic until it
 * is read.
 */
#include "EditorEngine/Themes/EditorColor.h"

namespace EditorEngine {

EditorColor EditorColor::rgb(double red, double green, double blue, double alpha)
{
    return EditorColor(QColor::fromRgbF(float(red), float(green), float(blue), float(alpha)));
}

EditorColor EditorColor::white(double level, double alpha)
{
    return rgb(level, level, level, alpha);
}

EditorColor EditorColor::withAlpha(double alpha) const
{
    EditorColor copy = *this;
    if (name_) {
        // A named colour has no components yet, so the alpha waits here and resolved() lays it
        // over the looked-up colour.
        copy.alpha_ = alpha;
    } else {
        copy.fixed_.setAlphaF(float(alpha));
    }
    return copy;
}

QColor EditorColor::resolved(ColorScheme scheme) const
{
    if (!name_)
        return fixed_;
    QColor color = systemColorValue(*name_, scheme);
    if (alpha_)
        color.setAlphaF(float(*alpha_));
    return color;
}

} // namespace EditorEngine
