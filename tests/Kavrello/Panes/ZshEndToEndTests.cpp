// tolva's main window on a real X display (Xvfb, started here) running zsh the way a user's pane
// does, with tolva's shell integration and the user's history: typing the start of a command
// from the history shows the rest (the system's zsh-autosuggestions plug-in), and, made narrow
// through the X server with both side columns shown, the columns fit the window and a command
// line typed while it was narrow, wrapped by zsh's line editor, is one line again once the window
// is wide.
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Window/KavrelloToolbar.h"
#include "Shell/ShellChromeButton.h"
#include "../MainWindowFixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;
using Kavrello::Testing::anyRow;

class ZshEndToEnd : public Kavrello::Testing::MainWindowFixture {
protected:
    void SetUp() override
    {
        if (!QFileInfo(QStringLiteral("/usr/bin/zsh")).isExecutable())
            GTEST_SKIP() << "needs zsh (scripts/bootstrap installs it)";
        MainWindowFixture::SetUp();
    }
    void prepareOptions(KavrelloApplication::Options& options) override
    {
        options.shell.executable = "/usr/bin/zsh";
        options.shell.execName = "zsh";
        options.shell.arguments.clear();
        writeFile(QStringLiteral(".zshrc"), "HISTFILE=$HOME/.zsh_history\nHISTSIZE=100\nSAVEHIST=100\n");
        writeFile(QStringLiteral(".zsh_history"), "echo suggested-from-history-42\n");
    }
    bool typeText(const QString& text) const
    {
        const QString id = QString::number(window->winId());
        return tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), id })
            && tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text });
    }
    bool resizeTo(int width, int height)
    {
        const QString id = QString::number(window->winId());
        return tool({ QStringLiteral("windowsize"), id, QString::number(width), QString::number(height) })
            && processEventsUntil([&] { return window->width() == width && window->height() == height; }, 20000);
    }
};

TEST_F(ZshEndToEnd, TypingTheStartOfACommandFromTheHistoryShowsTheRest)
{
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000)) << "no focused pane with a shell prompt";
    const Marrowick::Terminal& terminal = focusedView()->getTerminal();
    ASSERT_TRUE(typeText(QStringLiteral("echo sugg")));
    EXPECT_TRUE(processEventsUntil(
        [&] { return anyRow(terminal, [](const std::string& row) { return row.find("echo suggested-from-history-42") != std::string::npos; }); },
        10000))
        << "no suggestion from the history";
}

TEST_F(ZshEndToEnd, ColumnsFitANarrowWindowAndALineWrappedThereRejoinsWhenItWidens)
{
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000)) << "no focused pane with a shell prompt";
    KavrelloToolbar* toolbar = window->rootView().shellView().toolbar();
    auto* right = window->findChild<QWidget*>(QStringLiteral("kavrello.rightPanel"));
    auto* centre = window->findChild<QWidget*>(QStringLiteral("kavrello.center"));
    ASSERT_NE(right, nullptr);
    ASSERT_TRUE(click(toolbar->sidebarButton()));
    ASSERT_TRUE(click(toolbar->rightPanelButton()));
    ASSERT_TRUE(processEventsUntil([&] { return right->isVisible(); }));

    ASSERT_TRUE(resizeTo(600, 400));
    ASSERT_TRUE(processEventsUntil([&] { return right->isVisible() && centre->width() < 420; }));
    const QRect rightInWindow(right->mapTo(window, QPoint(0, 0)), right->size());
    const QRect centreInWindow(centre->mapTo(window, QPoint(0, 0)), centre->size());
    EXPECT_EQ(rightInWindow.right(), window->width() - 1) << "the right column ends at the window's edge";
    EXPECT_EQ(centreInWindow.right() + 1, rightInWindow.left()) << "and starts where the centre ends";
    EXPECT_GE(centre->width(), right->width());

    // A command longer than the narrow pane: zsh wraps it as it is typed.
    const std::string payload = "0123456789abcdefghij0123456789abcdefghij0123456789";
    const Marrowick::Terminal& terminal = focusedView()->getTerminal();
    ASSERT_TRUE(processEventsUntil([&] { return terminal.cols() < std::int64_t(payload.size()) - 10; })) << "the pane did not narrow";
    ASSERT_TRUE(typeText(QStringLiteral("echo ") + QString::fromStdString(payload)));
    ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("Return") }));
    const auto printed = [&] { return anyRow(terminal, [&](const std::string& row) { return row.starts_with(payload.substr(0, 20)); }); };
    ASSERT_TRUE(processEventsUntil(printed, 20000)) << "the command did not run";

    ASSERT_TRUE(resizeTo(1200, 760));
    ASSERT_TRUE(processEventsUntil([&] { return terminal.cols() > std::int64_t(payload.size()) + 10; }));
    EXPECT_TRUE(processEventsUntil(
        [&] { return anyRow(terminal, [&](const std::string& row) { return row.find("echo " + payload) != std::string::npos; }); }, 5000))
        << "the command line typed while narrow is one row again";
}

} // namespace
} // namespace Kavrello
