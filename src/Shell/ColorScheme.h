#pragma once

#include <QMetaType>

namespace Shell {

// The light or dark look a view is drawn in.
enum class ColorScheme {
    light,
    dark,
};

} // namespace Shell

Q_DECLARE_METATYPE(Shell::ColorScheme)
