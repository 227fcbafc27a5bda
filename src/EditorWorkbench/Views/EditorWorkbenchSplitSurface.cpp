#include "EditorWorkbench/Views/EditorWorkbenchSplitSurface.h"

#include "EditorWorkbench/EditorWorkbenchStore.h"
#include "EditorWorkbench/Views/EditorWorkbenchGroupView.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace EditorWorkbench {

EditorWorkbenchSplitSurface::EditorWorkbenchSplitSurface(EditorWorkbenchStore& store, QWidget* parent)
    : QWidget(parent)
    , store_(&store)
{
    setObjectName(QStringLiteral("editor.workbench"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&store, &EditorWorkbenchStore::windowStateChanged, this, &EditorWorkbenchSplitSurface::rebuild);
    rebuild();
}

QList<EditorWorkbenchGroupView*> EditorWorkbenchSplitSurface::groupViews() const
{
    QList<EditorWorkbenchGroupView*> views;
    for (const auto& view : groups_) {
        if (view)
            views.append(view);
    }
    return views;
}

void EditorWorkbenchSplitSurface::rebuild()
{
    if (!store_ || (shownLayout_ && *shownLayout_ == store_->windowState().layout))
        return;
    shownLayout_ = store_->windowState().layout;
    // Group views that stay are taken out of the old splitters before those go.
    for (const auto& view : std::as_const(groups_)) {
        if (view) {
            view->hide();
            view->setParent(this);
        }
    }
    const QSet<EditorDomain::EditorGroupID> ids = shownLayout_->groupIDs();
    for (auto it = groups_.begin(); it != groups_.end();) {
        if (!ids.contains(it.key()) || !it.value()) {
            if (it.value())
                it.value()->deleteLater();
            it = groups_.erase(it);
        } else {
            ++it;
        }
    }
    if (root_) {
        root_->hide();
        root_->deleteLater();
    }
    root_ = build(*shownLayout_, this);
    if (root_) {
        layout()->addWidget(root_);
        root_->show();
    }
}

QWidget* EditorWorkbenchSplitSurface::build(const EditorDomain::EditorLayout& layout, QWidget* parent)
{
    if (const auto* id = layout.groupID()) {
        QPointer<EditorWorkbenchGroupView>& view = groups_[*id];
        if (!view)
            view = new EditorWorkbenchGroupView(*store_, *id, parent);
        view->setParent(parent);
        view->setMinimumSize(minimumLeaf / 2, minimumLeaf / 2);
        view->show();
        return view;
    }
    const auto* split = layout.splitNode();
    std::vector<const EditorDomain::EditorLayout*> children;
    for (const auto& child : split->children) {
        // A split without groups takes no room.
        if (!child.groupIDs().isEmpty())
            children.push_back(&child);
    }
    if (children.empty())
        return nullptr;
    if (children.size() == 1)
        return build(*children.front(), parent);
    // n children nest as the first beside a split of the rest, so every share starts at one half.
    const Qt::Orientation orientation = split->orientation == EditorDomain::EditorSplitOrientation::horizontal ? Qt::Horizontal : Qt::Vertical;
    auto* splitter = new QSplitter(orientation, parent);
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);
    splitter->addWidget(build(*children.front(), splitter));
    if (children.size() == 2) {
        splitter->addWidget(build(*children[1], splitter));
    } else {
        std::vector<EditorDomain::EditorLayout> rest;
        for (size_t index = 1; index < children.size(); ++index)
            rest.push_back(*children[index]);
        splitter->addWidget(build(EditorDomain::EditorLayout::split(split->orientation, std::move(rest)), splitter));
    }
    splitter->setSizes({ 1000, 1000 });
    return splitter;
}

} // namespace EditorWorkbench
