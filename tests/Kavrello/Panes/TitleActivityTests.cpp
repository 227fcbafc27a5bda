/*
 * Checks how a raw terminal title becomes what a pane displays. One parser strips decoration and
 * decides whether the title shows work or idleness and which word says so; a second splits a title
 * into styled runs of text. Both are plain functions without shared state, so the tests are tables
 * of input and expected result.
 */
#include "Kavrello/Panes/TitleActivity.h"

#include <gtest/gtest.h>

using Kavrello::parseTerminalTitleActivity;
using Kavrello::TitleActivity;

namespace {

struct TitleCase {
    const char* name;
    QString raw;
    // Filled by position: idle flag, matched word, cleaned title, and whether the title gave any
    // sign of activity. A plain shell title is therefore idle with the last flag false.
    TitleActivity expected;
};

// Gives an optional that holds a value, to match the type of the word field; rows without a
// matched word use std::nullopt instead.
std::optional<QString> text(const char* value)
{
    return QString::fromUtf8(value);
}

} // namespace

TEST(TitleActivity, ReadsTitlesAsThePaneShowsThem)
{
    const QString spinner = QStringLiteral("\u280B");
    const std::vector<TitleCase> cases {
        { "spinner then verb", spinner + QStringLiteral(" Thinking\u2026"), { false, text("Thinking"), QStringLiteral("Thinking\u2026"), true } },
        { "first idle phrase wins", QStringLiteral("Waiting for input"), { true, text("Waiting"), QStringLiteral("Waiting for input"), true } },
        { "ready for input", QStringLiteral("Ready for input"), { true, text("Ready for input"), QStringLiteral("Ready for input"), true } },
        { "decorated idle", QStringLiteral("- idle -"), { true, text("idle"), QStringLiteral("idle"), true } },
        { "spinner alone", spinner, { false, std::nullopt, QString(), true } },
        { "earlier word wins", QStringLiteral("Downloading packages"), { false, text("Downloading"), QStringLiteral("Downloading packages"), true } },
        { "substring spelled as in title", QStringLiteral("Spreading the load"), { false, text("reading"), QStringLiteral("Spreading the load"), true } },
        { "plain shell title", QStringLiteral("zsh ~/src"), { true, std::nullopt, QStringLiteral("zsh ~/src"), false } },
        { "edges trimmed, inside kept", QStringLiteral("\t\u2022| a - b |\u00B7 \t"), { true, std::nullopt, QStringLiteral("a - b"), false } },
        { "idle beats busy word", QStringLiteral("Running \u2014 idle"), { true, text("idle"), QStringLiteral("Running \u2014 idle"), true } },
        // A scalar outside the BMP survives the scalar walk whole.
        { "astral kept", QStringLiteral("\U0001F680 deploy"), { true, std::nullopt, QStringLiteral("\U0001F680 deploy"), false } },
    };
    for (const TitleCase& each : cases)
        EXPECT_EQ(parseTerminalTitleActivity(each.raw), each.expected) << each.name;
}

TEST(TitleActivity, MatchedWordFallsBackToTheCapitalisedWord)
{
    EXPECT_EQ(Kavrello::matchedTitleWord(QStringLiteral("thinking"), QStringLiteral("THINKING hard")), QStringLiteral("THINKING"));
    // "nothing" does not contain "thinking", so the word itself is returned with its first letter
    // raised.
    EXPECT_EQ(Kavrello::matchedTitleWord(QStringLiteral("thinking"), QStringLiteral("nothing")), QStringLiteral("Thinking"));
    // Pins the size of the word list, so adding or removing a word means changing this number too.
    EXPECT_EQ(Kavrello::titleActivityWords().size(), 24);
}

#include "Kavrello/Panes/TitleMarkup.h"

TEST(TitleMarkup, ShowsEmphasisAndCodeButNeverLinks)
{
    using Kavrello::TitleRun;
    struct Case {
        QString title;
        // Runs are filled by position: text, strong, emphasis, code. Flags left out keep their
        // defaults, so "_why_" needs false before true.
        QList<TitleRun> runs;
    };
    // Literal text must come back as one run, not in pieces, because whole lists are compared.
    // Double underscores around a word do mark it strong, as in "__init__ done", while those
    // inside LP_NUM_THREADS stay text. An empty title gives no runs, not one empty run.
    const std::vector<Case> cases {
        { QStringLiteral("plain title"), { { QStringLiteral("plain title") } } },
        { QStringLiteral("Fix **parser** now"),
            { { QStringLiteral("Fix ") }, { QStringLiteral("parser"), true }, { QStringLiteral(" now") } } },
        { QStringLiteral("run `make test`"), { { QStringLiteral("run ") }, { QStringLiteral("make test"), false, false, true } } },
        { QStringLiteral("_why_"), { { QStringLiteral("why"), false, true } } },
        { QStringLiteral("***both***"), { { QStringLiteral("both"), true, true } } },
        // Link and image syntax stay literal, whatever the scheme.
        { QStringLiteral("[click](javascript:alert(1))"), { { QStringLiteral("[click](javascript:alert(1))") } } },
        { QStringLiteral("![x](file:///etc/passwd) <https://evil>"), { { QStringLiteral("![x](file:///etc/passwd) <https://evil>") } } },
        // Unclosed or spaced delimiters are text; escapes keep the character.
        { QStringLiteral("2 * 3 * 4"), { { QStringLiteral("2 * 3 * 4") } } },
        { QStringLiteral("**open"), { { QStringLiteral("**open") } } },
        { QStringLiteral("a \\*b\\* `"), { { QStringLiteral("a *b* `") } } },
        // Underscores inside a word belong to it; a star may still emphasise part of a word.
        { QStringLiteral("env | grep -c LP_NUM_THREADS"), { { QStringLiteral("env | grep -c LP_NUM_THREADS") } } },
        { QStringLiteral("snake_case_name and _real_"),
            { { QStringLiteral("snake_case_name and ") }, { QStringLiteral("real"), false, true } } },
        { QStringLiteral("_not_closed_here"), { { QStringLiteral("_not_closed_here") } } },
        { QStringLiteral("__init__ done"), { { QStringLiteral("init"), true }, { QStringLiteral(" done") } } },
        { QStringLiteral("un*frigging*believable"),
            { { QStringLiteral("un") }, { QStringLiteral("frigging"), false, true }, { QStringLiteral("believable") } } },
        { QString(), {} },
    };
    for (const Case& each : cases)
        EXPECT_EQ(Kavrello::parseTitleMarkup(each.title), each.runs) << each.title.toStdString();
}
