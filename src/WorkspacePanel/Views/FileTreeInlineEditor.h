#pragma once

#include <QLineEdit>

#include <functional>

namespace WorkspacePanel {

// The name field of the row being created or renamed. Return and Tab commit (the text first),
// Escape cancels; leaving the field any other way does neither.
class FileTreeInlineEditor : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int focusDelayMilliseconds = 60;

    explicit FileTreeInlineEditor(QWidget* parent = nullptr);

    std::function<void(const QString&)> onDraftChange;
    std::function<void()> onCommitDraft;
    std::function<void()> onCancelDraft;

    // The row's name watcher: takes the item's name unless the field already shows it.
    void showName(const QString& name);
    // When the field takes focus it selects the name without its extension (a file being
    // renamed) instead of the whole text.
    void setSelectsBaseName(bool selects) { selectsBaseName_ = selects; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void selectName();

    bool selectsBaseName_ = false;
};

} // namespace WorkspacePanel
