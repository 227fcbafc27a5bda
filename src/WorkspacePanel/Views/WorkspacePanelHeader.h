#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

namespace WorkspacePanel {

// The strip at the top of each tab: the tab's symbol, its title upper-cased, and "New File" and
// "New Folder" buttons when their actions are given. 34 points high, with a hairline below.
class WorkspacePanelHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 34;

    WorkspacePanelHeader(const QString& title, const QString& systemImage, std::function<void()> onCreateFile = {},
        std::function<void()> onCreateFolder = {}, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    // None when the action was not given.
    QToolButton* newFileButton() const { return newFile_; }
    QToolButton* newFolderButton() const { return newFolder_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QToolButton* button(const QString& symbol, const QString& help, std::function<void()> action);
    void refreshIcons();

    QString title_;
    QString systemImage_;
    QToolButton* newFile_ = nullptr;
    QToolButton* newFolder_ = nullptr;
};

} // namespace WorkspacePanel
