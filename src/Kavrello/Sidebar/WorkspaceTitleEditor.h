#pragma once

#include <QLineEdit>

#include <functional>

namespace Kavrello {

// A workspace's title edited in place, in its workspace row or in the row that stands for a
// workspace of one pane: Return and Tab commit, Escape cancels, losing the focus commits while the
// edit is still on. Tab is taken before the focus chain sees it. "leftPanel.workspace.titleEditor".
class WorkspaceTitleEditor : public QLineEdit {
    Q_OBJECT
public:
    // What the editor asks of the list that owns the edit.
    struct Actions {
        std::function<void(const QString&)> setDraft;
        std::function<void()> commit;
        std::function<void()> cancel;
        // The edit is still on.
        std::function<bool()> isEditing;
    };

    WorkspaceTitleEditor(Actions actions, QWidget* parent);

    // The editor of an edit that has just begun: the workspace's editor text, all of it selected.
    void start(const QString& text);

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Actions actions_;
};

} // namespace Kavrello
