/*
 * Pins the default option values and the reading of a cursor style from text, so that a changed
 * default or a looser name match fails here.
 */
#include "Marrowick/Core/TerminalOptions.h"

#include <gtest/gtest.h>

#include <string_view>
#include <unordered_set>

using namespace Marrowick;

TEST(TerminalOptions, DefaultsDescribeAStandardTerminal)
{
    const TerminalOptions options;
    EXPECT_EQ(options.cols, 80);
    EXPECT_EQ(options.rows, 25);
    EXPECT_FALSE(options.convertEol);
    EXPECT_EQ(options.termName, "xterm-256color");
    EXPECT_EQ(options.cursorStyle, CursorStyle::blinkBlock);
    EXPECT_FALSE(options.screenReaderMode);
    EXPECT_EQ(options.scrollback, 500);
    EXPECT_EQ(options.tabStopWidth, 8);
    EXPECT_TRUE(options.enableSixelReported);
    EXPECT_EQ(options.kittyImageCacheLimitBytes, 320 * 1024 * 1024);
    EXPECT_EQ(options.ansi256PaletteStrategy, Ansi256PaletteStrategy::base16Lab);
    EXPECT_EQ(options.regionalIndicatorWidth, RegionalIndicatorWidth::wide);
}

TEST(CursorStyle, ReadsExactlyTheSixCaseNames)
{
    const std::pair<std::string_view, CursorStyle> names[] = {
        { "blinkBlock", CursorStyle::blinkBlock },         { "steadyBlock", CursorStyle::steadyBlock },
        { "blinkUnderline", CursorStyle::blinkUnderline }, { "steadyUnderline", CursorStyle::steadyUnderline },
        { "blinkBar", CursorStyle::blinkBar },             { "steadyBar", CursorStyle::steadyBar },
    };
    // The set guards the table itself: the comparisons would still pass if two rows named the same
    // style, but the size would then fall below 6.
    std::unordered_set<CursorStyle> seen;
    for (const auto& [text, style] : names) {
        EXPECT_EQ(cursorStyleFromText(text), style) << text;
        seen.insert(style);
    }
    EXPECT_EQ(seen.size(), 6u);

    // Near misses give nullopt: matching is case-sensitive, does not trim blanks or skip
    // separators, and accepts neither a shortened name nor a digit.
    for (const std::string_view text : { "SteadyBar", "steady_bar", "steadybar", "", " steadyBar", "steadyBar ", "bar", "2" })
        EXPECT_EQ(cursorStyleFromText(text), std::nullopt) << '"' << text << '"';
}
