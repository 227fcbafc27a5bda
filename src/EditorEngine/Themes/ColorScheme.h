#pragma once

#include <functional>

namespace EditorEngine {

// The light or dark look colours are resolved for.
enum class ColorScheme {
    light,
    dark,
};

// The application's light or dark state as the editor's colours see it. The application installs
// the window shell's appearance at start-up; tests install a fixed answer. Without a provider the
// answer is light.
class ApplicationColorScheme {
public:
    static ColorScheme current();
    // None removes the provider.
    static void setProvider(std::function<ColorScheme()> provider);
    static bool hasProvider();
};

} // namespace EditorEngine
