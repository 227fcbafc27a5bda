/*
 * Works out how to start the user's shell and derives from that the start of another program,
 * without starting anything itself. The shell's path is settled first, because argv[0] and the
 * SHELL variable are both taken from it. HOME and USER are filled in last, and only where the
 * child environment lacks them.
 */
#include "Terminal/LoginShell.h"

#include <algorithm>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace Terminal {

namespace {

bool hasVariable(const std::vector<std::string>& environment, const std::string& name)
{
    // The "=" makes the name match whole: HOME does not match HOMEPAGE=x, while an empty "HOME="
    // counts as present.
    const std::string prefix = name + "=";
    return std::any_of(environment.begin(), environment.end(),
        [&](const std::string& entry) { return entry.starts_with(prefix); });
}

// The shell of the account in the user database, when it names an executable.
std::optional<std::string> accountShell()
{
    const passwd* entry = getpwuid(getuid());
    if (entry == nullptr || entry->pw_shell == nullptr)
        return std::nullopt;
    // Copied, since the record belongs to the C library and a later lookup may overwrite it.
    const std::string shell = entry->pw_shell;
    if (!shell.starts_with('/') || access(shell.c_str(), X_OK) != 0)
        return std::nullopt;
    return shell;
}

} // namespace

LoginShell LoginShell::fromEnvironment(const Marrowick::EnvironmentEntries& environment, const std::string& home,
    const std::string& userName)
{
    LoginShell shell;
    const auto configured = Marrowick::environmentLookup(environment)("SHELL");
    shell.executable = configured && configured->starts_with('/') ? *configured : accountShell().value_or("/bin/bash");
    const auto slash = shell.executable.find_last_of('/');
    // "/usr/bin/zsh" gives "-zsh". Each source of the path yields one that starts with a slash, so
    // the search finds one.
    shell.execName = "-" + shell.executable.substr(slash + 1);
    shell.currentDirectory = home;

    shell.environment = Marrowick::defaultChildEnvironment(environment);
    Marrowick::setEnvironmentVariable(shell.environment, "SHELL", shell.executable);
    if (!hasVariable(shell.environment, "HOME") && !home.empty())
        shell.environment.push_back("HOME=" + home);
    if (!hasVariable(shell.environment, "USER") && !userName.empty())
        shell.environment.push_back("USER=" + userName);
    return shell;
}

LoginShell LoginShell::runningCommand(const std::string& program, const std::string& executablePath,
    std::vector<std::string> commandArguments) const
{
    LoginShell command = *this;
    command.executable = executablePath;
    command.execName = program;
    command.arguments = std::move(commandArguments);
    return command;
}

} // namespace Terminal
