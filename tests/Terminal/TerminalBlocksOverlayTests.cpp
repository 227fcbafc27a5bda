#include "Marrowick/View/TerminalView.h"
#include "Settings/SettingsStore.h"
#include "Terminal/TerminalBlocksOverlayView.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

using Terminal::TerminalBlocksOverlayView;

namespace {

struct Blocks : ::testing::Test {
    QTemporaryDir folder;
    std::unique_ptr<Settings::SettingsStore> settings;
    std::unique_ptr<Marrowick::TerminalView> view;
    TerminalBlocksOverlayView* overlay = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        settings = std::make_unique<Settings::SettingsStore>(folder.filePath("settings.json"));
        view = std::make_unique<Marrowick::TerminalView>(QRect(0, 0, 400, 300));
        overlay = TerminalBlocksOverlayView::install(*view, *settings);
        view->show();
    }

    // A prompt mark (OSC 133;A) at the start of the cursor's line, then some text.
    void prompt(const char* text)
    {
        view->feed(std::string_view("\x1b]133;A\x07"));
        view->feed(std::string_view(text));
    }

    double rowHeight() const { return double(view->computeOptimalFrame().height()) / double(view->getTerminal().rows()); }
};

TEST_F(Blocks, DrawsALineAboveEveryPromptButTheTopRow)
{
    prompt("$ ls\r\n");
    view->feed(std::string_view("a\r\nb\r\nc\r\nd\r\n"));
    prompt("$ ");
    const QList<int> expected { int(std::lround(5 * rowHeight())) - 1 };
    EXPECT_EQ(overlay->lineOffsets(), expected);
    EXPECT_EQ(overlay->geometry(), view->rect());
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents)) << "clicks reach the terminal";
    EXPECT_EQ(overlay->lineColor().alpha(), 26);

    view->resize(500, 400);
    EXPECT_EQ(overlay->geometry(), view->rect());
}

TEST_F(Blocks, DrawsNothingOnTheAlternateScreenOrWhenSwitchedOff)
{
    view->feed(std::string_view("x\r\n"));
    prompt("$ ");
    ASSERT_EQ(overlay->lineOffsets().size(), 1);

    view->feed(std::string_view("\x1b[?1049h"));
    EXPECT_TRUE(overlay->lineOffsets().isEmpty());
    view->feed(std::string_view("\x1b[?1049l"));
    EXPECT_EQ(overlay->lineOffsets().size(), 1);

    ASSERT_TRUE(settings->setBool(TerminalBlocksOverlayView::settingKey, false));
    EXPECT_TRUE(overlay->lineOffsets().isEmpty());
    // Only a Boolean false switches them off.
    ASSERT_TRUE(settings->setString(TerminalBlocksOverlayView::settingKey, "false"));
    EXPECT_EQ(overlay->lineOffsets().size(), 1);
}

} // namespace
