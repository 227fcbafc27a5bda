#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace EditorUI {
class EditorFontSettings;
class EditorThemeSettingsPicker;
class EditorThemeSwatch;
class InstalledVSCodeThemeStore;
class VSCodeThemeInstallView;
} // namespace EditorUI

namespace Settings {
class SettingsStore;
}

namespace Kavrello {

// The Editor tab: colour scheme (built-in modes and imported VS Code themes), font size, autosave
// and long-line layout. It writes the settings; open editors follow them through their own
// observers of those keys, and the font size through the shared editor font settings. Main
// thread only.
class KavrelloEditorSettingsPane : public QWidget {
    Q_OBJECT
public:
    KavrelloEditorSettingsPane(Settings::SettingsStore& store, EditorUI::InstalledVSCodeThemeStore& themes,
        EditorUI::EditorFontSettings& font, QWidget* parent = nullptr);

    EditorUI::EditorThemeSettingsPicker* themePicker() const { return themePicker_; }
    // The swatch and description row, shown for the built-in modes only.
    QWidget* modeRow() const { return modeRow_; }
    QLabel* modeDescription() const { return modeDescription_; }
    QSpinBox* fontSize() const { return fontSize_; }
    QLabel* fontSizeText() const { return fontSizeText_; }
    QLabel* sample() const { return sample_; }
    EditorUI::VSCodeThemeInstallView* installer() const { return installer_; }
    QCheckBox* autosave() const { return autosave_; }
    QComboBox* lineLayout() const { return lineLayout_; }
    QLabel* lineLayoutHelp() const { return lineLayoutHelp_; }

private:
    EditorUI::EditorThemeSettingsPicker* themePicker_;
    QWidget* modeRow_;
    EditorUI::EditorThemeSwatch* swatch_;
    QLabel* modeDescription_;
    QSpinBox* fontSize_;
    QLabel* fontSizeText_;
    QLabel* sample_;
    EditorUI::VSCodeThemeInstallView* installer_;
    QCheckBox* autosave_;
    QComboBox* lineLayout_;
    QLabel* lineLayoutHelp_;
};

} // namespace Kavrello
