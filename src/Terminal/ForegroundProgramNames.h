#pragma once

#include <QByteArray>
#include <QString>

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

// The executable of a process (/proc/<pid>/exe); none when it cannot be read.
std::optional<QString> executablePath(pid_t process);

} // namespace Terminal
