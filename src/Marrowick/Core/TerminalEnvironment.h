#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Marrowick {

// Reads one variable of an environment; none when it is not set. Injected so the child
// environment can be built from a made-up environment in tests.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The environment of this process.
EnvironmentLookup processEnvironmentLookup();

// The environment for a program started on a terminal, as "NAME=value" entries:
// TERM (termName, else "xterm-256color"), COLORTERM=truecolor when trueColor, LANG, then
// LOGNAME, USER, DISPLAY, LC_CTYPE and HOME as far as the given environment has them.
// LANG keeps the environment's LANG when it names a locale installed here, else "C.UTF-8",
// so that programs do not warn about a locale that was never generated.
std::vector<std::string> getEnvironmentVariables(std::optional<std::string> termName, bool trueColor,
                                                 const EnvironmentLookup& lookup);

// The same, read from this process's environment.
std::vector<std::string> getEnvironmentVariables(std::optional<std::string> termName, bool trueColor);

// What a child started without an explicit environment gets: the list above for
// "xterm-256color" with true colour, plus PATH (the given PATH, or a minimal system path when
// it has none), since a child without PATH cannot find any program.
std::vector<std::string> defaultChildEnvironment(const EnvironmentLookup& lookup);

// True when the locale name can be loaded on this machine.
bool isInstalledLocale(const std::string& name);

} // namespace Marrowick
