/*
 * Checks how KavrelloCommandLine::parse turns an argument list into an action, an error text and,
 * past a bare "--", a program to run. Both tests go through one helper that supplies the leading
 * program path, so their lists hold only what a user would type after it. The first walks a table
 * and compares action and error; the second checks where the list is split.
 */
#include "Kavrello/Launch/KavrelloCommandLine.h"

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using Action = KavrelloCommandLine::Action;

KavrelloCommandLine commandLine(QStringList arguments)
{
    // Index 0 holds the program's path, as in a real process's arguments; the split test expects
    // it back as the first of ownArguments.
    arguments.prepend(QStringLiteral("/usr/bin/tolva"));
    return KavrelloCommandLine::parse(arguments);
}

TEST(KavrelloCommandLine, ActionsOfEachCommandLine)
{
    const struct {
        QStringList arguments;
        Action action;
        QString error;
    } cases[] = {
        { {}, Action::run, {} },
        { { "--help" }, Action::help, {} },
        { { "-h" }, Action::help, {} },
        { { "--version" }, Action::version, {} },
        { { "--verison" }, Action::usageError, "unrecognized option '--verison'" },
        { { "-x" }, Action::usageError, "unrecognized option '-x'" },
        { { "folder" }, Action::usageError, "unexpected argument 'folder' (a program to run follows \"--\")" },
        // The first request decides; a later mistake does not turn help into an error.
        { { "--help", "--bogus" }, Action::help, {} },
        { { "--bogus", "--help" }, Action::usageError, "unrecognized option '--bogus'" },
        // Automation switches, a value switch's value whatever it looks like, and Qt's options.
        { { "--uitest-reset-state", "--uitest-workspace-root", "--help" }, Action::run, {} },
        { { "--uitest-settings" }, Action::usageError, "option '--uitest-settings' requires an argument" },
        { { "--uitest-nonsense" }, Action::usageError, "unrecognized option '--uitest-nonsense'" },
        { { "-platform", "offscreen", "--style", "fusion", "-reverse" }, Action::run, {} },
        // After "--" everything is the program's.
        { { "--", "sh", "--help", "-x" }, Action::run, {} },
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the joined
    // arguments tell which row failed.
    for (const auto& each : cases) {
        const KavrelloCommandLine line = commandLine(each.arguments);
        EXPECT_EQ(line.action, each.action) << each.arguments.join(' ').toStdString();
        EXPECT_EQ(line.error, each.error) << each.arguments.join(' ').toStdString();
    }
}

TEST(KavrelloCommandLine, TheProgramAfterTheSeparatorIsKeptApartFromTheApplicationsArguments)
{
    // Only the first "--" separates. The later one stays as the program's last argument, and the
    // switch's name inside the echo text is not read as a switch.
    const KavrelloCommandLine line = commandLine({ "--uitest-theme", "dark", "--", "sh", "-c", "echo --uitest-reset-state", "--" });
    EXPECT_EQ(line.ownArguments, (QStringList { "/usr/bin/tolva", "--uitest-theme", "dark" }));
    EXPECT_EQ(line.program, (QStringList { "sh", "-c", "echo --uitest-reset-state", "--" }));
    EXPECT_TRUE(commandLine({ "--" }).program.isEmpty()) << "a bare separator runs the shell";
}

} // namespace
} // namespace Kavrello
