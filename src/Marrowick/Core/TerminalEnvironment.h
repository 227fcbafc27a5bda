#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Marrowick {

// Reads one variable of an environment; none when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// An environment as a program receives it: "NAME=value" entries in order.
using EnvironmentEntries = std::vector<std::string>;

// The environment of this process, as programs started from it get it: without the variables set
// for its own libraries (setOwnEnvironmentVariable).
EnvironmentEntries processEnvironment();

// Sets a variable this process's own libraries read, unless the user's environment has it already
// (the user's value holds and is passed on); programs started on a terminal do not get it. Before
// any other thread starts: the environment is not safe to change while others read it.
void setOwnEnvironmentVariable(const std::string& name, const std::string& value);

EnvironmentLookup processEnvironmentLookup();

// Looks variables up in the given entries (the first entry of a name counts).
EnvironmentLookup environmentLookup(EnvironmentEntries entries);

// Sets NAME to `value` in place (dropping any later entries of the name), or appends it.
void setEnvironmentVariable(EnvironmentEntries& entries, const std::string& name, const std::string& value);

// Whether a variable describes another terminal or would mislead a program started on this
// one: TERM, TERMCAP, COLUMNS, LINES, TERM_PROGRAM, TERM_PROGRAM_VERSION, COLORTERM and the
// identity variables of other terminals and multiplexers.
bool describesAnotherTerminal(const std::string& name);

// The environment for a program started on a terminal, built from `parent` (this process's
// environment as given): first the terminal's own entries, TERM (termName, else
// "xterm-256color"), COLORTERM=truecolor when trueColor, LANG, then LOGNAME, USER, DISPLAY,
// LC_CTYPE and HOME as far as the parent has them; then every other parent entry in its order,
// less those that describe another terminal, so the user's session (display, session bus,
// agent sockets, exported variables) reaches the program. Each name appears once.
// LANG keeps the parent's LANG when it names a locale installed here, else "C.UTF-8", so that
// programs do not warn about a locale that was never generated.
EnvironmentEntries getEnvironmentVariables(std::optional<std::string> termName, bool trueColor,
                                           const EnvironmentEntries& parent);

// The same, from this process's environment.
EnvironmentEntries getEnvironmentVariables(std::optional<std::string> termName, bool trueColor);

// What a child started without an explicit environment gets: the list above for
// "xterm-256color" with true colour, with PATH set to a minimal system path when the parent has
// none (a child without PATH cannot find any program).
EnvironmentEntries defaultChildEnvironment(const EnvironmentEntries& parent);

// True when the locale name can be loaded on this machine.
bool isInstalledLocale(const std::string& name);

} // namespace Marrowick
