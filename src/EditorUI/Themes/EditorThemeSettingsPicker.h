#pragma once

#include "EditorEngine/Themes/EditorTheme.h"

#include <QString>
#include <QWidget>

class QComboBox;
class QStandardItemModel;

namespace EditorUI {

class InstalledVSCodeThemeStore;

// The editor colour-scheme picker: the seven built-in modes and, under "Imported from VSCode",
// the imported themes, each with its swatch. It changes nothing but its selection string, which
// the host binds to the stored setting.
class EditorThemeSettingsPicker : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString rawSelection READ rawSelection WRITE setRawSelection NOTIFY rawSelectionChanged)
public:
    EditorThemeSettingsPicker(const QString& rawSelection, InstalledVSCodeThemeStore& installedStore,
        QWidget* parent = nullptr);

    const QString& rawSelection() const { return rawSelection_; }
    void setRawSelection(const QString& rawSelection);

    QComboBox* comboBox() const { return comboBox_; }

    // The swatch theme of a selection, resolved with the application's light or dark state.
    static EditorEngine::EditorThemeRef theme(const QString& rawSelection, InstalledVSCodeThemeStore& store);

    // Draws the rows anew (the store's list or the appearance changed).
    void rebuild();

Q_SIGNALS:
    void rawSelectionChanged(const QString& rawSelection);

private:
    void showSelection();

    InstalledVSCodeThemeStore& store_;
    QString rawSelection_;
    QComboBox* comboBox_;
    QStandardItemModel* model_;
};

} // namespace EditorUI
