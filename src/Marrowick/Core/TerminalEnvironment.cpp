/*
 * Builds the "NAME=value" lists that programs on a terminal start with. processEnvironment takes a
 * copy of this process's variables, less those recorded by setOwnEnvironmentVariable;
 * getEnvironmentVariables puts the terminal's own entries first and adds what is left of the
 * parent's; defaultChildEnvironment then makes sure of a PATH. The recorded names are the only
 * state kept between calls, so own variables must be set before the first list is built, or they
 * are missing from the filter.
 */
#include "Marrowick/Core/TerminalEnvironment.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <locale.h>
#include <string_view>
#include <unordered_set>
#include <unistd.h>

namespace Marrowick {

namespace {

constexpr const char* fallbackLocale = "C.UTF-8";
constexpr const char* fallbackPath = "/usr/local/bin:/usr/bin:/bin";

// Without a '=' find gives npos and the whole entry is the name, which getEnvironmentVariables
// uses to spot malformed entries. "A=b=c" gives "A". The view points into the entry and lives no
// longer than it.
std::string_view nameOf(std::string_view entry)
{
    return entry.substr(0, entry.find('='));
}

// Variables of other terminals: set by the terminal that started this process, wrong for a
// program started on ours (a shell would think it runs inside that terminal or multiplexer).
constexpr std::array exactNames = {
    std::string_view("TERM"), std::string_view("TERMCAP"), std::string_view("COLUMNS"), std::string_view("LINES"),
    std::string_view("COLORTERM"), std::string_view("COLORFGBG"), std::string_view("TERMINFO"), std::string_view("WINDOWID"),
    std::string_view("VTE_VERSION"), std::string_view("TMUX"), std::string_view("TMUX_PANE"), std::string_view("STY"),
    std::string_view("WT_SESSION"), std::string_view("WT_PROFILE_ID"), std::string_view("TERMINATOR_UUID"),
    std::string_view("TILIX_ID"), std::string_view("LC_TERMINAL"), std::string_view("LC_TERMINAL_VERSION"),
    std::string_view("GNOME_TERMINAL_SCREEN"), std::string_view("GNOME_TERMINAL_SERVICE"),
    std::string_view("ALACRITTY_LOG"), std::string_view("ALACRITTY_SOCKET"), std::string_view("ALACRITTY_WINDOW_ID"),
};
// Matched at the start of a name, so "TERM_PROGRAM" covers TERM_PROGRAM_VERSION too. The names
// above must match whole: "TERM" does not catch a variable called TERMINAL.
constexpr std::array prefixes = {
    std::string_view("TERM_PROGRAM"), std::string_view("KITTY_"), std::string_view("WEZTERM_"),
    std::string_view("KONSOLE_"), std::string_view("ITERM_"), std::string_view("GHOSTTY_"), std::string_view("XTERM_"),
    std::string_view("URXVT_"),
};

// Names set by setOwnEnvironmentVariable: written before other threads start, only read after.
std::vector<std::string>& ownNames()
{
    static std::vector<std::string> names;
    return names;
}

} // namespace

EnvironmentEntries processEnvironment()
{
    const std::vector<std::string>& own = ownNames();
    EnvironmentEntries entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (!own.empty() && std::ranges::find(own, nameOf(text)) != own.end())
            continue;
        entries.emplace_back(text);
    }
    return entries;
}

void setOwnEnvironmentVariable(const std::string& name, const std::string& value)
{
    // This also makes a second call for the same name do nothing: the first value stays and the
    // name is recorded once.
    if (name.empty() || name.find('=') != std::string::npos || ::getenv(name.c_str()) != nullptr)
        return;
    // Recorded only on success, so the filter never hides a name that was not set here.
    if (::setenv(name.c_str(), value.c_str(), 1) == 0)
        ownNames().push_back(name);
}

EnvironmentLookup processEnvironmentLookup()
{
    // Reads the live environment on each call, including the variables processEnvironment leaves
    // out. The value is copied because a later setenv may invalidate the pointer.
    return [](const std::string& name) -> std::optional<std::string> {
        if (const char* value = ::getenv(name.c_str())) {
            return std::string(value);
        }
        return std::nullopt;
    };
}

EnvironmentLookup environmentLookup(EnvironmentEntries entries)
{
    // The lookup owns its entries, so it may outlive the list it was made from.
    return [entries = std::move(entries)](const std::string& name) -> std::optional<std::string> {
        for (const std::string& entry : entries) {
            // The size test comes first and keeps the index in range. The '=' test stops "PATH"
            // from matching "PATHEXT=x", and "PATH=" yields an empty string, not none.
            if (entry.size() > name.size() && entry[name.size()] == '=' && entry.starts_with(name))
                return entry.substr(name.size() + 1);
        }
        return std::nullopt;
    };
}

void setEnvironmentVariable(EnvironmentEntries& entries, const std::string& name, const std::string& value)
{
    bool set = false;
    // Rewrites the first match where it stands and removes later ones: setting A to 9 in A=1, B=2,
    // A=3 leaves A=9, B=2.
    std::erase_if(entries, [&](std::string& entry) {
        if (nameOf(entry) != name)
            return false;
        if (set)
            return true;
        entry = name + "=" + value;
        set = true;
        return false;
    });
    if (!set)
        entries.push_back(name + "=" + value);
}

bool describesAnotherTerminal(const std::string& name)
{
    return std::ranges::find(exactNames, name) != exactNames.end()
        || std::ranges::any_of(prefixes, [&](std::string_view prefix) { return name.starts_with(prefix); });
}

bool isInstalledLocale(const std::string& name)
{
    // An empty name would make newlocale consult the environment instead of the name.
    if (name.empty() || name.find('\0') != std::string::npos) {
        return false;
    }
    // Creates a separate locale object, so the check leaves the process's current locale alone; it
    // must be freed again.
    locale_t loc = newlocale(LC_ALL_MASK, name.c_str(), locale_t(nullptr));
    if (loc == locale_t(nullptr)) {
        return false;
    }
    freelocale(loc);
    return true;
}

EnvironmentEntries getEnvironmentVariables(std::optional<std::string> termName, bool trueColor,
                                           const EnvironmentEntries& parent)
{
    const EnvironmentLookup lookup = environmentLookup(parent);
    EnvironmentEntries result;
    result.push_back("TERM=" + termName.value_or("xterm-256color"));
    // When this is false the child gets no COLORTERM at all, since the parent's is filtered out
    // below.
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
    // The rest of the parent's environment, each name once, the terminal's own names excluded.
    std::unordered_set<std::string> seen;
    // Seeding the set with the names already written keeps the parent's LANG or HOME from being
    // added a second time.
    for (const std::string& entry : result)
        seen.emplace(nameOf(entry));
    for (const std::string& entry : parent) {
        std::string name(nameOf(entry));
        // Equal sizes mean the entry has no '='. Such entries and those with an empty name are
        // skipped.
        if (name.empty() || name.size() == entry.size() || describesAnotherTerminal(name))
            continue;
        // insert reports false for a name already seen, so the first of several duplicates wins,
        // as in environmentLookup.
        if (seen.insert(std::move(name)).second)
            result.push_back(entry);
    }
    return result;
}

EnvironmentEntries getEnvironmentVariables(std::optional<std::string> termName, bool trueColor)
{
    return getEnvironmentVariables(std::move(termName), trueColor, processEnvironment());
}

EnvironmentEntries defaultChildEnvironment(const EnvironmentEntries& parent)
{
    auto result = getEnvironmentVariables("xterm-256color", true, parent);
    const auto path = environmentLookup(parent)("PATH");
    // An empty PATH counts as missing. The result may already hold "PATH=" from the parent, so the
    // entry is replaced in place and not appended as a duplicate.
    if (!path || path->empty())
        setEnvironmentVariable(result, "PATH", fallbackPath);
    return result;
}

} // namespace Marrowick
