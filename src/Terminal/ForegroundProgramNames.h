#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <sys/types.h>

namespace Terminal {

// The name the agent logic compares with its agent programs, from the foreground executable's
// path: "claude" for every way of running Claude Code (a component "claude" or "claude-code"),
// else the path's last component; none for an empty name.
std::optional<QString> programName(const QString& executablePath);

// The program a process runs, read from its argument vector: the script rather than the
// interpreter when argv[0] is node, bun, deno or python (any letter case). None when the
// arguments cannot be read (the process is gone) or name nothing.
std::optional<QString> commandName(pid_t process);
// The same rule over an argument area as /proc/<pid>/cmdline holds it (NUL-ended arguments).
std::optional<QString> commandName(const QByteArray& commandLine);

// The name of the program a foreground process runs, as the agent logic compares it: the
// executable's name (`programName`), except that an agent runs under another name when its
// executable sits in the agent's npm package (a native binary it installs) or is an interpreter
// (node, bun, deno, python) whose script is the agent's package entry point or is named after the
// agent. `arguments` gives the process's argument vector; it is asked only for an interpreter.
std::optional<QString> foregroundProgramName(const QString& executablePath, const std::function<QStringList()>& arguments);
// The name a person knows the program by, as a question about it names it: the agent's, else the
// name it was started under (`commandName`: "vim" where the executable is vim.basic), else the
// executable's.
std::optional<QString> shownProgramName(const QString& executablePath, const std::function<QStringList()>& arguments);
// The agent whose npm package (or one of its platform packages) holds the path, by the agents'
// program names; none for any other path.
std::optional<QString> agentOfPackagePath(const QString& path);

// A process's argument vector (/proc/<pid>/cmdline, read up to a bound); empty when it is gone.
QStringList commandLine(pid_t process);
// The same, split from an argument area of NUL-ended arguments.
QStringList commandLine(const QByteArray& area);

// The executable of a process (/proc/<pid>/exe); none when it cannot be read.
std::optional<QString> executablePath(pid_t process);

} // namespace Terminal
