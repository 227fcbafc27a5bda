/*
 * Builds the Terminal tab and manages the imported colour themes. Most controls are bound through
 * the form helpers, so the store carries each change between control and key. The theme list is
 * kept by hand, because importing and removing change its entries: importedThemes_ caches the
 * stored names, rebuildThemes() redraws the box from that cache and the selected key, and both
 * actions reload the cache before redrawing. Font size and scroll sensitivity are also wired by
 * hand, since one stored value drives several widgets there.
 */
#include "Kavrello/Preferences/KavrelloTerminalSettingsPane.h"

#include "Kavrello/Preferences/KavrelloSettingsForm.h"
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"
#include "Terminal/TerminalFontSettings.h"
#include "Terminal/TerminalShellIntegration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace Kavrello {

namespace Form = KavrelloSettingsForm;
namespace Keys = Settings::SettingsKeys;

namespace {

// Returns an empty path when the user cancels, which importTheme() takes as no choice.
QString chooseWithDialog(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Import iTerm color theme"), {},
        QStringLiteral("Color presets (*.itermcolors *.plist *.xml);;All files (*)"));
}

} // namespace

// settings_ is bound through dependencies_ and not through the parameter, which has been moved
// from by then; dependencies_ must therefore stay declared before settings_. The store pointer
// must not be null.
KavrelloTerminalSettingsPane::KavrelloTerminalSettingsPane(Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , dependencies_(std::move(dependencies))
    , settings_(*dependencies_.settings)
{
    setObjectName(QStringLiteral("kavrello.settings.terminal"));
    // A caller may supply its own chooser, for instance to avoid opening a dialog; only an empty
    // one is replaced.
    if (!dependencies_.chooseThemeFile)
        dependencies_.chooseThemeFile = chooseWithDialog;
    // The lambdas below capture this local reference by reference. What they hold on to is the
    // store itself, so they stay valid after the constructor returns, for as long as the store
    // lives.
    Settings::SettingsStore& store = settings_;
    QVBoxLayout* pane = Form::makePane(this);

    // Appearance.
    QVBoxLayout* appearance = Form::addSection(pane, QStringLiteral("Appearance"));
    auto* themeRow = new QHBoxLayout;
    auto* themeLabel = new QLabel(QStringLiteral("Color theme"));
    // Not made with addPicker, whose options are fixed once it is built; this list changes with
    // every import and removal.
    colorTheme_ = new QComboBox;
    colorTheme_->setObjectName(Keys::terminalColorTheme.key());
    themeLabel->setBuddy(colorTheme_);
    themeRow->addWidget(themeLabel);
    themeRow->addStretch();
    themeRow->addWidget(colorTheme_);
    appearance->addLayout(themeRow);
    auto* importRow = new QHBoxLayout;
    import_ = new QPushButton(QStringLiteral("Import iTerm theme\u2026"));
    remove_ = new QPushButton(QStringLiteral("Remove"));
    importRow->addWidget(import_);
    importRow->addWidget(remove_);
    importRow->addStretch();
    appearance->addLayout(importRow);
    importError_ = new QLabel;
    importError_->setWordWrap(true);
    QPalette red = importError_->palette();
    red.setColor(QPalette::WindowText, QColor(220, 53, 69));
    importError_->setPalette(red);
    // Takes no room until an import fails; importTheme() shows it and hides it again after a
    // success.
    importError_->hide();
    appearance->addWidget(importError_);
    Form::addHelp(appearance,
        QStringLiteral("Any .itermcolors colour scheme can be imported (public collections offer hundreds of them). Imported "
                       "themes use their own background and do not adapt to light or dark appearance."));
    // The item's data, not its label, is stored: the theme's name, or an empty text for the
    // default entry. Only a user's choice raises activated, so rebuilding the list writes nothing.
    connect(colorTheme_, &QComboBox::activated, this, [this](int index) {
        (void)settings_.setString(Keys::terminalColorTheme.key(), colorTheme_->itemData(index).toString());
    });
    connect(import_, &QPushButton::clicked, this, &KavrelloTerminalSettingsPane::importTheme);
    connect(remove_, &QPushButton::clicked, this, &KavrelloTerminalSettingsPane::removeTheme);
    // Loaded before the first rebuild, which lists the themes from this cache and does not ask the
    // theme store itself.
    importedThemes_ = dependencies_.themes.storedThemeNames();
    rebuildThemes();
    store.observe(Keys::terminalColorTheme.key(), this, [this] { rebuildThemes(); });

    // The first entry stores an empty family name, meaning that no family is set, and shows which
    // font that resolves to. The second has a null text, which addPicker turns into a separator.
    QList<Form::Option> fonts { { QStringLiteral("System (%1)").arg(Terminal::TerminalFontSettings::unsetFamilyName()), QString() },
        { QString(), QJsonValue() } };
    for (const QString& family : std::as_const(dependencies_.monospaceFamilies))
        fonts.append({ family, family });
    // A stored family that is not among the offered ones shows no selection and is left as it is.
    fontName_ = Form::addPicker(appearance, QStringLiteral("Font"), fonts, store, Keys::terminalFontName.key(),
        [&store] { return QJsonValue(store.read(Keys::terminalFontName)); });
    auto* sizeRow = new QHBoxLayout;
    auto* sizeLabel = new QLabel(QStringLiteral("Size"));
    fontSize_ = new QSpinBox;
    fontSize_->setObjectName(Keys::terminalFontSize.key());
    fontSize_->setRange(int(Keys::terminalFontSize.minimum), int(Keys::terminalFontSize.maximum));
    sizeLabel->setBuddy(fontSize_);
    sizeRow->addWidget(sizeLabel);
    sizeRow->addWidget(fontSize_);
    fontSizeText_ = Form::addValueText(sizeRow);
    sizeRow->addStretch();
    appearance->addLayout(sizeRow);
    sample_ = new QLabel(QStringLiteral("Sample: ls -la ~/Developments  \u2192  0123456789"));
    appearance->addWidget(sample_);
    Form::addHelp(appearance, Form::fontKeysHelp(KavrelloKeyContext::terminal, QStringLiteral("a terminal")));
    // Shared by the size key and the family key, because the sample's font depends on both.
    const auto showFont = [this, &store] {
        const double size = store.read(Keys::terminalFontSize);
        // Showing a fractional size in the whole-number box would otherwise raise valueChanged and
        // store the truncated size.
        const QSignalBlocker quiet(fontSize_);
        fontSize_->setValue(int(size));
        fontSizeText_->setText(Form::pointSizeText(size));
        sample_->setFont(Terminal::TerminalFontSettings::resolvedFont(store));
    };
    // follow() draws the first state, so the family key below needs only an observer; following
    // both would draw it twice.
    Form::follow(store, Keys::terminalFontSize.key(), this, showFont);
    store.observe(Keys::terminalFontName.key(), this, showFont);
    connect(fontSize_, &QSpinBox::valueChanged, this, [&store](int size) { (void)store.setDouble(Keys::terminalFontSize.key(), size); });

    caretShape_ = Form::addPicker(appearance, QStringLiteral("Caret"),
        { { QStringLiteral("Block"), QStringLiteral("block") }, { QStringLiteral("Underline"), QStringLiteral("underline") },
            { QStringLiteral("Bar"), QStringLiteral("bar") } },
        store, Keys::terminalCaretShape.key(), [&store] { return QJsonValue(store.read(Keys::terminalCaretShape)); });
    Form::addToggle(appearance, QStringLiteral("Blink caret"), store, Keys::terminalCaretBlink);
    Form::addHelp(appearance, QStringLiteral("The caret is steady (no blink) by default. Programs may still change it while running."));

    // Behavior.
    QVBoxLayout* behavior = Form::addSection(pane, QStringLiteral("Behavior"));
    Form::addToggle(behavior, QStringLiteral("Copy on select"), store, Keys::terminalCopyOnSelect);
    Form::addHelp(behavior, QStringLiteral("Selecting text in the terminal copies it to the clipboard when the mouse button is released."));
    Form::addToggle(behavior, QStringLiteral("Confirm multi-line paste"), store, Keys::terminalConfirmMultilinePaste);
    Form::addHelp(behavior,
        QStringLiteral("Asks before pasting multiple lines into prompts WITHOUT bracketed paste, where each line runs immediately. "
                       "Modern zsh uses bracketed paste, so normal shells (and Claude Code) are never interrupted."));
    Form::addToggle(behavior, QStringLiteral("Command blocks"), store, Keys::terminalCommandBlocks);
    Form::addHelp(behavior,
        QStringLiteral("Draws a subtle separator between each command and its output; the prompt keys jump between prompts and "
                       "another copies the last command's output. Turn it off for a classic terminal look; prompt navigation "
                       "keeps working."));
    Form::addToggle(behavior, QStringLiteral("Command finished alerts"), store, Keys::terminalCommandFinishedAlerts);
    // The stored threshold is compared with the options as a number, so 30 selects "30 seconds"
    // while a stored 45 selects nothing.
    notifyAfter_ = Form::addPicker(behavior, QStringLiteral("Notify after"),
        { { QStringLiteral("5 seconds"), 5 }, { QStringLiteral("10 seconds"), 10 }, { QStringLiteral("30 seconds"), 30 },
            { QStringLiteral("1 minute"), 60 } },
        store, Keys::terminalNotifyThresholdSeconds.key(),
        [&store] { return QJsonValue(double(store.read(Keys::terminalNotifyThresholdSeconds))); });
    Form::addHelp(behavior,
        QStringLiteral("When a long command finishes in a pane you're not watching: in-app toast while Tolva is frontmost, a system "
                       "notification otherwise. Click either to jump to the pane. Threshold applies to new terminals."));
    Form::addToggle(behavior, QStringLiteral("History suggestions"), store, Keys::terminalAutosuggestions);
    // The plug-in is the system's: the help says which one, or what to install.
    const QString plugin = dependencies_.autosuggestionsPlugin.value_or(QString());
    // An absent plug-in and an empty path both lead to the installation text. A single arg() call
    // fills both of its %1 markers with the package name.
    suggestionsHelp_ = Form::addHelp(behavior,
        plugin.isEmpty()
            ? QStringLiteral("Shows ghost text from the shell history while typing in zsh. Needs the zsh-autosuggestions plug-in, "
                             "which is not installed: install the %1 package (on Debian and Ubuntu: sudo apt install %1). "
                             "Applies to new terminals.")
                  .arg(QLatin1StringView(Terminal::TerminalShellIntegration::autosuggestionsPackage))
            : QStringLiteral("Shows ghost text from the shell history while typing in zsh, served by the zsh-autosuggestions "
                             "plug-in installed on this system (%1). Applies to new terminals.")
                  .arg(plugin));
    Form::addToggle(behavior, QStringLiteral("Login shell"), store, Keys::terminalLoginShell);
    Form::addHelp(behavior,
        QStringLiteral("Starts each shell as a login shell, which reads /etc/profile and your profile first (they may reset PATH). "
                       "Off, shells keep the environment Tolva was started with, as in other terminals. Applies to new terminals."));
    auto* sensitivityRow = new QHBoxLayout;
    sensitivityRow->addWidget(new QLabel(QStringLiteral("Scroll sensitivity")));
    sensitivityRow->addStretch();
    sensitivityText_ = Form::addValueText(sensitivityRow);
    behavior->addLayout(sensitivityRow);
    auto* sliderRow = new QHBoxLayout;
    sensitivity_ = new QSlider(Qt::Horizontal);
    sensitivity_->setObjectName(Keys::terminalScrollSensitivity.key());
    sensitivity_->setAccessibleName(QStringLiteral("Scroll sensitivity"));
    // Tenths: 0.5 to 2.0 in steps of 0.1.
    sensitivity_->setRange(5, 20);
    sliderRow->addWidget(new QLabel(QStringLiteral("Slower")));
    sliderRow->addWidget(sensitivity_, 1);
    sliderRow->addWidget(new QLabel(QStringLiteral("Faster")));
    behavior->addLayout(sliderRow);
    Form::follow(store, Keys::terminalScrollSensitivity.key(), this, [this, &store] {
        const double value = store.read(Keys::terminalScrollSensitivity);
        // The slider knows only tenths, so a stored 1.26 sits at position 13 while the text beside
        // it reads 126%. Without the blocker, moving the slider there would store 1.3 in place of
        // 1.26.
        const QSignalBlocker quiet(sensitivity_);
        sensitivity_->setValue(int(std::lround(value * 10)));
        sensitivityText_->setText(sensitivityText(value));
    });
    // Dividing by 10.0 keeps the fraction: position 15 stores 1.5, where a whole-number division
    // would store 1.
    connect(sensitivity_, &QSlider::valueChanged, this,
        [&store](int tenths) { (void)store.setDouble(Keys::terminalScrollSensitivity.key(), tenths / 10.0); });
    Form::addHelp(behavior,
        QStringLiteral("How fast the mouse wheel and touchpad scroll the terminal \u2014 including how many lines a gesture moves "
                       "inside TUI apps (vim, less, htop). 100% is the default; lower it if scrolling overshoots. Applies live to "
                       "every terminal."));

    // Scrollback.
    QVBoxLayout* scrollback = Form::addSection(pane, QStringLiteral("Scrollback"));
    // As with the threshold, the reading is compared as a number, and a count outside the four
    // choices shows no selection without being changed.
    historyBuffer_ = Form::addPicker(scrollback, QStringLiteral("History buffer"),
        { { QStringLiteral("5,000 lines"), 5000 }, { QStringLiteral("10,000 lines"), 10000 }, { QStringLiteral("25,000 lines"), 25000 },
            { QStringLiteral("50,000 lines (max)"), 50000 } },
        store, Keys::terminalScrollbackLines.key(), [&store] { return QJsonValue(double(store.read(Keys::terminalScrollbackLines))); });
    // The figures are the screen model's, measured by the scrollback benchmark and checked by the
    // settings tests: a full 150-column line of plain text and one with colours.
    historyBufferHelp_ = Form::addHelp(scrollback,
        QStringLiteral("How many lines of output each terminal keeps for scrolling back. Memory grows with actual use and is "
                       "only released when the pane closes, so this is each terminal's memory ceiling \u2014 a full line of "
                       "150 columns takes about 0.4 KB as plain text and 3 KB with colours: 10,000 lines take about 4 MB of "
                       "plain text or 30 MB of coloured output per pane, 50,000 lines about 20 MB or 150 MB."));
    pane->addStretch();
}

// Finds a box by the object name that addToggle sets to its key, which is why the toggles need no
// members of their own. The result is null for a key without a check box, including one bound to
// another kind of control.
QCheckBox* KavrelloTerminalSettingsPane::toggle(const QString& key) const
{
    return findChild<QCheckBox*>(key);
}

void KavrelloTerminalSettingsPane::rebuildThemes()
{
    const QString selected = settings_.read(Keys::terminalColorTheme);
    // Clearing and refilling move the current index several times; listeners should not see those
    // passing states.
    const QSignalBlocker quiet(colorTheme_);
    colorTheme_->clear();
    colorTheme_->addItem(QStringLiteral("Default (adapts to light/dark)"), QString());
    // The separator divides the default entry from imported themes, so it is left out when there
    // are none.
    if (!importedThemes_.isEmpty())
        colorTheme_->insertSeparator(colorTheme_->count());
    for (const QString& name : std::as_const(importedThemes_))
        colorTheme_->addItem(name, name);
    // findData gives -1 for a stored name that is not listed, and the box then shows no selection
    // instead of falling back to the default entry.
    colorTheme_->setCurrentIndex(colorTheme_->findData(selected));
    // Offered for any named selection, even an unlisted one, because removing also returns the key
    // to the default.
    remove_->setVisible(!selected.isEmpty());
}

void KavrelloTerminalSettingsPane::importTheme()
{
    const QString path = dependencies_.chooseThemeFile(this);
    // Cancelling changes nothing: the selection stays, and so does an error still shown from an
    // earlier attempt.
    if (path.isEmpty())
        return;
    // Holds either the name the theme was stored under or an error whose message is shown to the
    // user. A failure returns before the list or the selected key is touched.
    const auto imported = dependencies_.themes.importITermColors(path);
    if (!imported) {
        importError_->setText(imported.error().message());
        importError_->show();
        return;
    }
    // The list is reloaded and redrawn before the key is written below, so the key's observer
    // finds the new name in the box. The explicit redraw also covers importing the theme that is
    // already selected, where the key's value does not change.
    importedThemes_ = dependencies_.themes.storedThemeNames();
    importError_->clear();
    importError_->hide();
    rebuildThemes();
    (void)settings_.setString(Keys::terminalColorTheme.key(), *imported);
}

void KavrelloTerminalSettingsPane::removeTheme()
{
    // Read before anything is deleted, since the key is emptied further down. If the name is not a
    // listed theme, no theme is deleted but the selection is still cleared.
    const QString selected = settings_.read(Keys::terminalColorTheme);
    // Only a theme the picker lists: the stored selection may name anything.
    if (importedThemes_.contains(selected))
        dependencies_.themes.deleteTheme(selected);
    importedThemes_ = dependencies_.themes.storedThemeNames();
    (void)settings_.setString(Keys::terminalColorTheme.key(), QString());
    // Redraws from the shortened list and hides the Remove button, whether or not writing the key
    // has already triggered the observer.
    rebuildThemes();
}

QString KavrelloTerminalSettingsPane::sensitivityText(double sensitivity)
{
    // Rounds instead of truncating, because binary fractions can land just below the whole number:
    // 0.57 times 100 comes out slightly under 57 and would read 56%. A sensitivity of 1.0 reads
    // 100%.
    return QString::number(std::llround(sensitivity * 100)) + u'%';
}

} // namespace Kavrello
