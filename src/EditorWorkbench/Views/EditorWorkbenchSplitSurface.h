#pragma once

#include "EditorWorkbench/EditorWorkbenchStore.h"
#include "EditorWorkbench/Views/EditorWorkbenchGroupView.h"
#include "EditorWorkbench/Views/KavrelloLSPReadinessBanner.h"
#include "EditorWorkbench/Views/UnsavedEditsQuestion.h"

#include "EditorDomain/EditorLayout.h"

#include "Shell/SplitTreeView/SplitTreeView.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace EditorWorkbench {

// A workspace area's editor: its groups laid out as the store's layout says, each split showing
// its children side by side or stacked and nesting towards the trailing side, every share
// starting at one half and dragged by its divider. Group views are kept while their group stays
// in the layout. A tab close that waits on the user's answer is asked here.
class EditorWorkbenchSplitSurface final : public QWidget {
    Q_OBJECT
public:
    using GroupTree = Kavrello::SplitTree<EditorDomain::EditorGroupID>;
    static constexpr int minimumLeaf = 160;

    explicit EditorWorkbenchSplitSurface(EditorWorkbenchStore& store, QWidget* parent = nullptr);

    EditorWorkbenchStore* store() const { return store_; }
    QList<EditorWorkbenchGroupView*> groupViews() const;
    EditorWorkbenchGroupView* groupView(const EditorDomain::EditorGroupID& id) const;
    KavrelloLSPReadinessBanner* readinessBanner() const { return readinessBanner_; }
    UnsavedEditsQuestion* closeQuestion() const { return closeQuestion_; }

    // The layout as a binary tree: children c1, c2, ..., cn become c1 beside (c2 beside (...
    // cn)); a split without children drops out, one with a single child is that child.
    static std::optional<GroupTree> splitTree(const EditorDomain::EditorLayout& layout);
    static std::optional<GroupTree> makeSplitTree(EditorDomain::EditorSplitOrientation orientation, const std::vector<EditorDomain::EditorLayout>& children);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void followCloseQuestion();

    QPointer<EditorWorkbenchStore> store_;
    std::optional<EditorDomain::EditorLayout> shownLayout_;
    Kavrello::SplitTreeView<EditorDomain::EditorGroupID>* tree_ = nullptr;
    QPointer<KavrelloLSPReadinessBanner> readinessBanner_;
    QPointer<UnsavedEditsQuestion> closeQuestion_;
};

} // namespace EditorWorkbench
