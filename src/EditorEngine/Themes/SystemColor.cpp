#include "EditorEngine/Themes/SystemColor.h"

#include <array>

namespace EditorEngine {

namespace {

struct SystemColorPair {
    QRgb light;
    QRgb dark;
};

// The values of the usual desktop palette for these roles, light then dark.
constexpr std::array<SystemColorPair, 16> systemColors { {
    { qRgb(255, 59, 48), qRgb(255, 69, 58) }, // red
    { qRgb(40, 205, 65), qRgb(50, 215, 75) }, // green
    { qRgb(255, 149, 0), qRgb(255, 159, 10) }, // orange
    { qRgb(175, 82, 222), qRgb(191, 90, 242) }, // purple
    { qRgb(0, 122, 255), qRgb(10, 132, 255) }, // blue
    { qRgb(88, 86, 214), qRgb(94, 92, 230) }, // indigo
    { qRgb(89, 173, 196), qRgb(106, 196, 220) }, // teal
    { qRgb(142, 142, 147), qRgb(152, 152, 157) }, // gray
    { qRgb(0, 122, 255), qRgb(10, 132, 255) }, // controlAccent
    { qRgb(179, 215, 255), qRgb(63, 99, 139) }, // selectedTextBackground
    { qRgba(0, 0, 0, 128), qRgba(255, 255, 255, 140) }, // secondaryLabel
    { qRgb(255, 204, 0), qRgb(255, 214, 10) }, // yellow
    { qRgba(0, 0, 0, 217), qRgba(255, 255, 255, 217) }, // label
    { qRgba(0, 0, 0, 26), qRgba(255, 255, 255, 26) }, // separator
    { qRgb(255, 255, 255), qRgb(30, 30, 30) }, // textBackground
    { qRgb(236, 236, 236), qRgb(40, 40, 40) }, // underPageBackground
} };

} // namespace

QColor systemColorValue(SystemColor color, ColorScheme scheme)
{
    const SystemColorPair& pair = systemColors[static_cast<size_t>(color)];
    return QColor::fromRgba(scheme == ColorScheme::dark ? pair.dark : pair.light);
}

} // namespace EditorEngine
