#pragma once

#include "EditorDomain/EditorLayout.h"

#include <QHash>
#include "EditorWorkbench/EditorWorkbenchStore.h"
#include "EditorWorkbench/Views/EditorWorkbenchGroupView.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace EditorWorkbench {


// A workspace area's editor: its groups laid out as the store's layout says, each split showing
// its children side by side or stacked and nesting towards the trailing side, every share
// starting at one half. Group views are kept while their group stays in the layout.
class EditorWorkbenchSplitSurface final : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumLeaf = 160;

    explicit EditorWorkbenchSplitSurface(EditorWorkbenchStore& store, QWidget* parent = nullptr);

    EditorWorkbenchStore* store() const { return store_; }
    QList<EditorWorkbenchGroupView*> groupViews() const;
    EditorWorkbenchGroupView* groupView(const EditorDomain::EditorGroupID& id) const { return groups_.value(id); }

private:
    void rebuild();
    QWidget* build(const EditorDomain::EditorLayout& layout, QWidget* parent);

    QPointer<EditorWorkbenchStore> store_;
    std::optional<EditorDomain::EditorLayout> shownLayout_;
    QPointer<QWidget> root_;
    QHash<EditorDomain::EditorGroupID, QPointer<EditorWorkbenchGroupView>> groups_;
};

} // namespace EditorWorkbench
