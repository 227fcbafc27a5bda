// The settings window's panes over a settings store of their own: what a fresh installation
// shows, that every control writes its key at once, and that every control follows its key when
// it changes elsewhere.
#include "EditorUI/Themes/EditorFontSettings.h"
#include "EditorUI/Themes/EditorThemeSettingsPicker.h"
#include "EditorUI/Themes/InstalledVSCodeThemeStore.h"
#include "Kavrello/Preferences/KavrelloEditorSettingsPane.h"
#include "Kavrello/Preferences/KavrelloGeneralSettingsPane.h"
#include "Kavrello/Preferences/KavrelloSettingsView.h"
#include "Kavrello/Preferences/KavrelloTerminalSettingsPane.h"
#include "Marrowick/Core/CellBlockAllocator.h"
#include "Marrowick/Core/Terminal.h"
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <string>

namespace Kavrello {
namespace {

namespace Keys = Settings::SettingsKeys;

const QString themeFixtures = QStringLiteral(TERMINAL_THEME_FIXTURES);

// One settings store in a temporary folder with a view over it. The order of the members matters:
// the stores take their paths from the folder and the editor font refers to the settings, so these
// come first. The view comes last and is therefore destroyed before anything it points to.
struct SettingsWindow {
    QTemporaryDir folder;
    Settings::SettingsStore settings { folder.filePath(QStringLiteral("settings.json")) };
    EditorUI::InstalledVSCodeThemeStore editorThemes { folder.filePath(QStringLiteral("vscode")) };
    EditorUI::EditorFontSettings editorFont { settings };
    // The answer of the file chooser handed to the terminal pane. It is read when an import asks
    // for it, so a test can change it without building a new view; empty counts as a cancelled
    // choice.
    QString nextThemeFile;
    // Handed over while make() runs, so a test that changes it has to build the view again.
    std::optional<QString> autosuggestionsPlugin;
    std::unique_ptr<KavrelloSettingsView> view;

    SettingsWindow() { view = make(); }

    // Each call builds another view over the same settings, which is how a test gets a second open
    // window. The chooser captures this, so a view must not outlive the struct.
    std::unique_ptr<KavrelloSettingsView> make()
    {
        KavrelloSettingsView::Dependencies dependencies { &settings, &editorThemes, &editorFont,
            { nullptr, Terminal::TerminalThemeStore(folder.filePath(QStringLiteral("themes")), settings),
                { QStringLiteral("Mono One"), QStringLiteral("Mono Two") }, [this](QWidget*) { return nextThemeFile; },
                autosuggestionsPlugin } };
        return std::make_unique<KavrelloSettingsView>(std::move(dependencies));
    }
    KavrelloGeneralSettingsPane& general() const { return view->general(); }
    KavrelloEditorSettingsPane& editor() const { return view->editor(); }
    KavrelloTerminalSettingsPane& terminal() const { return view->terminal(); }
    // Without bytes this is the path of a fixture, used where it lies. With bytes they are written
    // to a new file in the temporary folder, which closes as the function returns, so the caller
    // can read it at once.
    QString themeFile(const char* name, const QByteArray& bytes = {}) const
    {
        if (bytes.isEmpty())
            return themeFixtures + u'/' + QString::fromUtf8(name);
        const QString path = folder.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

// Nothing is written to the settings before the view is built, so each value checked here is what
// a control shows for an unset key.
TEST(KavrelloSettingsView, AFreshInstallationShowsEveryDefault)
{
    SettingsWindow window;
    QTabWidget* tabs = window.view->tabs();
    EXPECT_GE(tabs->width(), 620);
    EXPECT_GE(tabs->height(), 420);
    ASSERT_EQ(tabs->count(), 3);
    // Joining the three titles checks their names and their order in one comparison.
    EXPECT_EQ(tabs->tabText(0) + tabs->tabText(1) + tabs->tabText(2), QStringLiteral("GeneralEditorTerminal"));

    EXPECT_FALSE(window.general().compactSidebar()->isChecked());
    EXPECT_TRUE(window.general().translucency()->isChecked());
    EXPECT_FALSE(window.general().shareUsageData()->isChecked()) << "nothing is shared until the user opts in";

    EXPECT_EQ(window.editor().themePicker()->rawSelection(), QStringLiteral("system"));
    // The view is never shown in this test, so isVisible() would be false for its widgets whatever
    // their state. isHidden() tells whether the pane itself hid the row.
    EXPECT_FALSE(window.editor().modeRow()->isHidden());
    EXPECT_EQ(window.editor().modeDescription()->text(), QStringLiteral("Use Tokyo Night in dark mode and GitHub Light in light mode."));
    EXPECT_EQ(window.editor().fontSize()->value(), 11);
    EXPECT_EQ(window.editor().fontSizeText()->text(), QStringLiteral("11 pt"));
    EXPECT_FALSE(window.editor().autosave()->isChecked());
    EXPECT_EQ(window.editor().lineLayout()->currentText(), QStringLiteral("Scroll X"));
    EXPECT_EQ(window.editor().lineLayoutHelp()->text(), QStringLiteral("Horizontal text scrolling with a fixed gutter"));

    KavrelloTerminalSettingsPane& terminal = window.terminal();
    EXPECT_EQ(terminal.colorTheme()->currentText(), QStringLiteral("Default (adapts to light/dark)"));
    EXPECT_TRUE(terminal.removeButton()->isHidden());
    EXPECT_TRUE(terminal.fontName()->currentText().startsWith(u"System ("));
    // A separator is an item of a QComboBox and counts: 1 unset choice + 1 separator + the 2
    // families given in make() = 4.
    EXPECT_EQ(terminal.fontName()->count(), 4) << "the unset choice, a separator and the two families";
    EXPECT_EQ(terminal.fontSizeText()->text(), QStringLiteral("12 pt"));
    EXPECT_EQ(terminal.caretShape()->currentText(), QStringLiteral("Block"));
    EXPECT_EQ(terminal.notifyAfter()->currentText(), QStringLiteral("10 seconds"));
    EXPECT_EQ(terminal.scrollSensitivityText()->text(), QStringLiteral("100%"));
    EXPECT_EQ(terminal.historyBuffer()->currentText(), QStringLiteral("10,000 lines"));
    const std::pair<const Settings::BoolKey*, bool> toggles[] { { &Keys::terminalCaretBlink, false }, { &Keys::terminalCopyOnSelect, false },
        { &Keys::terminalConfirmMultilinePaste, true }, { &Keys::terminalCommandBlocks, true },
        { &Keys::terminalCommandFinishedAlerts, true }, { &Keys::terminalAutosuggestions, true }, { &Keys::terminalLoginShell, false } };
    for (const auto& [key, on] : toggles) {
        QCheckBox* box = terminal.toggle(key->key());
        // Stops the test when no check box is registered under the key, as the next line would
        // dereference null.
        ASSERT_NE(box, nullptr) << key->name;
        EXPECT_EQ(box->isChecked(), on) << key->name;
    }
}

// History suggestions come from the system's zsh-autosuggestions: the help names the copy the
// shells load, or the package to install when there is none.
TEST(KavrelloSettingsView, TheHistorySuggestionsHelpSaysWhereThePlugInComesFrom)
{
    SettingsWindow window;
    window.autosuggestionsPlugin = QStringLiteral("/usr/share/zsh-autosuggestions/zsh-autosuggestions.zsh");
    // The new view is complete before the assignment destroys the old one, so pointers taken from
    // the earlier view are invalid after this line.
    window.view = window.make();
    const QString installed = window.terminal().historySuggestionsHelp()->text();
    EXPECT_TRUE(installed.contains(u"(/usr/share/zsh-autosuggestions/zsh-autosuggestions.zsh)")) << installed.toStdString();
    EXPECT_FALSE(installed.contains(u"comes with Tolva"));

    // An empty optional means that no copy of the plug-in was found.
    window.autosuggestionsPlugin.reset();
    window.view = window.make();
    const QString missing = window.terminal().historySuggestionsHelp()->text();
    EXPECT_TRUE(missing.contains(u"not installed")) << missing.toStdString();
    EXPECT_TRUE(missing.contains(u"sudo apt install zsh-autosuggestions")) << missing.toStdString();
}

// The history help's figures are what the screen model spends: 10,000 full lines of plain text,
// and of output with a colour change every few characters, fed into a terminal of the width the
// help names, hold what it says, give or take a third.
TEST(KavrelloSettingsView, TheHistoryHelpStatesWhatTenThousandLinesCost)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' heap keeps other figures";
#endif
    SettingsWindow window;
    const QString help = window.terminal().historyBufferHelp()->text();
    // Captures the columns, the megabytes of plain text and those of coloured output, in that
    // order. The help text and this pattern have to change together, or the match below fails.
    static const QRegularExpression figures(
        QStringLiteral("full line of (\\d+) columns .* 10,000 lines take about (\\d+) MB of plain text or (\\d+) MB of coloured output"));
    const QRegularExpressionMatch stated = figures.match(help);
    ASSERT_TRUE(stated.hasMatch()) << help.toStdString();
    const std::int64_t columns = stated.captured(1).toLongLong();

    // Ignores what the terminal sends back, so no reply is collected and added to the measured
    // memory.
    struct Quiet final : Marrowick::TerminalDelegate {
        void send(Marrowick::Terminal&, std::span<const std::uint8_t>) override { }
        void hostCurrentDirectoryUpdate(Marrowick::Terminal&) override { }
        void createImageFromBitmap(Marrowick::Terminal&, std::vector<std::uint8_t>&, std::int64_t, std::int64_t) override { }
    };
    // Feeds a full history into a new terminal and returns the growth of memory in use, in MB of
    // 1024 × 1024 bytes. The text is built before the first reading, so its own size is not
    // counted.
    const auto megabytes = [columns](bool coloured) {
        std::string lines;
        // 10,000 lines of history plus the 50 rows of the screen, so that the history is full at
        // the end.
        for (int line = 0; line < 10'050; ++line) {
            // Stops 7 cells short of the width, so a line does not wrap and take up a second row.
            for (std::int64_t column = 0; column < columns - 7; ++column) {
                if (coloured && column % 8 == 0)
                    lines += "\x1b[3" + std::to_string(1 + (column / 8 + line) % 7) + "m";
                lines += char('a' + (column * 7 + line) % 26);
            }
            lines += "\x1b[0m\r\n";
        }
        Quiet quiet;
        Marrowick::TerminalOptions options;
        options.cols = columns;
        options.rows = 50;
        options.scrollback = 10'000;
        malloc_trim(0);
        // The cell blocks are read from their allocator's own counter and added to what malloc
        // reports as in use. Both readings must use the same sum, or the difference means nothing.
        const auto before = mallinfo2().uordblks + Marrowick::CellBlockAllocator::usage().blockBytes;
        auto terminal = std::make_unique<Marrowick::Terminal>(&quiet, options);
        terminal->feed(std::string_view(lines));
        // Read while the terminal is still alive, since its destruction would give the memory
        // back.
        const auto after = mallinfo2().uordblks + Marrowick::CellBlockAllocator::usage().blockBytes;
        return double(after - before) / (1024.0 * 1024.0);
    };
    const double plain = stated.captured(2).toDouble();
    const double coloured = stated.captured(3).toDouble();
    // A third either way: a stated 30 MB would accept 20 to 40 MB.
    EXPECT_NEAR(megabytes(false), plain, plain / 3) << "plain text";
    EXPECT_NEAR(megabytes(true), coloured, coloured / 3) << "coloured output";
}

// The window is as tall as its tallest pane: every control shows without scrolling, and the
// size values read alike on every tab.
TEST(KavrelloSettingsView, EveryPaneShowsAllItsControlsWithoutScrolling)
{
    SettingsWindow window;
    // Layout and scroll bar ranges are worked out for a shown window, so it has to be shown before
    // they are read.
    window.view->show();
    // On a screen of 1920 × 1200.
    window.view->fitTo(QSize(1920, 1200));
    QTabWidget* tabs = window.view->tabs();
    EXPECT_GE(tabs->width(), 620);
    for (int index = 0; index < tabs->count(); ++index) {
        tabs->setCurrentIndex(index);
        // Switching the tab leaves layout events pending; until they are handled the scroll bar
        // may still hold the range from before.
        QApplication::processEvents();
        const auto* scroll = tabs->widget(index)->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        // A maximum of 0 means that the content fits the viewport and there is nothing to scroll.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << tabs->tabText(index).toStdString() << " scrolls";
    }
    EXPECT_EQ(window.editor().fontSizeText()->palette().color(QPalette::WindowText),
        window.terminal().fontSizeText()->palette().color(QPalette::WindowText));
    EXPECT_EQ(window.editor().fontSizeText()->font(), window.terminal().fontSizeText()->font());

    // A small screen keeps the window on it and lets the panes scroll.
    window.view->fitTo(QSize(1024, 600));
    // At least 120 pixels of the screen's height stay free, and the tabs keep their minimum. On
    // this screen the height therefore lies between 420 and 480.
    EXPECT_LE(tabs->height(), 600 - 120);
    EXPECT_GE(tabs->height(), 420);
}

// Runs in three parts: toggles clicked in one window, keys written straight to the store, then
// choices made in the panes. The checks follow without running the event loop, so the panes have
// to take up a changed key before the write returns.
TEST(KavrelloSettingsView, ControlsWriteTheirKeysAndEveryOpenPaneFollowsAKeyChangedElsewhere)
{
    SettingsWindow window;
    // A second view over the same store, never touched directly; what it shows can only have come
    // through the settings.
    const std::unique_ptr<KavrelloSettingsView> second = window.make();
    Settings::SettingsStore& settings = window.settings;

    window.general().compactSidebar()->click();
    EXPECT_TRUE(settings.read(Keys::sidebarAlwaysCompact));
    EXPECT_TRUE(second->general().compactSidebar()->isChecked()) << "the other window's toggle follows";

    // The check box is the opposite of its key: sharing switched on stores an opt-out of false,
    // switched off an opt-out of true. The second click writes true rather than removing the key,
    // so the user's choice is told apart from an unset one.
    window.general().shareUsageData()->click();
    EXPECT_EQ(settings.value(Keys::telemetryOptOut.key()), QJsonValue(false));
    window.general().shareUsageData()->click();
    EXPECT_EQ(settings.value(Keys::telemetryOptOut.key()), QJsonValue(true));

    // Each row: a key written outside the panes, and what the first window then shows.
    (void)settings.setString(Keys::terminalCaretShape.key(), QStringLiteral("bar"));
    EXPECT_EQ(window.terminal().caretShape()->currentText(), QStringLiteral("Bar"));
    (void)settings.setInt(Keys::terminalNotifyThresholdSeconds.key(), 60);
    EXPECT_EQ(window.terminal().notifyAfter()->currentText(), QStringLiteral("1 minute"));
    (void)settings.setInt(Keys::terminalScrollbackLines.key(), 50000);
    EXPECT_EQ(window.terminal().historyBuffer()->currentText(), QStringLiteral("50,000 lines (max)"));
    (void)settings.setString(Keys::terminalFontName.key(), QStringLiteral("Mono Two"));
    EXPECT_EQ(window.terminal().fontName()->currentText(), QStringLiteral("Mono Two"));
    (void)settings.setString(Keys::editorLineLayoutMode.key(), QStringLiteral("wrapped"));
    // "wrapped" matches no entry, so the box goes to index -1 instead of showing a layout that is
    // not the stored one, and the help has nothing to describe.
    EXPECT_EQ(window.editor().lineLayout()->currentIndex(), -1) << "an unknown layout selects nothing";
    EXPECT_TRUE(window.editor().lineLayoutHelp()->isHidden());
    (void)settings.setString(Keys::editorTheme.key(), QStringLiteral("vscode:night"));
    EXPECT_TRUE(window.editor().modeRow()->isHidden()) << "only the built-in modes have a swatch row";
    (void)settings.setString(Keys::editorTheme.key(), QStringLiteral("solarizedLight"));
    // Back to a built-in mode: the row hidden by the vscode: theme has to return, with the
    // description of the new mode.
    EXPECT_FALSE(window.editor().modeRow()->isHidden());
    EXPECT_EQ(window.editor().modeDescription()->text(), QStringLiteral("Use a calm warm light scheme for lower eye strain."));

    // Choices made in the panes.
    window.terminal().caretShape()->setCurrentIndex(1);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the test emits it itself. Index 1 is Underline.
    Q_EMIT window.terminal().caretShape()->activated(1);
    EXPECT_EQ(settings.read(Keys::terminalCaretShape), QStringLiteral("underline"));
    EXPECT_EQ(second->terminal().caretShape()->currentText(), QStringLiteral("Underline"));
    // The slider counts in tenths because it holds whole numbers: 13 is stored as 1.3 and shown as
    // 130%.
    for (const auto& [tenths, text] : { std::pair { 5, "50%" }, std::pair { 20, "200%" }, std::pair { 13, "130%" } }) {
        window.terminal().scrollSensitivity()->setValue(tenths);
        EXPECT_DOUBLE_EQ(settings.read(Keys::terminalScrollSensitivity), tenths / 10.0);
        EXPECT_EQ(second->terminal().scrollSensitivityText()->text(), QString::fromLatin1(text));
    }
    window.terminal().fontSize()->setValue(20);
    EXPECT_DOUBLE_EQ(settings.read(Keys::terminalFontSize), 20);
    EXPECT_EQ(second->terminal().fontSizeText()->text(), QStringLiteral("20 pt"));
    // The sample's font is set in pixels, with the same number that the label shows.
    EXPECT_EQ(second->terminal().sample()->font().pixelSize(), 20);
}

// The range is 8 to 24. A step beyond either end leaves the value where it is, and the shared
// editor font follows the stored size at both ends.
TEST(KavrelloSettingsView, TheEditorSizeSteppsWithinItsRangeAndReachesTheEditorFont)
{
    SettingsWindow window;
    QSpinBox* size = window.editor().fontSize();
    (void)window.settings.setDouble(Keys::editorFontSize.key(), 11.5);
    // The store may hold a fraction that the whole-number control cannot show: 11.5 reads as 11,
    // not 12.
    EXPECT_EQ(window.editor().fontSizeText()->text(), QStringLiteral("11 pt"));
    size->setValue(24);
    size->stepUp();
    EXPECT_EQ(size->value(), 24);
    EXPECT_DOUBLE_EQ(window.editorFont.size(), 24) << "the shared editor font takes the stored size";
    size->setValue(8);
    size->stepDown();
    EXPECT_DOUBLE_EQ(window.settings.read(Keys::editorFontSize), 8);
    EXPECT_DOUBLE_EQ(window.editorFont.size(), 8);
}

// One pane goes through a whole run: import, failed import, cancelled import, another import,
// removal. The steps build on each other, as each check relies on the selection and the error left
// by the one before.
TEST(KavrelloSettingsView, ThemesAreImportedSelectedAndRemovedWithTheirErrorsShown)
{
    SettingsWindow window;
    KavrelloTerminalSettingsPane& pane = window.terminal();
    Settings::SettingsStore& settings = window.settings;

    window.nextThemeFile = window.themeFile("Night Owl.itermcolors");
    pane.importTheme();
    // The import also selects the theme, under the file's name without its extension.
    EXPECT_EQ(settings.read(Keys::terminalColorTheme), QStringLiteral("Night Owl"));
    EXPECT_EQ(pane.colorTheme()->currentText(), QStringLiteral("Night Owl"));
    EXPECT_EQ(pane.colorTheme()->count(), 3) << "the default, a separator and the theme";
    EXPECT_FALSE(pane.removeButton()->isHidden());

    // Failures keep the selection and show the store's message in red; a cancelled panel keeps it.
    window.nextThemeFile = window.themeFile("Broken.itermcolors");
    pane.importTheme();
    EXPECT_FALSE(pane.importError()->isHidden());
    EXPECT_FALSE(pane.importError()->text().isEmpty());
    EXPECT_EQ(settings.read(Keys::terminalColorTheme), QStringLiteral("Night Owl"));
    // An empty path is a cancelled choice: the import ends without touching the selection or the
    // error shown.
    window.nextThemeFile.clear();
    pane.importTheme();
    EXPECT_FALSE(pane.importError()->isHidden()) << "cancelling keeps the error";
    window.nextThemeFile = window.themeFile("Paper.itermcolors");
    pane.importTheme();
    EXPECT_TRUE(pane.importError()->isHidden()) << "the next success clears it";
    EXPECT_EQ(pane.colorTheme()->currentText(), QStringLiteral("Paper"));

    // Removes the selected theme, here Paper. The selection goes back to the default and not to
    // Night Owl, which stays in the list, and with the default selected there is nothing to
    // remove, so the button hides.
    pane.removeButton()->click();
    EXPECT_EQ(settings.read(Keys::terminalColorTheme), QString());
    EXPECT_EQ(pane.colorTheme()->currentText(), QStringLiteral("Default (adapts to light/dark)"));
    EXPECT_EQ(pane.colorTheme()->findText(QStringLiteral("Paper")), -1);
    EXPECT_NE(pane.colorTheme()->findText(QStringLiteral("Night Owl")), -1);
    EXPECT_TRUE(pane.removeButton()->isHidden());
}

// The selection is plain text in the settings and may name something the list does not hold.
// Removing must then clear the selection and leave files alone.
TEST(KavrelloSettingsView, RemoveDeletesOnlyAListedTheme)
{
    SettingsWindow window;
    // Lies beside the themes folder, so that "../keep" taken from there leads to this file's name.
    const QString outside = window.themeFile("keep.json", "{}");
    // A selection written outside the pane (a hand-edited file) that names a file elsewhere.
    (void)window.settings.setString(Keys::terminalColorTheme.key(), QStringLiteral("../keep"));
    // The button shows for a selection that is not in the list as well, which gives the user a way
    // back to the default.
    ASSERT_FALSE(window.terminal().removeButton()->isHidden());
    window.terminal().removeButton()->click();
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(window.settings.read(Keys::terminalColorTheme), QString()) << "the selection returns to the default";
}

} // namespace
} // namespace Kavrello
