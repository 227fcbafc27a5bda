#pragma once

#include "EditorDomain/EditorGroupID.h"

#include "EditorWorkbench/EditorWorkbenchStore.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QMenu;
class QScrollArea;

namespace EditorWorkbench {

class EditorWorkbenchStore;
class EditorWorkbenchTabView;

// A group's tabs in one row along its top edge, 34 high, scrolling sideways when they do not
// fit. The active tab is always wholly in view once the row is laid out: centred when the group
// gains the focus or its active tab changes while focused, otherwise scrolled in just enough.
// Every change goes through the store.
class EditorWorkbenchTabStripView final : public QWidget {
    Q_OBJECT
public:
    EditorWorkbenchTabStripView(EditorWorkbenchStore& store, EditorDomain::EditorGroupID groupID, QWidget* parent = nullptr);

    // Reads the group from the store again.
    void refresh();
    QList<EditorWorkbenchTabView*> tabViews() const { return tabs_; }
    // The menu of a tab: Close, Close Others, Close to the Right, Split Right, Split Down.
    QMenu* makeContextMenu(const QUuid& tabID, QWidget* parent);
    QScrollArea* scrollArea() const { return scroll_; }

    // The fades over the ends of the row where tabs go on out of sight.
    QWidget* leadingFade() const { return fades_[0]; }
    QWidget* trailingFade() const { return fades_[1]; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A mouse wheel's vertical turn scrolls the tabs sideways.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void splitGroup(bool right);
    EditorWorkbenchTabView* activeView() const;
    // Lays the row out now (the scroll area would on a later turn) and scrolls the active tab
    // into view, centring it when asked to.
    void keepActiveTabInView();
    // A tab cut by an end of the strip fades out before it: the strip's end, and the line between
    // it and the next group's strip, stay clear.
    void placeFades();

    QPointer<EditorWorkbenchStore> store_;
    EditorDomain::EditorGroupID groupID_;
    QScrollArea* scroll_ = nullptr;
    QWidget* row_ = nullptr;
    QHBoxLayout* rowLayout_ = nullptr;
    QList<EditorWorkbenchTabView*> tabs_;
    QWidget* fades_[2] = { nullptr, nullptr };
    std::optional<QUuid> shownActiveTab_;
    bool wasFocused_ = false;
    bool centresActiveTab_ = false;
    bool keepingInView_ = false;
};

} // namespace EditorWorkbench
