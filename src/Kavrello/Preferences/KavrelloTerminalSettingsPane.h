#pragma once

#include "Terminal/TerminalThemeStore.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace Settings {
class SettingsStore;
}

namespace Kavrello {

// The Terminal tab: thirteen terminal settings, and importing and removing colour themes. It only
// writes the settings: every open terminal of every window follows the font, theme, caret, command
// blocks and scroll sensitivity through its own observer of those keys; the rest is read at its
// next use or by new terminals. Main thread only.
class KavrelloTerminalSettingsPane : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        Settings::SettingsStore* settings = nullptr;
        Terminal::TerminalThemeStore themes;
        // Installed monospaced families, read once.
        QStringList monospaceFamilies;
        // Asks for a preset file; an empty text when the user cancels. The window's own file dialog
        // when empty.
        std::function<QString(QWidget* parent)> chooseThemeFile;
        // The zsh-autosuggestions plug-in the shells load; none when it is not installed.
        std::optional<QString> autosuggestionsPlugin;
    };

    explicit KavrelloTerminalSettingsPane(Dependencies dependencies, QWidget* parent = nullptr);

    QComboBox* colorTheme() const { return colorTheme_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* removeButton() const { return remove_; }
    QLabel* importError() const { return importError_; }
    QComboBox* fontName() const { return fontName_; }
    QSpinBox* fontSize() const { return fontSize_; }
    QLabel* fontSizeText() const { return fontSizeText_; }
    QLabel* sample() const { return sample_; }
    QComboBox* caretShape() const { return caretShape_; }
    QSlider* scrollSensitivity() const { return sensitivity_; }
    QLabel* scrollSensitivityText() const { return sensitivityText_; }
    QComboBox* notifyAfter() const { return notifyAfter_; }
    QComboBox* historyBuffer() const { return historyBuffer_; }
    QLabel* historySuggestionsHelp() const { return suggestionsHelp_; }
    QLabel* historyBufferHelp() const { return historyBufferHelp_; }
    QCheckBox* toggle(const QString& key) const;

    // Runs the import as the button does.
    void importTheme();
    // Deletes the selected theme as "Remove" does.
    void removeTheme();

    // "100%": the sensitivity times 100, rounded half away from zero.
    static QString sensitivityText(double sensitivity);

private:
    void rebuildThemes();

    Dependencies dependencies_;
    Settings::SettingsStore& settings_;
    QStringList importedThemes_;
    QComboBox* colorTheme_;
    QPushButton* import_;
    QPushButton* remove_;
    QLabel* importError_;
    QComboBox* fontName_;
    QSpinBox* fontSize_;
    QLabel* fontSizeText_;
    QLabel* sample_;
    QComboBox* caretShape_;
    QSlider* sensitivity_;
    QLabel* sensitivityText_;
    QComboBox* notifyAfter_;
    QComboBox* historyBuffer_;
    QLabel* historyBufferHelp_ = nullptr;
    QLabel* suggestionsHelp_;
};

} // namespace Kavrello
