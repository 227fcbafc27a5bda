#include "Marrowick/Core/TerminalEnvironment.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace Marrowick {

namespace {

constexpr const char* fallbackLocale = "C.UTF-8";
constexpr const char* fallbackPath = "/usr/local/bin:/usr/bin:/bin";

} // namespace

EnvironmentLookup processEnvironmentLookup()
{
    return [](const std::string& name) -> std::optional<std::string> {
        if (const char* value = std::getenv(name.c_str())) {
            return std::string(value);
        }
        return std::nullopt;
    };
}

bool isInstalledLocale(const std::string& name)
{
    // An empty name would make newlocale consult the environment instead of the name.
    if (name.empty() || name.find('\0') != std::string::npos) {
        return false;
    }
    locale_t loc = newlocale(LC_ALL_MASK, name.c_str(), locale_t(nullptr));
    if (loc == locale_t(nullptr)) {
        return false;
    }
    freelocale(loc);
    return true;
}

std::vector<std::string> getEnvironmentVariables(std::optional<std::string> termName, bool trueColor,
                                                 const EnvironmentLookup& lookup)
{
    std::vector<std::string> result;
    result.push_back("TERM=" + termName.value_or("xterm-256color"));
    if (trueColor) {
        result.emplace_back("COLORTERM=truecolor");
    }
    const auto lang = lookup("LANG");
    result.push_back("LANG=" + (lang && isInstalledLocale(*lang) ? *lang : std::string(fallbackLocale)));
    for (const char* name : {"LOGNAME", "USER", "DISPLAY", "LC_CTYPE", "HOME"}) {
        if (auto value = lookup(name)) {
            result.push_back(std::string(name) + "=" + *value);
        }
    }
    return result;
}

std::vector<std::string> getEnvironmentVariables(std::optional<std::string> termName, bool trueColor)
{
    return getEnvironmentVariables(std::move(termName), trueColor, processEnvironmentLookup());
}

std::vector<std::string> defaultChildEnvironment(const EnvironmentLookup& lookup)
{
    auto result = getEnvironmentVariables("xterm-256color", true, lookup);
    const auto path = lookup("PATH");
    result.push_back("PATH=" + (path && !path->empty() ? *path : std::string(fallbackPath)));
    return result;
}

} // namespace Marrowick
