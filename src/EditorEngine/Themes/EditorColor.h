#pragma once

#include "EditorEngine/Themes/SystemColor.h"

#include <QColor>

#include <optional>

namespace EditorEngine {

// One colour of a theme: a fixed colour, or a named desktop colour that is resolved against the
// application's light or dark state each time it is read. Giving it an alpha replaces its alpha;
// it never multiplies it.
class EditorColor {
public:
    EditorColor() = default;
    EditorColor(const QColor& fixed) : fixed_(fixed) { }
    EditorColor(SystemColor name) : name_(name) { }

    // Components as fractions of 1.
    static EditorColor rgb(double red, double green, double blue, double alpha = 1);
    // A grey of the given level.
    static EditorColor white(double level, double alpha = 1);

    EditorColor withAlpha(double alpha) const;

    QColor resolved() const { return resolved(ApplicationColorScheme::current()); }
    QColor resolved(ColorScheme scheme) const;

    bool isDynamic() const { return name_.has_value(); }

    bool operator==(const EditorColor&) const = default;

private:
    QColor fixed_;
    std::optional<SystemColor> name_;
    std::optional<double> alpha_;
};

} // namespace EditorEngine
