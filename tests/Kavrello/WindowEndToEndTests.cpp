// The terminal window on a real X display: keys typed through the X server reach the shell, and
// its answer reaches the terminal's screen.
#include "Kavrello/LoginShell.h"
#include "Kavrello/TerminalWindow.h"
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/View/LocalProcessTerminalView.h"
#include "../Marrowick/View/ViewTestSupport.h"
#include "VirtualDisplay.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include <unistd.h>

namespace Kavrello {
namespace {

using Marrowick::Testing::processEventsUntil;
using Testing::VirtualDisplay;

// A row the terminal does not have reads as empty. Cells with code 0 become spaces, and other
// codes go through the terminal's own lookup. screenHasText needs a blank row to come back as an
// empty string.
std::string rowText(const Marrowick::Terminal& terminal, std::int64_t row)
{
    const Marrowick::BufferLine* line = terminal.line(row);
    if (line == nullptr)
        return {};
    return line->text(true, 0, -1, true, [&terminal](const Marrowick::CharData& cell) {
        return cell.code == 0 ? std::string(" ") : terminal.stringForCharacterCode(cell.code);
    });
}

// The whole row has to match, so the line where the command was typed, prompt included, does not
// pass for its answer.
bool anyRowReads(const Marrowick::Terminal& terminal, const std::string& text)
{
    for (std::int64_t row = 0; row < terminal.rows(); ++row) {
        if (rowText(terminal, row) == text)
            return true;
    }
    return false;
}

// One row with text is taken as the sign that the shell has printed its prompt.
bool screenHasText(const Marrowick::Terminal& terminal)
{
    for (std::int64_t row = 0; row < terminal.rows(); ++row) {
        if (!rowText(terminal, row).empty())
            return true;
    }
    return false;
}

// The tool runs with processEventsUntil as its wait, so this process goes on handling window
// events meanwhile; the window could not react to the focus change or the keys otherwise. Only
// success is reported, and the output is dropped.
bool xdotool(const QString& executable, const QStringList& arguments)
{
    return Testing::runTool(executable, arguments, processEventsUntil).has_value();
}

TEST(WindowEndToEnd, TypedCommandRunsInTheShellAndItsAnswerReachesTheScreen)
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString xdotoolPath = QStandardPaths::findExecutable("xdotool");
    if (xvfb.isEmpty() || xdotoolPath.isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/bootstrap installs both)";
    if (access("/bin/bash", X_OK) != 0)
        GTEST_SKIP() << "needs /bin/bash";

    // Declared before the application, so it is destroyed after it and the X server outlives the
    // connection to it.
    VirtualDisplay display(xvfb);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    // Qt picks its platform and display when QApplication is constructed, so both variables have
    // to be set before that.
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The window remembers its frame in the settings: never the user's.
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);

    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // locals that outlast it.
    int argc = 1;
    char name[] = "KavrelloTests";
    char* argv[] = { name, nullptr };
    QApplication application(argc, argv);

    // A clean home, so no user start-up file changes what the shell does.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::map<std::string, std::string> environment = {
        { "SHELL", "/bin/bash" },
        { "HOME", home.path().toStdString() },
        { "PATH", "/usr/bin:/bin" },
        { "LANG", "C.UTF-8" },
    };
    // A variable outside the map reads as unset, whatever the machine running the test has in its
    // own environment.
    const auto lookup = [&](const std::string& variable) -> std::optional<std::string> {
        const auto found = environment.find(variable);
        return found == environment.end() ? std::nullopt : std::optional(found->second);
    };
    const LoginShell shell = LoginShell::fromEnvironment(lookup, home.path().toStdString(), "tester");

    TerminalWindow window;
    window.show();
    window.activateWindow();
    window.start(shell);
    Marrowick::LocalProcessTerminalView& view = window.terminalView();
    const Marrowick::Terminal& terminal = view.getTerminal();
    // Keys sent before the window has focus or the shell has its prompt could be lost, so typing
    // waits for both.
    ASSERT_TRUE(processEventsUntil([&] { return view.hasFocus() && screenHasText(terminal); }, 20000))
        << "no focused window with a shell prompt";

    const QString windowId = QString::number(window.winId());
    ASSERT_TRUE(xdotool(xdotoolPath, { "windowfocus", "--sync", windowId }));
    // The sum is typed, not its result: 42 can only appear on a row of its own if the shell worked
    // it out.
    ASSERT_TRUE(xdotool(xdotoolPath, { "type", "--delay", "15", "echo $((6*7))" }));
    ASSERT_TRUE(xdotool(xdotoolPath, { "key", "Return" }));

    // The trailing lambda is called only when the check fails, and puts the whole screen in the
    // message. A failure here does not leave the test, so the shell is still ended below.
    EXPECT_TRUE(processEventsUntil([&] { return anyRowReads(terminal, "42"); }, 20000)) << [&] {
        std::string screen;
        for (std::int64_t row = 0; row < terminal.rows(); ++row)
            screen += rowText(terminal, row) + "\n";
        return screen;
    }();

    view.terminate();
}

} // namespace
} // namespace Kavrello
