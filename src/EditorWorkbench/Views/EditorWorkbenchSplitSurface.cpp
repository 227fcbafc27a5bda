/*
 * Keeps a tree of group views in step with the store's layout and asks the user about a tab close
 * while the store holds such a question. Each of the two handlers runs once in the constructor and
 * afterwards on its store signal. rebuild turns the layout into a binary tree and hands it to
 * tree_, whose leaf callback makes the group views. The store is held weakly, so the handlers
 * check it before reading from it.
 */
#include "EditorWorkbench/Views/EditorWorkbenchSplitSurface.h"

#include "EditorWorkbench/EditorWorkbenchStore.h"
#include "EditorWorkbench/Views/EditorWorkbenchGroupView.h"

namespace EditorWorkbench {

using EditorDomain::EditorGroupID;
using EditorDomain::EditorLayout;

EditorWorkbenchSplitSurface::EditorWorkbenchSplitSurface(EditorWorkbenchStore& store, QWidget* parent)
    : QWidget(parent)
    , store_(&store)
{
    setObjectName(QStringLiteral("editor.workbench"));
    tree_ = new Kavrello::SplitTreeView<EditorGroupID>(
        [this](const EditorGroupID& id) -> QWidget* { return store_ ? new EditorWorkbenchGroupView(*store_, id) : new QWidget(); },
        [](const EditorGroupID& id) { return id.description(); }, this);
    connect(&store, &EditorWorkbenchStore::windowStateChanged, this, &EditorWorkbenchSplitSurface::rebuild);
    // Floats over the groups, outside the layout.
    readinessBanner_ = new KavrelloLSPReadinessBanner(store, this);
    connect(&store, &EditorWorkbenchStore::closeQuestionChanged, this, &EditorWorkbenchSplitSurface::followCloseQuestion);
    // The signals tell only of later changes, so what the store already holds is taken in here.
    // rebuild uses tree_, which must exist by now.
    rebuild();
    followCloseQuestion();
}

void EditorWorkbenchSplitSurface::followCloseQuestion()
{
    const bool asked = store_ && store_->closeQuestion().has_value();
    // A repeated signal while the question is still up opens no second one. closeQuestion_ is a
    // QPointer and turns null once the widget is destroyed.
    if (asked && !closeQuestion_) {
        const QPointer<EditorWorkbenchStore> store = store_;
        closeQuestion_ = UnsavedEditsQuestion::ask(*store_->closeQuestion(), this, [store](EditorCloseAnswer answer) {
            if (store)
                store->answerCloseQuestion(answer);
        });
    } else if (!asked && closeQuestion_) {
        closeQuestion_->close();
    }
}

void EditorWorkbenchSplitSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // tree_ is in no layout, so it must be sized by hand.
    tree_->setGeometry(rect());
}

EditorWorkbenchGroupView* EditorWorkbenchSplitSurface::groupView(const EditorGroupID& id) const
{
    // Null too for the plain QWidget that the leaf callback makes once the store is gone.
    return qobject_cast<EditorWorkbenchGroupView*>(tree_->leafView(id));
}

QList<EditorWorkbenchGroupView*> EditorWorkbenchSplitSurface::groupViews() const
{
    QList<EditorWorkbenchGroupView*> views;
    for (const EditorGroupID& id : tree_->leafValues()) {
        if (auto* view = groupView(id))
            views.append(view);
    }
    return views;
}

std::optional<EditorWorkbenchSplitSurface::GroupTree> EditorWorkbenchSplitSurface::splitTree(const EditorLayout& layout)
{
    if (const auto* id = layout.groupID())
        return GroupTree::leaf(*id);
    const auto* split = layout.splitNode();
    return makeSplitTree(split->orientation, split->children);
}

std::optional<EditorWorkbenchSplitSurface::GroupTree> EditorWorkbenchSplitSurface::makeSplitTree(
    EditorDomain::EditorSplitOrientation orientation, const std::vector<EditorLayout>& children)
{
    if (children.empty())
        return std::nullopt;
    // An empty split yields nothing and its neighbour takes its place: for a, an empty split and
    // c, the inner call returns c alone and the result is a beside c.
    const std::optional<GroupTree> leading = splitTree(children.front());
    const std::optional<GroupTree> trailing
        = children.size() > 1 ? makeSplitTree(orientation, std::vector<EditorLayout>(children.begin() + 1, children.end())) : std::nullopt;
    if (leading && trailing) {
        const auto axis = orientation == EditorDomain::EditorSplitOrientation::horizontal ? Kavrello::SplitAxis::horizontal : Kavrello::SplitAxis::vertical;
        return GroupTree::split(axis, *leading, *trailing);
    }
    return leading ? leading : trailing;
}

void EditorWorkbenchSplitSurface::rebuild()
{
    // The window state also holds groups and focus; a change to those alone must not reset the
    // tree.
    if (!store_ || (shownLayout_ && *shownLayout_ == store_->windowState().layout))
        return;
    shownLayout_ = store_->windowState().layout;
    // Shares live with the splits' views: they are not part of the window state.
    tree_->setTree(splitTree(*shownLayout_), minimumLeaf, Kavrello::SplitTreeView<EditorGroupID>::FractionSource {});
    tree_->setGeometry(rect());
    if (readinessBanner_)
        readinessBanner_->raise();
}

} // namespace EditorWorkbench
