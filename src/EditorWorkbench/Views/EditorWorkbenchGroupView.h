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
    // The comparison or all-changes review the active tab shows; null for a file tab.
    QWidget* comparisonView() const { return comparison_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showFeedback(const QString& text);
    // Views keep the metrics they were built with: a new font size builds the content anew.
    void rebuildContent();
    // Shows the active tab's comparison or bundle; false when it has neither.
    bool showComparison(const EditorDomain::EditorTab* active);
    // The focused group's comparison takes the caret or opens its search when the store asks.
    void followFocusTokens();
    QWidget* makeComparisonStack(const EditorDomain::EditorComparisonDocument& document, const QString& key);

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
    QPointer<QWidget> comparison_;
    // What the comparison view was built for: the tab's URL, and the mode of a single comparison.
    QString comparisonKey_;
    int caretFocusToken_ = 0;
    int findToken_ = 0;
    QString feedback_;
    QTimer feedbackTimer_;
};

} // namespace EditorWorkbench
