// tolva's main window on a real X display (Xvfb, started here) running zsh with tolva's shell
// integration, as a user's pane does: typing the start of a command from the history shows the
// rest of it, suggested by the system's zsh-autosuggestions plug-in.
#include "MainWindowFixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;
using Kavrello::Testing::anyRow;

class HistorySuggestionsEndToEnd : public Kavrello::Testing::MainWindowFixture {
protected:
    void SetUp() override
    {
        if (!QFileInfo(QStringLiteral("/usr/bin/zsh")).isExecutable())
            GTEST_SKIP() << "needs zsh (scripts/bootstrap installs it)";
        MainWindowFixture::SetUp();
    }
    // The user's zsh, started the way panes start it: with the integration's start-up files.
    void prepareOptions(KavrelloApplication::Options& options) override
    {
        options.shell.executable = "/usr/bin/zsh";
        options.shell.execName = "zsh";
        options.shell.arguments.clear();
        writeFile(QStringLiteral(".zshrc"), "HISTFILE=$HOME/.zsh_history\nHISTSIZE=100\nSAVEHIST=100\n");
        writeFile(QStringLiteral(".zsh_history"), "echo suggested-from-history-42\n");
    }
};

TEST_F(HistorySuggestionsEndToEnd, TypingTheStartOfACommandFromTheHistoryShowsTheRest)
{
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000)) << "no focused pane with a shell prompt";
    const Marrowick::Terminal& terminal = focusedView()->getTerminal();
    const QString id = QString::number(window->winId());
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), id }));
    ASSERT_TRUE(tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("echo sugg") }));
    EXPECT_TRUE(processEventsUntil(
        [&] { return anyRow(terminal, [](const std::string& row) { return row.find("echo suggested-from-history-42") != std::string::npos; }); },
        10000))
        << "no suggestion from the history";
}

} // namespace
} // namespace Kavrello
