#pragma once

#include <QString>
#include <QStringList>

namespace Kavrello {

// What `tolva`'s command line asks for, read before any window or display exists: run (the
// window, or a program in one after "--"), print the usage or the version, or refuse a mistyped
// option. Interface-automation switches ("--uitest-…", a value switch taking the next argument)
// and Qt's own options ("-platform NAME", "-style NAME", …) are accepted as they are.
struct KavrelloCommandLine {
    enum class Action {
        run,
        help,
        version,
        // Exit status 2, the error and the usage on standard error.
        usageError,
    };

    Action action = Action::run;
    // The application's own arguments, the executable first, up to a "--".
    QStringList ownArguments;
    // After "--": the program to run and its arguments; empty for the user's shell.
    QStringList program;
    // For a usage error, what was wrong ("unrecognized option '--hlep'").
    QString error;

    bool operator==(const KavrelloCommandLine&) const = default;

    static KavrelloCommandLine parse(const QStringList& arguments);
    // The usage text, ending with a line break.
    static QString usage(const QString& executableName);
};

} // namespace Kavrello
