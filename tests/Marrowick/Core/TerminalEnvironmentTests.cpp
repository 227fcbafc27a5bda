#include "Marrowick/Core/TerminalEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Marrowick;

namespace {

using Strings = std::vector<std::string>;

EnvironmentLookup fakeEnvironment(std::map<std::string, std::string> variables)
{
    return [variables = std::move(variables)](const std::string& name) -> std::optional<std::string> {
        if (auto it = variables.find(name); it != variables.end()) {
            return it->second;
        }
        return std::nullopt;
    };
}

} // namespace

TEST(TerminalEnvironment, BuildsEntriesInOrderFromTheGivenEnvironment)
{
    struct Case {
        const char* name;
        std::optional<std::string> termName;
        bool trueColor;
        std::map<std::string, std::string> environment;
        Strings expected;
    };
    const Case cases[] = {
        {"defaults, USER listed once", std::nullopt, false, {{"HOME", "/home/u"}, {"USER", "u"}},
         {"TERM=xterm-256color", "LANG=C.UTF-8", "USER=u", "HOME=/home/u"}},
        {"named terminal, true colour, empty environment", "vt100", true, {},
         {"TERM=vt100", "COLORTERM=truecolor", "LANG=C.UTF-8"}},
        {"every copied variable, LC_CTYPE included, others left out", std::nullopt, true,
         {{"HOME", "/h"}, {"LC_CTYPE", "C.UTF-8"}, {"LC_TYPE", "x"}, {"DISPLAY", ":1"}, {"USER", "u"},
          {"LOGNAME", "l"}, {"PATH", "/bin"}, {"SHELL", "/bin/zsh"}, {"LANG", "C.UTF-8"}},
         {"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=C.UTF-8", "LOGNAME=l", "USER=u", "DISPLAY=:1",
          "LC_CTYPE=C.UTF-8", "HOME=/h"}},
        {"an empty value is still passed on", std::nullopt, false, {{"DISPLAY", ""}},
         {"TERM=xterm-256color", "LANG=C.UTF-8", "DISPLAY="}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getEnvironmentVariables(c.termName, c.trueColor, fakeEnvironment(c.environment)), c.expected)
            << c.name;
    }
}

TEST(TerminalEnvironment, LangKeepsAnInstalledLocaleElseFallsBackToCUtf8)
{
    struct Case {
        std::optional<std::string> lang;
        std::string expected;
    };
    const Case cases[] = {
        {"C.UTF-8", "LANG=C.UTF-8"},
        {"POSIX", "LANG=POSIX"},
        {"xx_NOWHERE.UTF-8", "LANG=C.UTF-8"},
        {"", "LANG=C.UTF-8"}, // an empty name would make newlocale read the environment instead
        {"../../../tmp/evil", "LANG=C.UTF-8"},
        {std::nullopt, "LANG=C.UTF-8"},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> environment;
        if (c.lang) {
            environment["LANG"] = *c.lang;
        }
        const auto entries = getEnvironmentVariables(std::nullopt, false, fakeEnvironment(environment));
        ASSERT_GE(entries.size(), 2u);
        EXPECT_EQ(entries[1], c.expected) << "LANG=" << c.lang.value_or("(unset)");
    }
}

TEST(TerminalEnvironment, DefaultChildEnvironmentAddsPath)
{
    const Strings head = {"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=C.UTF-8"};
    auto with = [&](std::string path) {
        Strings s = head;
        s.push_back("PATH=" + path);
        return s;
    };
    EXPECT_EQ(defaultChildEnvironment(fakeEnvironment({{"PATH", "/opt/x/bin:/usr/bin"}})), with("/opt/x/bin:/usr/bin"));
    EXPECT_EQ(defaultChildEnvironment(fakeEnvironment({})), with("/usr/local/bin:/usr/bin:/bin"));
    EXPECT_EQ(defaultChildEnvironment(fakeEnvironment({{"PATH", ""}})), with("/usr/local/bin:/usr/bin:/bin"));
}
