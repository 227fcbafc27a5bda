/*
 * Asks for confirmation in a message box without blocking the caller. confirm() returns once the
 * box is open, and the callback runs later, from the button click.
 */
#include "WorkspacePanel/Views/WorkspacePanelConfirmation.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace WorkspacePanel {

namespace {

class MessageBoxConfirmation final : public WorkspacePanelConfirmation {
public:
    void confirm(QWidget* over, const Request& request, std::function<void()> onConfirm) override
    {
        auto* box = new QMessageBox(QMessageBox::Warning, request.title, request.title, QMessageBox::Cancel, over ? over->window() : nullptr);
        box->setInformativeText(request.detail);
        // Nothing else keeps the box, so closing it must delete it.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        QPushButton* action = box->addButton(request.actionTitle, QMessageBox::DestructiveRole);
        // Return then picks Cancel, not the destructive action.
        box->setDefaultButton(qobject_cast<QPushButton*>(box->button(QMessageBox::Cancel)));
        // Cancel emits buttonClicked too, hence the comparison with the action button.
        QObject::connect(box, &QMessageBox::buttonClicked, box, [action, onConfirm = std::move(onConfirm)](QAbstractButton* clicked) {
            if (clicked == action && onConfirm)
                onConfirm();
        });
        box->open();
    }
};

} // namespace

std::shared_ptr<WorkspacePanelConfirmation> WorkspacePanelConfirmation::messageBox() { return std::make_shared<MessageBoxConfirmation>(); }

} // namespace WorkspacePanel
