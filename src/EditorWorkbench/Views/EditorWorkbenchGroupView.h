#pragma once

#include "EditorDomain/EditorGroupID.h"

#include "EditorWorkbench/EditorWorkbenchStore.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/ZirkoTextEditor.h"

class QLabel;
class QVBoxLayout;

namespace EditorWorkbench {

class EditorWorkbenchStore;
class EditorWorkbenchTabStripView;
class ExternalChangeBanner;

// One editor group: its tab strip over the active tab's editor, with the banner for a file
// changed on disk and a line saying why a file is read-only or could not be saved; a group
// without tabs shows a hint. A click anywhere in it focuses the group.
class EditorWorkbenchGroupView final : public QWidget {
    Q_OBJECT
public:
    EditorWorkbenchGroupView(EditorWorkbenchStore& store, EditorDomain::EditorGroupID groupID, QWidget* parent = nullptr);

    const EditorDomain::EditorGroupID& groupID() const { return groupID_; }
    EditorWorkbenchStore* store() const { return store_; }
    void refresh();

    EditorWorkbenchTabStripView* tabStrip() const { return strip_; }
    ExternalChangeBanner* banner() const { return banner_; }
    EditorUI::ZirkoTextEditor* editor() const { return editor_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* emptyState() const { return empty_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showFeedback(const QString& text);

    QPointer<EditorWorkbenchStore> store_;
    EditorDomain::EditorGroupID groupID_;
    QVBoxLayout* layout_ = nullptr;
    EditorWorkbenchTabStripView* strip_ = nullptr;
    ExternalChangeBanner* banner_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* empty_ = nullptr;
    QPointer<EditorUI::ZirkoTextEditor> editor_;
    QPointer<EditorUI::EditorCoordinator> shownCoordinator_;
    QUrl shownURL_;
    QString feedback_;
    QTimer feedbackTimer_;
};

} // namespace EditorWorkbench
