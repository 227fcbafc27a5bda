#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace EditorUI {

class InstalledVSCodeThemeStore;

// Imports VS Code themes from a pasted link or JSON, and lists the imported themes to choose or
// remove. It changes nothing but its selection string and the store.
class VSCodeThemeInstallView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString rawSelection READ rawSelection WRITE setRawSelection NOTIFY rawSelectionChanged)
public:
    // Downloads go through `network` when given, else through a manager of the view's own.
    VSCodeThemeInstallView(const QString& rawSelection, InstalledVSCodeThemeStore& store,
        QNetworkAccessManager* network = nullptr, QWidget* parent = nullptr);

    const QString& rawSelection() const { return rawSelection_; }
    void setRawSelection(const QString& rawSelection);

    bool isInstalling() const { return isInstalling_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }

    QPlainTextEdit* input() const { return input_; }
    QPushButton* installButton() const { return installButton_; }
    QLabel* errorLabel() const { return errorLabel_; }

    // Installs the pasted input; does nothing while an install runs or the input is blank.
    void install();
    // Removes an imported theme, first choosing the system mode when it was the chosen one.
    void remove(const QString& slug);

Q_SIGNALS:
    void rawSelectionChanged(const QString& rawSelection);

private:
    void setInstalling(bool installing);
    void setErrorMessage(std::optional<QString> message);
    void updateInstallButton();
    void rebuildList();

    InstalledVSCodeThemeStore& store_;
    QNetworkAccessManager* network_;
    QString rawSelection_;
    bool isInstalling_ = false;
    std::optional<QString> errorMessage_;

    QPlainTextEdit* input_;
    QPushButton* installButton_;
    QWidget* busyIndicator_;
    QLabel* errorLabel_;
    QWidget* installedSection_;
    QVBoxLayout* rowsLayout_;
};

} // namespace EditorUI
