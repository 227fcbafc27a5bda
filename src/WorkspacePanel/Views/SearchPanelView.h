#pragma once

#include "WorkspacePanel/Stores/SearchPanelStore.h"
#include "WorkspacePanel/Views/WorkspacePanelTabView.h"
#include "WorkspacePanel/Views/WorkspacePanelViewContext.h"

#include <QPointer>
#include <QWidget>

class QKeyEvent;
class QLabel;
class QListView;
class QVBoxLayout;

namespace WorkspacePanel {

class SearchPanelSearchField;
class SearchResultListModel;
class WorkspacePanelHeader;
class WorkspacePanelKeyboardFocus;

// The Search tab: the header, the input, the matches ("rightPanel.search.results") as they are found
// and under them what the search did ("rightPanel.search.summary"): that it runs; then no
// results, the result limit, how many files it read and which it left out (too large to read,
// nested worktrees). Typing searches after a pause, Up and Down move the selected match, Return
// and a click open one. Given keyboard focus by the window or a click in the list, the panel puts
// it into its input.
class SearchPanelView : public WorkspacePanelTabView {
    Q_OBJECT
public:
    static constexpr quint64 typingDelayNanoseconds = 280'000'000;

    SearchPanelView(SearchPanelStore& store, WorkspacePanelFocus focus, WorkspacePanelViewServices services, QWidget* parent = nullptr);
    ~SearchPanelView() override;

    SearchPanelSearchField* searchField() const { return field_; }
    QListView* results() const { return results_; }
    QLabel* summary() const { return summary_; }
    // What the summary says of a completed search; empty before one.
    static QString summaryText(const WorkspacePanelDomain::SearchPanelState& state);
    bool isSearchFieldPublished() const { return fieldPublished_; }

    // The panel's keys (Up, Down, Return without modifiers); false for any other.
    bool handleKeyPress(const QKeyEvent& event);
    void openRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stateChanged();
    void applyPendingSearchInputFocus();

    SearchPanelStore& store_;
    WorkspacePanelFocus focus_;
    WorkspacePanelViewServices services_;
    WorkspacePanelHeader* header_ = nullptr;
    SearchPanelSearchField* field_ = nullptr;
    SearchResultListModel* model_ = nullptr;
    QListView* results_ = nullptr;
    QLabel* summary_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    bool pendingSearchInputFocus_ = false;
    bool fieldPublished_ = false;
    std::optional<QString> shownSelection_;
};

} // namespace WorkspacePanel
