#include "EditorEngine/Themes/ColorScheme.h"

#include <memory>
#include <mutex>

namespace EditorEngine {

namespace {

// Colours may be read on any thread; the provider is replaced rarely (start-up, tests).
std::mutex providerMutex;
std::shared_ptr<const std::function<ColorScheme()>> installedProvider;

std::shared_ptr<const std::function<ColorScheme()>> provider()
{
    std::lock_guard lock(providerMutex);
    return installedProvider;
}

} // namespace

ColorScheme ApplicationColorScheme::current()
{
    const auto function = provider();
    return function ? (*function)() : ColorScheme::light;
}

void ApplicationColorScheme::setProvider(std::function<ColorScheme()> function)
{
    std::lock_guard lock(providerMutex);
    installedProvider = function ? std::make_shared<const std::function<ColorScheme()>>(std::move(function)) : nullptr;
}

bool ApplicationColorScheme::hasProvider()
{
    return provider() != nullptr;
}

} // namespace EditorEngine
