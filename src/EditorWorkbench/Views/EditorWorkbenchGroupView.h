#pragma once

#include "EditorDomain/EditorGroupID.h"

#include "EditorWorkbench/EditorWorkbenchStore.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/ZirkoTextEditor.h"

class QLabel;
class QVBoxLayout;

class QPushButton;

namespace EditorWorkbench {

class EditorGroupBanner;
class EditorWorkbenchStore;
class EditorWorkbenchTabStripView;
class ExternalChangeBanner;

// One editor group: its tab strip over the active tab's editor, with banners for a file changed
// or deleted on disk, for a file whose last write failed and for text of the file kept aside by
// an earlier failed write, and a line saying why a file is
// read-only, and what the editor reports over its foot; a group without tabs shows a hint. A
// click anywhere in it, its text included, focuses the group; the focused group's view takes the
// caret when the store asks.
class EditorWorkbenchGroupView final : public QWidget {
    Q_OBJECT
public:
    EditorWorkbenchGroupView(EditorWorkbenchStore& store, EditorDomain::EditorGroupID groupID, QWidget* parent = nullptr);

    const EditorDomain::EditorGroupID& groupID() const { return groupID_; }
    EditorWorkbenchStore* store() const { return store_; }
    void refresh();

    EditorWorkbenchTabStripView* tabStrip() const { return strip_; }
    ExternalChangeBanner* banner() const { return banner_; }
    // Why the last write of the shown file failed.
    EditorGroupBanner* saveErrorBanner() const { return saveErrorBanner_; }
    // Text of the shown file that an earlier write could not put in it, kept in a copy.
    EditorGroupBanner* keptAsideBanner() const { return keptAsideBanner_; }
    EditorUI::ZirkoTextEditor* editor() const { return editor_; }
    // Why the shown file is read-only, in a line above the content.
    QLabel* statusLabel() const { return status_; }
    // What the editor last reported (a definition opened, a server missing), for a few seconds,
    // laid over the content's foot: it moves no line of text.
    QLabel* feedbackLabel() const { return feedbackLabel_; }
    QLabel* emptyState() const { return empty_; }
    // The comparison or all-changes review the active tab shows; null for a file tab.
    QWidget* comparisonView() const { return comparison_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showFeedback(const QString& text);
    void placeFeedback();
    // Shows the active tab's content, the empty state, the banner and the status line.
    void showActiveTab();
    // The file editor or comparison on show, or null.
    QWidget* shownContent() const { return comparison_ ? comparison_.data() : static_cast<QWidget*>(editor_.data()); }
    // Hides content, taking the keyboard out of it first: Qt would hand it to the window's next
    // focusable widget, a terminal say.
    static void putAway(QWidget* content);
    // Views keep the metrics they were built with: a new font size builds the content anew.
    void rebuildContent();
    // Shows the active tab's comparison or bundle; false when it has neither.
    bool showComparison(const EditorDomain::EditorTab* active);
    // The focused group's comparison takes the caret or opens its search when the store asks.
    void followFocusTokens();
    // The store asked to bring one file of the review into view.
    void followSectionReveal();
    // The store's theme changed.
    void followAppearance();
    QWidget* makeComparisonStack(const EditorDomain::EditorComparisonDocument& document, const QString& key);
    // Under a file's diff while an edit of it is kept: what happened, Write Mine and Discard Mine.
    QWidget* makeKeptEditNotice(const QString& file, const QString& name, QWidget* parent);
    // Drops the kept views whose tab closed, or made for another mode or document of `shownTab`.
    void pruneComparisons(const QString& shownTab, const QString& shownKey);

    QPointer<EditorWorkbenchStore> store_;
    EditorDomain::EditorGroupID groupID_;
    QVBoxLayout* layout_ = nullptr;
    EditorWorkbenchTabStripView* strip_ = nullptr;
    ExternalChangeBanner* banner_ = nullptr;
    EditorGroupBanner* saveErrorBanner_ = nullptr;
    // Offered while the shown file's last write was refused because it is read-only.
    QPushButton* overwriteButton_ = nullptr;
    QUrl overwriteURL_;
    EditorGroupBanner* keptAsideBanner_ = nullptr;
    // The file the kept-aside banner's buttons answer for.
    QUrl keptAsideURL_;
    QLabel* status_ = nullptr;
    QLabel* feedbackLabel_ = nullptr;
    QLabel* empty_ = nullptr;
    QPointer<EditorUI::ZirkoTextEditor> editor_;
    QPointer<EditorUI::EditorCoordinator> shownCoordinator_;
    QUrl shownURL_;
    QPointer<QWidget> comparison_;
    // The comparison views of this group's open diff tabs, each kept while its tab is open: the
    // tab's URL, and the mode and document a single comparison's view was made for.
    struct KeptComparison {
        QString tab;
        QString key;
        bool isReview = false;
        QPointer<QWidget> view;
        // The document a single comparison's view was made for.
        std::optional<EditorDomain::EditorComparisonDocument> document;
    };
    // The kept view of the tab already shows the document: what changed is the user's own edit,
    // written by the view (or on its way), so the view stays with its caret and keyboard.
    static bool showsOwnEdit(const KeptComparison& kept, const EditorDomain::EditorComparisonDocument& document);
    QList<KeptComparison> comparisons_;
    int caretFocusToken_ = 0;
    int findToken_ = 0;
    QUuid shownRevealToken_;
    QString feedback_;
    QTimer feedbackTimer_;
};

} // namespace EditorWorkbench
