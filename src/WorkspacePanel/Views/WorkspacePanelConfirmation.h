#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace WorkspacePanel {

// Asks the user before an action that cannot be undone (deleting from disk, rolling a file's
// changes back). Only confirming runs the action.
class WorkspacePanelConfirmation {
public:
    struct Request {
        QString title;        // names what is lost: "Delete file “a.txt”?"
        QString detail;       // "This can’t be undone."
        QString actionTitle;  // the destructive button: "Delete"
    };

    virtual ~WorkspacePanelConfirmation() = default;
    virtual void confirm(QWidget* over, const Request& request, std::function<void()> onConfirm) = 0;

    // A window-modal message box over the view's window.
    static std::shared_ptr<WorkspacePanelConfirmation> messageBox();
};

} // namespace WorkspacePanel
