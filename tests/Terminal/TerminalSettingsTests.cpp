/*
 * Reads terminal preferences from a settings store and works out the values the terminal uses:
 * caret style, colours, font, scroll speed and scrollback length. Stored values may be of the
 * wrong type or out of range, so each reader either clamps them or falls back to a default, and
 * the tables list which input gets which treatment. A fresh temporary store per case keeps one
 * value from leaking into the next. The last tests cover a separate matter, naming the program in
 * the foreground from its executable path and, for interpreters, its command line.
 */
#include "Settings/SettingsKeys.h"
#include "Terminal/ForegroundProgramNames.h"
#include "Terminal/TerminalCaretSettings.h"
#include "Terminal/TerminalColorProfile.h"
#include "Terminal/TerminalFontSettings.h"
#include "Terminal/TerminalScrollSettings.h"
#include "Terminal/TerminalStartValues.h"

#include "TerminalTestSupport.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace Terminal {
namespace {

using Marrowick::CursorStyle;
using TerminalTest::TemporarySettings;

TEST(TerminalCaretSettings, StoredShapeAndBlinkGiveTheCursorStyle)
{
    TemporarySettings settings;
    EXPECT_EQ(TerminalCaretSettings::shape(settings.store), TerminalCaretShape::block);
    EXPECT_FALSE(TerminalCaretSettings::blink(settings.store));
    EXPECT_EQ(TerminalCaretSettings::cursorStyle(settings.store), CursorStyle::steadyBlock);

    // Names are matched with their case, so "Bar" is as unreadable as a number or empty text, and
    // all of them read as block.
    for (const QJsonValue& unreadable : { QJsonValue("Bar"), QJsonValue(2), QJsonValue("") }) {
        ASSERT_TRUE(settings.store.setValue(TerminalCaretSettings::shapeKey, unreadable));
        EXPECT_EQ(TerminalCaretSettings::shape(settings.store), TerminalCaretShape::block);
    }
    TerminalCaretSettings::setShape(settings.store, TerminalCaretShape::underline);
    TerminalCaretSettings::setBlink(settings.store, true);
    EXPECT_EQ(settings.store.value(TerminalCaretSettings::shapeKey), QJsonValue("underline"));
    EXPECT_EQ(TerminalCaretSettings::cursorStyle(settings.store), CursorStyle::blinkUnderline);

    // Three shapes with blink on or off make six styles. Steady block and blinking underline were
    // checked above through the store; these are the other four.
    const std::vector<std::tuple<TerminalCaretShape, bool, CursorStyle>> table {
        { TerminalCaretShape::block, true, CursorStyle::blinkBlock },
        { TerminalCaretShape::bar, true, CursorStyle::blinkBar },
        { TerminalCaretShape::bar, false, CursorStyle::steadyBar },
        { TerminalCaretShape::underline, false, CursorStyle::steadyUnderline },
    };
    for (const auto& [shape, blink, style] : table)
        EXPECT_EQ(TerminalCaretSettings::cursorStyle(shape, blink), style);
    // The display name is for people only: the same "Bar" is refused as a stored value above.
    EXPECT_EQ(displayName(TerminalCaretShape::bar), "Bar");
}

TEST(TerminalColorProfile, PaletteWidensToSixteenBitsAndComparesEveryEntry)
{
    TerminalColorProfile profile = TerminalColorProfile::dark();
    profile.ansiColors[3] = TerminalProfileColor::hex(0x80a0ff);
    const Marrowick::Color widened = profile.ansiPalette()[3];
    // Each byte is repeated to fill 16 bits, which is the same as multiplying by 257: 0x80 becomes
    // 0x8080 and 0xff becomes 0xffff. A plain shift would give 0xff00 and full white could not be
    // reached.
    EXPECT_EQ(widened, Marrowick::Color(0x8080, 0xa0a0, 0xffff));
    EXPECT_EQ(TerminalColorProfile::light().ansiPalette()[15], Marrowick::Color(0xffff, 0xffff, 0xffff));
    EXPECT_EQ(TerminalColorProfile::light().ansiColors.size(), 16u);

    EXPECT_DOUBLE_EQ(TerminalProfileColor::hex(0xffffff).luminance(), 1.0);
    EXPECT_DOUBLE_EQ(TerminalProfileColor::hex(0x000000).luminance(), 0.0);
    // 0x80 is 128 of 255, about 0.502, so the luminance is taken from the components as they
    // stand. Converted to linear light first, this grey would come out near 0.22.
    EXPECT_GT(TerminalProfileColor::hex(0x808080).luminance(), 0.5);
    EXPECT_TRUE(TerminalColorProfile::light().backgroundColor.isTranslucent());
    // The light background lets things show through, so code that needs a solid colour has to ask
    // for this variant.
    EXPECT_EQ(TerminalColorProfile::light().opaqueBackgroundColor().alphaF(), 1.0f);

    TerminalColorProfile alpha = TerminalColorProfile::dark();
    // A change in the alpha of one entry is enough to make two profiles differ.
    alpha.ansiColors[0].alpha = 0.5;
    EXPECT_NE(alpha, TerminalColorProfile::dark());
    TerminalColorProfile shorter = TerminalColorProfile::dark();
    // Lists of different length must compare as unequal, even though the entries they share are
    // the same.
    shorter.ansiColors.pop_back();
    EXPECT_NE(shorter, TerminalColorProfile::dark());
    // The form is that of the COLORFGBG variable, foreground index before background index, by
    // which programs can tell a dark terminal from a light one.
    EXPECT_EQ(TerminalColorProfile::dark().colorFGBG, "15;0");
}

TEST(TerminalFontSettings, SizesAreClampedAndAdjustedFromTheReadValue)
{
    struct Case {
        QJsonValue stored;
        double size;
    };
    // Positive sizes are clamped to 8 to 28, so 40 gives 28 and 4 gives 8. Zero and negative
    // numbers are not sizes at all and give the default 12, not the minimum, and so does a number
    // stored as text. Fractions such as 13.5 are kept.
    const std::vector<Case> cases { { 40, 28 }, { 4, 8 }, { 0, 12 }, { -3, 12 }, { QJsonValue(), 12 }, { "14", 12 }, { 13.5, 13.5 } };
    for (const Case& c : cases) {
        TemporarySettings settings;
        if (!c.stored.isUndefined()) {
            ASSERT_TRUE(settings.store.setValue(TerminalFontSettings::fontSizeKey, c.stored));
        }
        EXPECT_EQ(TerminalFontSettings::fontSize(settings.store), c.size) << c.stored.toVariant().toString().toStdString();
    }
    // The step is added to the size as read, not as stored: a stored 0 reads as 12, so one step up
    // writes 13 and not 1. The sum is clamped before it is written, so 28 plus 1 stays 28.
    const std::vector<std::tuple<double, double, double>> adjustments { { 28, 1, 28 }, { 8, -1, 8 }, { 0, 1, 13 }, { 12, 2, 14 } };
    for (const auto& [stored, delta, result] : adjustments) {
        TemporarySettings settings;
        ASSERT_TRUE(settings.store.setDouble(TerminalFontSettings::fontSizeKey, stored));
        TerminalFontSettings::adjustFontSize(settings.store, delta);
        EXPECT_EQ(settings.store.value(TerminalFontSettings::fontSizeKey), QJsonValue(result));
    }
    TemporarySettings settings;
    TerminalFontSettings::adjustFontSize(settings.store, 3);
    TerminalFontSettings::resetFontSize(settings.store);
    EXPECT_EQ(TerminalFontSettings::fontSize(settings.store), 12);
}

TEST(TerminalFontSettings, OnlyAnInstalledFamilyIsUsedElseJetBrainsMonoElseTheSystemFixedFont)
{
    TemporarySettings settings;
    // The expected family depends on the machine running the test, as the preferred font may not
    // be installed there.
    const QString fallback = TerminalFontSettings::isInstalledFamily(TerminalFontSettings::fallbackFontName)
        ? QString(TerminalFontSettings::fallbackFontName)
        : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    // The lower-case spelling must not come through as typed: the font reports the fallback family
    // under its proper name.
    for (const QString& stored : { QString(), QStringLiteral("No Such Family 42"), QStringLiteral("jetbrains mono") }) {
        TerminalFontSettings::setFontName(settings.store, stored.isEmpty() ? std::nullopt : std::optional(stored));
        const QFont font = TerminalFontSettings::resolvedFont(settings.store);
        EXPECT_EQ(font.family(), fallback) << stored.toStdString();
        // The size is set in pixels, not points, and with none stored it is the default 12.
        EXPECT_EQ(font.pixelSize(), 12);
    }
    TerminalFontSettings::setFontName(settings.store, std::nullopt);
    // Clearing the name writes empty text and does not remove the key, so the reader has to treat
    // empty text as no choice.
    EXPECT_EQ(settings.store.value(TerminalFontSettings::fontNameKey), QJsonValue(""));
    EXPECT_EQ(TerminalFontSettings::fontName(settings.store), std::nullopt) << "empty text reads as none";
    const QStringList families = TerminalFontSettings::availableMonospacedFamilies();
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    // A machine without fixed-width fonts gives an empty list, and last() on that would be
    // invalid.
    if (!families.isEmpty()) {
        TerminalFontSettings::setFontName(settings.store, families.last());
        EXPECT_EQ(TerminalFontSettings::resolvedFont(settings.store).family(), families.last());
    }

    TerminalFontSettings::registerDefaults(settings.store);
    // No size was stored in this test, so the value comes from registerDefaults. The key is
    // spelled out here because a changed key would no longer find sizes that users have already
    // saved.
    EXPECT_EQ(settings.store.value("tolva.terminal.fontSize"), QJsonValue(12.0));
}

TEST(TerminalScrollSettings, SensitivityIsClampedAndScalesBothMultipliers)
{
    struct Case {
        QJsonValue stored;
        double sensitivity;
    };
    // Numbers are clamped to 0.5 to 2.0, while text such as "fast" gives the neutral 1.0.
    const std::vector<Case> cases { { 5, 2.0 }, { 0.1, 0.5 }, { "fast", 1.0 }, { QJsonValue(), 1.0 }, { 1.25, 1.25 } };
    for (const Case& c : cases) {
        TemporarySettings settings;
        if (!c.stored.isUndefined()) {
            ASSERT_TRUE(settings.store.setValue(TerminalScrollSettings::sensitivityKey, c.stored));
        }
        EXPECT_DOUBLE_EQ(TerminalScrollSettings::sensitivity(settings.store), c.sensitivity);
        // Both multipliers follow the clamped value, not the stored one: 5 counts as 2.0 and gives
        // 6 for the mouse and 1.4 for the trackpad.
        EXPECT_DOUBLE_EQ(TerminalScrollSettings::mouseScrollMultiplier(settings.store), c.sensitivity * 3);
        EXPECT_DOUBLE_EQ(TerminalScrollSettings::trackpadScrollMultiplier(settings.store), c.sensitivity * 0.7);
    }
}

TEST(TerminalStartValues, ScrollbackIsClampedAndTheVersionHasADefault)
{
    // Whole numbers are clamped to 500 to 50000, so 100 becomes 500. A number held as text or one
    // with a fraction is not rounded or parsed but gives the default 10000.
    const std::vector<std::pair<QJsonValue, int>> cases { { 100, 500 }, { 1000000, 50000 }, { 60000, 50000 }, { 2500, 2500 },
        { "2500", 10000 }, { 2500.5, 10000 }, { QJsonValue(), 10000 } };
    for (const auto& [stored, lines] : cases) {
        TemporarySettings settings;
        if (!stored.isUndefined()) {
            ASSERT_TRUE(settings.store.setValue(Settings::SettingsKeys::terminalScrollbackLines.key(), stored));
        }
        EXPECT_EQ(scrollbackLines(settings.store), lines);
    }
    // The version is global to the process, so it is put back at the end for the tests that run
    // after this one.
    const QString previous = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion({});
    EXPECT_EQ(applicationShortVersion(), "0");
    QCoreApplication::setApplicationVersion("1.4.2");
    EXPECT_EQ(applicationShortVersion(), "1.4.2");
    QCoreApplication::setApplicationVersion(previous);
}

TEST(ForegroundProgramNames, ClaudeIsFoldedAndScriptsNameTheirInterpreterRuns)
{
    // A path is folded to claude when its last part is claude or it runs through a claude-code
    // folder. Case counts, so /opt/Claude/bin/node stays node, and claude.js is not folded either.
    // A trailing slash is ignored, which makes /usr/bin/ give bin.
    const std::vector<std::pair<QString, std::optional<QString>>> paths {
        { "/usr/local/bin/claude", "claude" },
        { "/home/u/.local/share/claude-code/versions/1.2/cli", "claude" },
        { "/bin/zsh", "zsh" },
        { "/opt/Claude/bin/node", "node" },
        { "/usr/bin/claude.js", "claude.js" },
        { "/usr/bin/", "bin" },
        { "", std::nullopt },
    };
    for (const auto& [path, name] : paths)
        EXPECT_EQ(programName(path), name) << path.toStdString();

    // An argument area as the kernel gives it: every argument ends with a NUL.
    const auto area = [](std::initializer_list<const char*> arguments) {
        QByteArray bytes;
        // Building a QByteArray from a C string leaves out its terminator, so the NUL has to be
        // added by hand.
        for (const char* argument : arguments)
            bytes += QByteArray(argument) + '\0';
        return bytes;
    };
    // For an interpreter the argument right after it gives the name, even when that is an option:
    // Python3 -m aider gives -m. The interpreter is recognised in any case, and alone it keeps its
    // own name. For vim, which is none, the file argument is ignored.
    const std::vector<std::pair<QByteArray, std::optional<QString>>> commandLines {
        { area({ "node", "/usr/lib/node_modules/codex/bin/codex.js", "--yes" }), "codex.js" },
        { area({ "/usr/bin/Python3", "-m", "aider" }), "-m" },
        { area({ "python3" }), "python3" },
        { area({ "/usr/bin/vim", "file.txt" }), "vim" },
        { QByteArray(), std::nullopt },
    };
    for (const auto& [line, name] : commandLines)
        EXPECT_EQ(commandName(line), name) << line.toStdString();

    EXPECT_EQ(commandName(getpid()).has_value(), true);
    // 0x3fffffff is over a thousand million, far above the highest process ID Linux hands out, so
    // no running process can have it.
    EXPECT_EQ(commandName(pid_t(0x3fffffff)), std::nullopt) << "a process that is gone has no name";
    EXPECT_EQ(executablePath(getpid()), QCoreApplication::applicationFilePath());
}

TEST(ForegroundProgramNames, AnAgentIsKnownByItsPackageAndItsScriptAsWellAsItsExecutable)
{
    // Options and words such as run before the script are passed over until a known package or
    // script name turns up. Package names must match as a whole, with only a platform ending
    // allowed: codex-linux-x64 counts as codex, codexfake does not. For a program that is no
    // interpreter the arguments do not matter, so vim editing an agent's cli.js is still vim.
    const struct {
        QString executable;
        QStringList arguments;
        std::optional<QString> name;
    } cases[] = {
        // Interpreters running an agent package's entry point, or a script named after the agent.
        { "/usr/bin/node", { "node", "/usr/lib/node_modules/@anthropic-ai/claude-code/cli.js" }, "claude" },
        { "/usr/bin/node", { "node", "--no-warnings", "/home/u/.npm-global/lib/node_modules/@openai/codex/bin/codex.js" }, "codex" },
        { "/home/u/.bun/bin/bun", { "bun", "run", "/p/node_modules/@github/copilot/index.js" }, "copilot" },
        { "/usr/bin/node", { "node", "/usr/local/bin/codex" }, "codex" },
        { "/usr/bin/python3", { "python3", "/home/u/.local/bin/aider", "--model", "x" }, "aider" },
        // Gemini CLI as npm links it, and the bundle it starts again with more memory.
        { "/usr/bin/node", { "node", "/home/u/.npm/bin/gemini" }, "gemini" },
        { "/usr/bin/node", { "node", "--max-old-space-size=8192", "/p/node_modules/@google/gemini-cli/bundle/gemini.js" }, "gemini" },
        // Native binaries an agent installs, inside its package or a platform package of it.
        { "/p/node_modules/@openai/codex-linux-x64/vendor/x86_64-unknown-linux-musl/codex/codex-bin", {}, "codex" },
        { "/p/node_modules/opencode-linux-x64/bin/opencode", {}, "opencode" },
        { "/home/u/.local/share/claude/versions/2.1.3", {}, "claude" },
        // Anything else keeps its executable's name.
        { "/usr/bin/node", { "node", "/srv/app/server.js" }, "node" },
        { "/usr/bin/node", { "node", "/p/node_modules/@openai/codexfake/cli.js" }, "node" },
        { "/usr/bin/node", { "node" }, "node" },
        { "/usr/bin/node", {}, "node" },
        { "/usr/bin/vim", { "vim", "/p/node_modules/@anthropic-ai/claude-code/cli.js" }, "vim" },
        { "", {}, std::nullopt },
    };
    for (const auto& each : cases) {
        bool asked = false;
        // The arguments are handed over as a function, so the command line is only fetched when
        // the executable alone does not settle the name; the flag records whether that happened.
        const auto name = foregroundProgramName(each.executable, [&] {
            asked = true;
            return each.arguments;
        });
        EXPECT_EQ(name, each.name) << each.executable.toStdString() << " " << each.arguments.join(' ').toStdString();
        const bool interpreter = each.executable.endsWith("/node") || each.executable.endsWith("/bun") || each.executable.endsWith("/python3");
        // This holds in both directions: an interpreter must cause the read, and other
        // executables, the empty path included, must not.
        EXPECT_EQ(asked, interpreter) << "the command line is read for interpreters only: " << each.executable.toStdString();
    }
    // value(0) gives empty text if the list is empty, so a failed read shows up as a mismatch and
    // not as a crash.
    EXPECT_EQ(commandLine(getpid()).value(0), QCoreApplication::arguments().value(0));

    // What a question names: the name the program was started under, an agent's own name.
    const struct {
        QString executable;
        QStringList arguments;
        std::optional<QString> shown;
    } shownCases[] = {
        { "/usr/bin/vim.basic", { "vim", "notes.txt" }, "vim" },
        { "/usr/bin/top", { "top" }, "top" },
        { "/usr/bin/node", { "node", "/usr/lib/node_modules/@anthropic-ai/claude-code/cli.js" }, "claude" },
        { "/p/node_modules/@openai/codex-linux-x64/vendor/x86_64-unknown-linux-musl/codex/codex-bin", { "codex-bin" }, "codex" },
        // The arguments gone with the process: the executable's name.
        { "/usr/bin/vim.basic", {}, "vim.basic" },
    };
    // An agent's name wins over the first argument, so codex-bin shows as codex. Otherwise the
    // first argument is shown, which turns vim.basic into the vim the user typed, and without
    // arguments the executable's file name is left.
    for (const auto& each : shownCases)
        EXPECT_EQ(shownProgramName(each.executable, [&] { return each.arguments; }), each.shown) << each.executable.toStdString();
}

} // namespace
} // namespace Terminal
