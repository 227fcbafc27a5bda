/*
 * Builds the Editor tab in one constructor and ties its controls to stored keys. A user's change
 * goes from the control to the store, and the key's observer then redraws the control with its
 * signals blocked, so a redraw is not written back as a new edit. The theme key is shared: the
 * picker and the installer both write it, and one refresh updates both along with the description
 * row. Autosave and line layout use the form's bound controls, while theme and font size are wired
 * by hand because their refresh touches several widgets.
 */
#include "Kavrello/Preferences/KavrelloEditorSettingsPane.h"

#include "DomainCoding/RawValues.h"
#include "EditorEngine/Themes/EditorThemeMode.h"
#include "EditorUI/Themes/EditorFontSettings.h"
#include "EditorUI/Themes/EditorThemeSettingsPicker.h"
#include "EditorUI/Themes/EditorThemeSwatch.h"
#include "EditorUI/Themes/VSCodeThemeInstallView.h"
#include "Kavrello/Preferences/KavrelloSettingsForm.h"
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Kavrello {

namespace Form = KavrelloSettingsForm;
namespace Keys = Settings::SettingsKeys;
using EditorEngine::EditorThemeMode;

namespace {

// The stored text itself, not its reading: an unknown text selects nothing in the pickers.
QString storedText(const Settings::SettingsStore& store, const Settings::StringKey& key)
{
    // Hands the key's own default to the store as the fallback text, converted from its Latin-1
    // literal.
    return store.stringValue(key.key(), QString::fromLatin1(key.defaultValue));
}

} // namespace

// The lambdas connected here keep references to the store and the font settings, so both must
// outlive the pane. All the widgets a refresh touches are created before the first follow() call,
// which runs that refresh at once.
KavrelloEditorSettingsPane::KavrelloEditorSettingsPane(Settings::SettingsStore& store, EditorUI::InstalledVSCodeThemeStore& themes,
    EditorUI::EditorFontSettings& font, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kavrello.settings.editor"));
    QVBoxLayout* pane = Form::makePane(this);
    // A copy, because writeTheme captures it by value and runs long after this constructor has
    // returned.
    const QString themeKey = Keys::editorTheme.key();

    QVBoxLayout* appearance = Form::addSection(pane, QStringLiteral("Appearance"));
    themePicker_ = new EditorUI::EditorThemeSettingsPicker(storedText(store, Keys::editorTheme), themes);
    appearance->addWidget(themePicker_);
    modeRow_ = new QWidget;
    auto* modeLayout = new QHBoxLayout(modeRow_);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->setSpacing(10);
    // The swatch needs a theme from the start and takes it from the picker's selection, so the
    // picker has to exist first.
    swatch_ = new EditorUI::EditorThemeSwatch(EditorUI::EditorThemeSettingsPicker::theme(themePicker_->rawSelection(), themes));
    modeLayout->addWidget(swatch_);
    modeDescription_ = new QLabel;
    modeDescription_->setWordWrap(true);
    modeLayout->addWidget(modeDescription_, 1);
    appearance->addWidget(modeRow_);

    QVBoxLayout* fontSection = Form::addSection(pane, QStringLiteral("Font"));
    auto* sizeRow = new QHBoxLayout;
    auto* sizeLabel = new QLabel(QStringLiteral("Size"));
    fontSize_ = new QSpinBox;
    fontSize_->setObjectName(Keys::editorFontSize.key());
    // Setting the range may move the box's value. Nothing is connected to valueChanged yet, so
    // that adjustment does not reach the store.
    fontSize_->setRange(int(Keys::editorFontSize.minimum), int(Keys::editorFontSize.maximum));
    sizeLabel->setBuddy(fontSize_);
    sizeRow->addWidget(sizeLabel);
    sizeRow->addWidget(fontSize_);
    fontSizeText_ = Form::addValueText(sizeRow);
    sizeRow->addStretch();
    fontSection->addLayout(sizeRow);
    sample_ = new QLabel(QStringLiteral("func greet(name: String) -> String  \u2192  0123456789"));
    fontSection->addWidget(sample_);
    Form::addHelp(fontSection, Form::fontKeysHelp(KavrelloKeyContext::editor, QStringLiteral("the editor")));

    QVBoxLayout* import = Form::addSection(pane, QStringLiteral("Import VSCode theme"));
    installer_ = new EditorUI::VSCodeThemeInstallView(storedText(store, Keys::editorTheme), themes);
    import->addWidget(installer_);

    QVBoxLayout* saving = Form::addSection(pane, QStringLiteral("Saving"));
    autosave_ = Form::addToggle(saving, QStringLiteral("Autosave"), store, Keys::editorAutosaveEnabled);
    Form::addHelp(saving,
        QStringLiteral("Off by default: edits are kept in the tab (shown by the dot on the tab) until you save with Ctrl+S. "
                       "Turn this on to write changes to disk automatically as you type."));

    QVBoxLayout* layout = Form::addSection(pane, QStringLiteral("Line layout"));
    const QString layoutKey = Keys::editorLineLayoutMode.key();
    // The second text of each pair is what gets stored. Any other stored text matches neither
    // item, which leaves the picker without a selection and hides the help below it.
    lineLayout_ = Form::addPicker(layout, QStringLiteral("Long lines"),
        { { QStringLiteral("Scroll X"), QStringLiteral("horizontalScroll") }, { QStringLiteral("Full line"), QStringLiteral("fullLineWidth") } },
        store, layoutKey, [&store] { return QJsonValue(storedText(store, Keys::editorLineLayoutMode)); });
    lineLayoutHelp_ = Form::addHelp(layout, {});
    pane->addStretch();

    // The scheme: the picker and the installer write the key; the key redraws them both and the row.
    const auto showTheme = [this, &store, &themes] {
        const QString raw = storedText(store, Keys::editorTheme);
        {
            // Updating either widget could raise rawSelectionChanged, which writeTheme would store
            // again. The inner scope ends the silence as soon as both show the same text.
            const QSignalBlocker quietPicker(themePicker_);
            const QSignalBlocker quietInstaller(installer_);
            themePicker_->setRawSelection(raw);
            installer_->setRawSelection(raw);
        }
        const auto mode = DomainCoding::fromRawValue<EditorThemeMode>(raw);
        // Text that names no built-in mode, such as an imported theme's, gives an empty optional
        // and hides the row. The row must already sit in its section's layout here, since showing
        // a widget without a parent would open it as a separate window.
        modeRow_->setVisible(mode.has_value());
        if (mode) {
            swatch_->setTheme(EditorEngine::resolvedTheme(*mode, std::nullopt));
            modeDescription_->setText(EditorEngine::subtitle(*mode));
        }
    };
    Form::follow(store, themeKey, this, showTheme);
    const auto writeTheme = [&store, themeKey](const QString& raw) { (void)store.setString(themeKey, raw); };
    connect(themePicker_, &EditorUI::EditorThemeSettingsPicker::rawSelectionChanged, this, writeTheme);
    connect(installer_, &EditorUI::VSCodeThemeInstallView::rawSelectionChanged, this, writeTheme);

    // The size: the stepper writes the key, then the shared font settings take it over.
    Form::follow(store, Keys::editorFontSize.key(), this, [this, &store] {
        const double size = store.read(Keys::editorFontSize);
        // The box holds whole numbers, so a stored 13.7 is shown as 13. Without the blocker that
        // setValue would raise valueChanged and overwrite 13.7 with 13 merely by displaying it.
        const QSignalBlocker quiet(fontSize_);
        fontSize_->setValue(int(size));
        fontSizeText_->setText(Form::pointSizeText(size));
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // Qt accepts only pixel sizes above zero, hence the floor of 1.
        mono.setPixelSize(std::max(1, int(size)));
        sample_->setFont(mono);
    });
    // The box reports whole numbers, so one step up from a stored 13.7, shown as 13, writes 14.
    // The write comes before the reload so that the font settings find the new size in the store.
    connect(fontSize_, &QSpinBox::valueChanged, this, [&store, &font](int size) {
        (void)store.setDouble(Keys::editorFontSize.key(), size);
        font.reloadFromDefaults();
    });

    Form::follow(store, layoutKey, lineLayoutHelp_, [this, &store] {
        const QString mode = storedText(store, Keys::editorLineLayoutMode);
        // An unknown mode yields an empty text, and the label is then hidden so that it leaves no
        // blank line in the section.
        const QString help = mode == u"horizontalScroll" ? QStringLiteral("Horizontal text scrolling with a fixed gutter")
            : mode == u"fullLineWidth"                   ? QStringLiteral("Wrap long lines inside the available editor width")
                                                         : QString();
        lineLayoutHelp_->setText(help);
        lineLayoutHelp_->setVisible(!help.isEmpty());
    });
}

} // namespace Kavrello
