/*
 * Splits the raw arguments into those the application keeps and the program after "--", and
 * settles on one action. The first argument that asks for help or the version, or that is refused,
 * fixes the action; the loop then goes on merely to collect arguments and look for "--". Options
 * that take a value consume the next argument as well.
 */
#include "Kavrello/Launch/KavrelloCommandLine.h"

#include "Kavrello/Automation/KavrelloLaunchConfiguration.h"

#include <QStringView>

#include <algorithm>
#include <array>

namespace Kavrello {

namespace {

// Qt's own options, which QApplication takes out of the arguments itself; one dash or two.
constexpr std::array qtValueOptions { u"platform", u"platformpluginpath", u"platformtheme", u"plugin", u"qmljsdebugger",
    u"qwindowgeometry", u"qwindowicon", u"qwindowtitle", u"session", u"style", u"stylesheet", u"display", u"geometry",
    u"name", u"title" };
// These take no value, so the argument after one of them is parsed in its own right.
constexpr std::array qtOptions { u"reverse", u"widgetcount", u"nograb", u"dograb", u"sync" };

template <std::size_t N>
bool isOneOf(QStringView argument, const std::array<const char16_t*, N>& names)
{
    // Wrapping the name in a view compares the text, not the pointers; the match is exact and
    // case-sensitive.
    return std::any_of(names.begin(), names.end(), [argument](const char16_t* name) { return argument == QStringView(name); });
}

QStringView qtOptionName(QStringView argument)
{
    // Both "-style" and "--style" give "style". Callers have already checked for the leading dash.
    if (argument.startsWith(u"--"))
        return argument.mid(2);
    return argument.mid(1);
}

} // namespace

KavrelloCommandLine KavrelloCommandLine::parse(const QStringList& arguments)
{
    KavrelloCommandLine result;
    // An empty list is accepted and gives the run action with both argument lists empty.
    if (!arguments.isEmpty())
        result.ownArguments.append(arguments.first());
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        // For "tolva -style fusion -- vim a.txt" the own arguments are "tolva", "-style" and
        // "fusion", and the program is "vim" with "a.txt". What follows "--" is not examined.
        if (argument == u"--") {
            result.program = arguments.mid(index + 1);
            break;
        }
        result.ownArguments.append(argument);
        // Once the action is settled later arguments are kept but no longer judged: "--help
        // --bogus" still asks for help.
        if (result.action != Action::run)
            continue;
        if (argument == u"--help" || argument == u"-h") {
            result.action = Action::help;
        } else if (argument == u"--version") {
            result.action = Action::version;
        } else if (KavrelloLaunchConfiguration::isSwitch(argument)) {
            continue;
        } else if (KavrelloLaunchConfiguration::isValueSwitch(argument) || (argument.startsWith(u'-') && isOneOf(qtOptionName(argument), qtValueOptions))) {
            if (index + 1 >= arguments.size()) {
                result.action = Action::usageError;
                result.error = QStringLiteral("option '%1' requires an argument").arg(argument);
            } else {
                // The value is taken whatever it looks like, even a "--", and the increment keeps
                // the loop from parsing it again.
                result.ownArguments.append(arguments[++index]);
            }
        } else if (argument.startsWith(u'-') && argument.size() > 1 && isOneOf(qtOptionName(argument), qtOptions)) {
            continue;
        } else if (argument.startsWith(u'-')) {
            result.action = Action::usageError;
            result.error = QStringLiteral("unrecognized option '%1'").arg(argument);
        } else {
            result.action = Action::usageError;
            result.error = QStringLiteral("unexpected argument '%1' (a program to run follows \"--\")").arg(argument);
        }
    }
    return result;
}

QString KavrelloCommandLine::usage(const QString& executableName)
{
    // A single arg() call fills both places marked %1.
    return QStringLiteral(
        "Usage: %1 [OPTION]...\n"
        "   or: %1 [OPTION]... -- PROGRAM [ARGUMENT]...\n"
        "Open Tolva's window, each pane running your login shell; or run PROGRAM in a window of its\n"
        "own, apart from the saved session, ending when it ends.\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the version and exit\n"
        "\n"
        "Qt's own options (-platform NAME, -style NAME, -display DISPLAY, ...) are passed to Qt.\n")
        .arg(executableName);
}

} // namespace Kavrello
