/*
 * Checks how the list of NAME=value strings for a child process is put together from a parent
 * environment: the terminal's own entries come first, the remaining parent entries follow filtered
 * and without duplicates. Most tests pass the parent list as an argument and so do not depend on
 * the machine they run on. The last one works on the real process environment, which it changes
 * through setenv, and follows a variable from there into the lists meant for children.
 */
#include "Marrowick/Core/TerminalEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <string>
#include <vector>

using namespace Marrowick;

namespace {

using Strings = std::vector<std::string>;

// The environment of a desktop session that started tolva from a shell inside another terminal
// running tmux, as `env` printed it (values shortened).
const Strings recordedSession = {
    "SHELL=/bin/zsh",
    "SESSION_MANAGER=local/host:@/tmp/.ICE-unix/2100,unix/host:/tmp/.ICE-unix/2100",
    "COLORTERM=truecolor",
    "XDG_CONFIG_DIRS=/etc/xdg/xdg-ubuntu:/etc/xdg",
    "TERM_PROGRAM_VERSION=3.3a",
    "TMUX=/tmp/tmux-1000/default,4242,0",
    "SSH_AUTH_SOCK=/run/user/1000/keyring/ssh",
    "XMODIFIERS=@im=ibus",
    "DESKTOP_SESSION=ubuntu",
    "KITTY_WINDOW_ID=3",
    "PWD=/home/ana/src",
    "LOGNAME=ana",
    "XDG_SESSION_TYPE=wayland",
    "XAUTHORITY=/run/user/1000/.mutter-Xwaylandauth.4Q2",
    "WINDOWPATH=2",
    "HOME=/home/ana",
    "USERNAME=ana",
    "LANG=C.UTF-8",
    "KITTY_PID=1234",
    "XDG_CURRENT_DESKTOP=ubuntu:GNOME",
    "VTE_VERSION=7006",
    "WAYLAND_DISPLAY=wayland-0",
    "TERMINFO=/usr/lib/kitty/terminfo",
    "TMUX_PANE=%3",
    "GNOME_TERMINAL_SCREEN=/org/gnome/Terminal/screen/1",
    "LINES=50",
    "COLUMNS=150",
    "USER=ana",
    "DISPLAY=:0",
    "SHLVL=2",
    "XDG_RUNTIME_DIR=/run/user/1000",
    "ANTHROPIC_BASE_URL=http://localhost:8080",
    "TERM=tmux-256color",
    "TERMCAP=",
    "PATH=/home/ana/.local/bin:/usr/local/bin:/usr/bin:/bin",
    "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
    "TERM_PROGRAM=tmux",
    "FOO=1",
    "FOO=shadowed",
    "=no name",
    "NOEQUALS",
    "OLDPWD=/home/ana",
    "_=/usr/bin/tolva",
};

} // namespace

TEST(TerminalEnvironment, TheSessionReachesTheChildWithoutAnotherTerminalsVariables)
{
    // TERM, COLORTERM and LANG are set anew, and LOGNAME, USER, DISPLAY and HOME are moved up in a
    // fixed order that is not the parent's. Left out are the entries that describe the outer
    // terminal, such as TMUX, KITTY_PID, VTE_VERSION, TERMINFO, LINES and COLUMNS. "=no name" and
    // "NOEQUALS" go because they lack a name or an equals sign, and of the two FOO entries the
    // first one wins.
    EXPECT_EQ(getEnvironmentVariables(std::nullopt, true, recordedSession), (Strings {
        // The terminal's own entries first.
        "TERM=xterm-256color",
        "COLORTERM=truecolor",
        "LANG=C.UTF-8",
        "LOGNAME=ana",
        "USER=ana",
        "DISPLAY=:0",
        "HOME=/home/ana",
        // Then the session, in its order, each name once.
        "SHELL=/bin/zsh",
        "SESSION_MANAGER=local/host:@/tmp/.ICE-unix/2100,unix/host:/tmp/.ICE-unix/2100",
        "XDG_CONFIG_DIRS=/etc/xdg/xdg-ubuntu:/etc/xdg",
        "SSH_AUTH_SOCK=/run/user/1000/keyring/ssh",
        "XMODIFIERS=@im=ibus",
        "DESKTOP_SESSION=ubuntu",
        "PWD=/home/ana/src",
        "XDG_SESSION_TYPE=wayland",
        "XAUTHORITY=/run/user/1000/.mutter-Xwaylandauth.4Q2",
        "WINDOWPATH=2",
        "USERNAME=ana",
        "XDG_CURRENT_DESKTOP=ubuntu:GNOME",
        "WAYLAND_DISPLAY=wayland-0",
        "SHLVL=2",
        "XDG_RUNTIME_DIR=/run/user/1000",
        "ANTHROPIC_BASE_URL=http://localhost:8080",
        "PATH=/home/ana/.local/bin:/usr/local/bin:/usr/bin:/bin",
        "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
        "FOO=1",
        "OLDPWD=/home/ana",
        "_=/usr/bin/tolva",
    }));
}

TEST(TerminalEnvironment, TerminalEntriesComeFirstAndAreSetOverTheParents)
{
    // An empty termName asks for the default, xterm-256color; trueColor decides whether a
    // COLORTERM entry is written at all.
    struct Case {
        const char* name;
        std::optional<std::string> termName;
        bool trueColor;
        Strings parent;
        Strings expected;
    };
    // The first case lists HOME before USER in the parent and expects them the other way round,
    // which shows the fixed order of the leading entries. In the LC_CTYPE case the same rule moves
    // the second parent entry ahead of the first. "OPTS=a=b" splits at its first equals sign only.
    const Case cases[] = {
        {"defaults, USER listed once", std::nullopt, false, {"HOME=/home/u", "USER=u"},
         {"TERM=xterm-256color", "LANG=C.UTF-8", "USER=u", "HOME=/home/u"}},
        {"named terminal, true colour, empty environment", "vt100", true, {},
         {"TERM=vt100", "COLORTERM=truecolor", "LANG=C.UTF-8"}},
        {"no true colour drops the parent's COLORTERM too", std::nullopt, false, {"COLORTERM=24bit"},
         {"TERM=xterm-256color", "LANG=C.UTF-8"}},
        {"LC_CTYPE among the terminal's entries, LC_TYPE passed on as any other", std::nullopt, false,
         {"LC_TYPE=x", "LC_CTYPE=C.UTF-8"}, {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_CTYPE=C.UTF-8", "LC_TYPE=x"}},
        {"an empty value is still passed on", std::nullopt, false, {"DISPLAY="},
         {"TERM=xterm-256color", "LANG=C.UTF-8", "DISPLAY="}},
        {"a value holding '=' is kept whole", std::nullopt, false, {"OPTS=a=b"},
         {"TERM=xterm-256color", "LANG=C.UTF-8", "OPTS=a=b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getEnvironmentVariables(c.termName, c.trueColor, c.parent), c.expected) << c.name;
}

TEST(TerminalEnvironment, LangKeepsAnInstalledLocaleElseFallsBackToCUtf8)
{
    // An empty optional means the parent has no LANG entry at all, which differs from an empty
    // string, passed on as "LANG=".
    struct Case {
        std::optional<std::string> lang;
        std::string expected;
    };
    // POSIX is a locale every system has, so it is kept. The made-up name, the empty one and the
    // one that is a path all end at C.UTF-8.
    const Case cases[] = {
        {"C.UTF-8", "LANG=C.UTF-8"},
        {"POSIX", "LANG=POSIX"},
        {"xx_NOWHERE.UTF-8", "LANG=C.UTF-8"},
        {"", "LANG=C.UTF-8"}, // an empty name would make newlocale read the environment instead
        {"../../../tmp/evil", "LANG=C.UTF-8"},
        {std::nullopt, "LANG=C.UTF-8"},
    };
    for (const auto& c : cases) {
        Strings parent;
        if (c.lang)
            parent.push_back("LANG=" + *c.lang);
        const auto entries = getEnvironmentVariables(std::nullopt, false, parent);
        // With no true colour and at most LANG in the parent, the list is exactly TERM and then
        // LANG. The assertion guards the index used next.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[1], c.expected) << "LANG=" << c.lang.value_or("(unset)");
    }
}

TEST(TerminalEnvironment, DefaultChildEnvironmentKeepsPathOrGivesAMinimalOne)
{
    // The default environment asks for true colour, so COLORTERM stands between TERM and LANG.
    // PATH comes after these, as it is not one of the terminal's own entries.
    const Strings head = {"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=C.UTF-8"};
    // Copies the head on each call, so one expected list does not leak into the next.
    auto with = [&](std::string path) {
        Strings s = head;
        s.push_back("PATH=" + path);
        return s;
    };
    EXPECT_EQ(defaultChildEnvironment({"PATH=/opt/x/bin:/usr/bin"}), with("/opt/x/bin:/usr/bin"));
    EXPECT_EQ(defaultChildEnvironment({}), with("/usr/local/bin:/usr/bin:/bin"));
    // An empty PATH counts like a missing one and gets the minimal path.
    EXPECT_EQ(defaultChildEnvironment({"PATH="}), with("/usr/local/bin:/usr/bin:/bin"));
}

TEST(TerminalEnvironment, SettingAVariableReplacesItsEntriesOrAppends)
{
    // SHELL appears twice on purpose. The new value takes the place of the first entry and the
    // second is removed, so the order of the others holds.
    Strings entries = {"A=1", "SHELL=/bin/sh", "B=2", "SHELL=/bin/old"};
    setEnvironmentVariable(entries, "SHELL", "/bin/zsh");
    // Names are compared whole: SHELLX does not match SHELL and is appended at the end.
    setEnvironmentVariable(entries, "SHELLX", "x");
    EXPECT_EQ(entries, (Strings {"A=1", "SHELL=/bin/zsh", "B=2", "SHELLX=x"}));
    EXPECT_EQ(environmentLookup(entries)("SHELL"), "/bin/zsh");
    // A prefix of a name finds nothing, although "SHELL=" starts with it.
    EXPECT_EQ(environmentLookup(entries)("SHEL"), std::nullopt);
}

TEST(TerminalEnvironment, AVariableSetForThisProcessOnlyReachesNoChildAndTheUsersOwnValueHolds)
{
    // Names no other test or library reads.
    ::unsetenv("TOLVA_TEST_OWN_SETTING");
    ::setenv("TOLVA_TEST_USER_SETTING", "7", 1);
    // The first name is unset at this point and the second holds "7". The call gives a value only
    // to a variable that has none, so a setting the user made stays.
    setOwnEnvironmentVariable("TOLVA_TEST_OWN_SETTING", "1");
    setOwnEnvironmentVariable("TOLVA_TEST_USER_SETTING", "1");

    EXPECT_STREQ(::getenv("TOLVA_TEST_OWN_SETTING"), "1");
    EXPECT_STREQ(::getenv("TOLVA_TEST_USER_SETTING"), "7");
    // Taken after both calls: the list has to leave out what the process set for itself yet keep
    // what was there before.
    const Strings passedOn = processEnvironment();
    const auto has = [&](const std::string& entry) { return std::ranges::find(passedOn, entry) != passedOn.end(); };
    // Compared up to the equals sign, so the variable is found whatever its value.
    EXPECT_FALSE(std::ranges::any_of(passedOn, [](const std::string& entry) { return entry.starts_with("TOLVA_TEST_OWN_SETTING="); }));
    EXPECT_TRUE(has("TOLVA_TEST_USER_SETTING=7"));
    // No parent list is passed here, so the default source must leave the variable out as well.
    EXPECT_FALSE(std::ranges::any_of(getEnvironmentVariables("xterm-256color", true),
        [](const std::string& entry) { return entry.starts_with("TOLVA_TEST_OWN_SETTING="); }));
    ::unsetenv("TOLVA_TEST_USER_SETTING");
}
