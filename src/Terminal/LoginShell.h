#pragma once

#include "Marrowick/Core/TerminalEnvironment.h"

#include <string>
#include <vector>

namespace Terminal {

// How the first terminal starts the user's shell: as a login shell in the home folder.
struct LoginShell {
    std::string executable;
    // argv[0]: "-" and the shell's file name, which makes it a login shell.
    std::string execName;
    // Arguments after argv[0].
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string currentDirectory;

    // $SHELL when it names an absolute path, else the account's shell, else /bin/bash. The environment is the terminal's
    // child environment of the given one with SHELL set, and HOME and USER when it lacks them.
    static LoginShell fromEnvironment(const Marrowick::EnvironmentEntries& environment, const std::string& home,
        const std::string& userName);

    // The same start-up for another program in place of the shell (`tolva -- PROGRAM ARGS`):
    // same environment and folder, argv[0] the program as given.
    LoginShell runningCommand(const std::string& program, const std::string& executablePath,
        std::vector<std::string> commandArguments) const;
};

} // namespace Terminal
