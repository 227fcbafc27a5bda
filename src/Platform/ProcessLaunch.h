#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace Platform {

// What to start: a program by its path (never looked up on PATH and never run through a shell),
// its arguments, working folder, environment and where its three standard streams go.
struct ProcessLaunch {
    enum class Stdio {
        // A pipe whose other end the parent holds (close-on-exec, non-blocking).
        Pipe,
        // /dev/null.
        Null,
        // The parent's own descriptor of the same number.
        Inherit,
        // Standard error only: wherever standard output goes, one shared stream.
        MergeWithStdout,
    };

    // Absolute path of the executable; also the child's argv[0].
    QString program;
    // argv[1...].
    QStringList arguments;
    // Empty: the parent's current folder. A folder that cannot be entered fails the spawn.
    QString workingDirectory;
    // The child's whole environment, exactly; absent: the parent's environment at the spawn.
    std::optional<QProcessEnvironment> environment;
    Stdio standardInput = Stdio::Null;
    Stdio standardOutput = Stdio::Pipe;
    Stdio standardError = Stdio::Pipe;
};

} // namespace Platform
