/*
 * Shows a group's tabs as a row of widgets in a scroll area and turns clicks and menu choices into
 * store calls. refresh reads the group, reuses the views by position, gives each the state and
 * callbacks of the tab it now stands for, and then has the active tab scrolled into view. Resizes
 * of the viewport or the row lead to that same scrolling step, and scroll bar changes update the
 * fades. The strip does not listen to the store itself: a change shows once refresh is called.
 */
#include "EditorWorkbench/Views/EditorWorkbenchTabStripView.h"

#include "EditorWorkbench/EditorWorkbenchStore.h"
#include "EditorWorkbench/Views/EditorWorkbenchTabView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace EditorWorkbench {

namespace {

constexpr int fadeWidth = 12;

// The strip's background, from clear to solid towards one end.
class EdgeFade final : public QWidget {
public:
    EdgeFade(bool towardsRight, QWidget* parent) : QWidget(parent), towardsRight_(towardsRight)
    {
        // The fade lies over the tabs, so clicks must pass through to the tab beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The same palette role that the strip fills itself with, so the solid end merges into it.
        const QColor solid = parentWidget()->palette().color(QPalette::Base);
        QColor clear = solid;
        clear.setAlpha(0);
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, towardsRight_ ? clear : solid);
        gradient.setColorAt(1, towardsRight_ ? solid : clear);
        painter.fillRect(rect(), gradient);
    }

private:
    bool towardsRight_;
};

} // namespace

EditorWorkbenchTabStripView::EditorWorkbenchTabStripView(EditorWorkbenchStore& store, EditorDomain::EditorGroupID groupID, QWidget* parent)
    : QWidget(parent)
    , store_(&store)
    , groupID_(groupID)
{
    setObjectName(QStringLiteral("editor.tabStrip"));
    setFixedHeight(34);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    // The strip has no keys of its own: a click on a tab leaves the keyboard to the editor.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    row_ = new QWidget(scroll_);
    row_->setAutoFillBackground(false);
    rowLayout_ = new QHBoxLayout(row_);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(0);
    // The stretch stays last, because refresh inserts each view at the index tabs_.size(), just
    // before it. Spare width thus gathers to the right of the tabs.
    rowLayout_->addStretch(1);
    scroll_->setWidget(row_);
    scroll_->viewport()->installEventFilter(this);
    // The row grows with a new tab and the viewport with the group: the active tab follows.
    row_->installEventFilter(this);
    layout->addWidget(scroll_);
    // Children of the strip and not of the row, so they stay at the ends while the tabs scroll
    // beneath them.
    fades_[0] = new EdgeFade(false, this);
    fades_[1] = new EdgeFade(true, this);
    QScrollBar* bar = scroll_->horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &EditorWorkbenchTabStripView::placeFades);
    connect(bar, &QScrollBar::rangeChanged, this, &EditorWorkbenchTabStripView::placeFades);
    refresh();
    placeFades();
}

void EditorWorkbenchTabStripView::placeFades()
{
    const QScrollBar* bar = scroll_->horizontalScrollBar();
    const QRect area = scroll_->geometry();
    // Above the bottom line, which runs on under them.
    const int height = std::max(area.height() - 1, 0);
    fades_[0]->setGeometry(area.left(), area.top(), fadeWidth, height);
    // QRect::right() is left plus width minus one, hence the added 1: an area from 0 with a width
    // of 300 has right() 299, and the fade starts at 288 and ends on pixel 299.
    fades_[1]->setGeometry(area.right() + 1 - fadeWidth, area.top(), fadeWidth, height);
    // When all tabs fit, minimum and maximum are equal and both fades are hidden. Scrolled fully
    // to the left, only the right one shows.
    fades_[0]->setVisible(bar->value() > bar->minimum());
    fades_[1]->setVisible(bar->value() < bar->maximum());
    for (QWidget* fade : fades_)
        fade->raise();
}

void EditorWorkbenchTabStripView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFades();
}

bool EditorWorkbenchTabStripView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint pixels = wheel->pixelDelta();
        const QPoint angle = wheel->angleDelta();
        // Whichever way the wheel turned; a notch moves about one tab's third.
        const int delta = !pixels.isNull() ? (std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y())
                                           : (std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y()) * 40 / 120;
        // The axis with the larger movement counts, the vertical one on a tie. A notch of -120
        // gives a delta of -40, so the bar's value rises by 40 and the tabs move left. The bar
        // itself keeps the value within its range.
        QScrollBar* bar = scroll_->horizontalScrollBar();
        bar->setValue(bar->value() - delta);
        return true;
    }
    // A resize is only watched here and still goes on to its widget, unlike the wheel event, which
    // ends above.
    if ((watched == scroll_->viewport() || watched == row_) && event->type() == QEvent::Resize)
        keepActiveTabInView();
    return QWidget::eventFilter(watched, event);
}

void EditorWorkbenchTabStripView::refresh()
{
    if (!store_)
        return;
    const auto& state = store_->windowState();
    // A group the store does not know counts as one without tabs, so all its views are removed.
    const auto found = state.groups.constFind(groupID_);
    const std::vector<EditorDomain::EditorTab> tabs = found == state.groups.constEnd() ? std::vector<EditorDomain::EditorTab>() : found->tabs;
    const std::optional<QUuid> active = found == state.groups.constEnd() ? std::nullopt : found->activeTabID;
    const bool focused = state.focusedGroupID && *state.focusedGroupID == groupID_;
    // Removed views go on the next turn: a click on one of them may be what closed its tab.
    while (qsizetype(tabs_.size()) > qsizetype(tabs.size())) {
        EditorWorkbenchTabView* gone = tabs_.takeLast();
        gone->hide();
        gone->deleteLater();
    }
    while (tabs_.size() < qsizetype(tabs.size())) {
        auto* view = new EditorWorkbenchTabView(row_);
        rowLayout_->insertWidget(int(tabs_.size()), view);
        tabs_.append(view);
    }
    const QPointer<EditorWorkbenchTabStripView> self(this);
    EditorWorkbenchTabView* activeView = nullptr;
    for (size_t index = 0; index < tabs.size(); ++index) {
        const EditorDomain::EditorTab& tab = tabs[index];
        EditorWorkbenchTabView* view = tabs_[qsizetype(index)];
        const bool isActive = active && *active == tab.id;
        // Both sets are looked up by this standardized form, not by the tab's own bufferID.
        const QUrl key = EditorWorkbenchStore::standardized(tab.bufferID);
        view->setState({ tab, isActive, focused, store_->externalChangedURLs().contains(key), store_->deletedURLs().contains(key) });
        // Copied for the callbacks, which outlive this loop. They are set anew on every refresh
        // because the view may have stood for another tab before.
        const QUuid id = tab.id;
        const EditorDomain::EditorGroupID group = groupID_;
        view->onSelect = [self, id, group] {
            if (self && self->store_)
                self->store_->selectTab(id, group);
        };
        view->onClose = [self, id, group] {
            if (self && self->store_)
                self->store_->closeTab(id, group);
        };
        view->onContextMenu = [self, id, tabView = QPointer<EditorWorkbenchTabView>(view)](const QPoint& at) {
            if (!self || !tabView)
                return;
            QMenu* menu = self->makeContextMenu(id, self);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            // Once the menu is gone, whatever it was closed with.
            connect(menu, &QMenu::aboutToHide, tabView.data(), [tabView] {
                QMetaObject::invokeMethod(tabView, [tabView] {
                    if (tabView)
                        tabView->followPointer();
                }, Qt::QueuedConnection);
            });
            menu->popup(at);
        };
        if (isActive)
            activeView = view;
    }
    // Centred when the group gains focus or, while focused, changes tab; in view in any case.
    if (activeView && focused && (!wasFocused_ || shownActiveTab_ != active))
        centresActiveTab_ = true;
    // Both are overwritten only after the comparison above, which needs the values of the previous
    // refresh.
    wasFocused_ = focused;
    shownActiveTab_ = active;
    keepActiveTabInView();
    // Again once the window has laid itself out: a strip shown for the first time has no width yet.
    QMetaObject::invokeMethod(this, &EditorWorkbenchTabStripView::keepActiveTabInView, Qt::QueuedConnection);
}

EditorWorkbenchTabView* EditorWorkbenchTabStripView::activeView() const
{
    // Goes by what the views were last told, not by the store. A hidden view has no place in the
    // row to scroll to.
    for (EditorWorkbenchTabView* view : tabs_) {
        if (view->state().isActive && !view->isHidden())
            return view;
    }
    return nullptr;
}

void EditorWorkbenchTabStripView::keepActiveTabInView()
{
    EditorWorkbenchTabView* view = activeView();
    QWidget* viewport = scroll_->viewport();
    // Returning here leaves centresActiveTab_ set, so a centring asked for before the strip has a
    // width is done by a later call. keepingInView_ stops the nested call that comes through
    // eventFilter when the layout work below resizes the row.
    if (!view || keepingInView_ || !isVisible() || viewport->width() <= 0)
        return;
    keepingInView_ = true;
    // The row takes its new width and places its tabs now, not on a later turn.
    rowLayout_->activate();
    QEvent request(QEvent::LayoutRequest);
    // Sent directly, so the scroll area updates the bar's range before it is used. With the old
    // range, setValue could stop short of a tab just added.
    QCoreApplication::sendEvent(scroll_, &request);
    QScrollBar* bar = scroll_->horizontalScrollBar();
    const int left = view->x();
    const int right = left + view->width();
    // Reads the flag and clears it, so one request centres once. For a tab from 240 to 360 in a
    // viewport 300 wide, centring gives 300 - 150 = 150. Without it, a bar at 0 moves just to 360
    // - 300 = 60.
    if (std::exchange(centresActiveTab_, false))
        bar->setValue((left + right) / 2 - viewport->width() / 2);
    else if (right - bar->value() > viewport->width())
        bar->setValue(right - viewport->width());
    // Comes last so that the left edge wins when the tab is wider than the viewport: for a tab
    // from 120 to 240 and a width of 100, the value 140 is brought back to 120.
    if (left < bar->value())
        bar->setValue(left);
    keepingInView_ = false;
}

// Which entries are enabled is settled here and does not follow later changes of the group. The
// actions hold the store and the strip weakly, and without a store the menu comes back empty.
QMenu* EditorWorkbenchTabStripView::makeContextMenu(const QUuid& tabID, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    if (!store_)
        return menu;
    const auto& state = store_->windowState();
    const auto found = state.groups.constFind(groupID_);
    const qsizetype count = found == state.groups.constEnd() ? 0 : qsizetype(found->tabs.size());
    const qsizetype index = found == state.groups.constEnd() ? -1 : found->indexOfTab(tabID);
    const QPointer<EditorWorkbenchStore> store = store_;
    const EditorDomain::EditorGroupID group = groupID_;
    menu->addAction(tr("Close"), menu, [store, tabID, group] {
        if (store)
            store->closeTab(tabID, group);
    });
    menu->addAction(tr("Close Others"), menu, [store, tabID, group] {
        if (store)
            store->closeOtherTabs(tabID, group);
    })->setEnabled(count >= 2);
    menu->addAction(tr("Close to the Right"), menu, [store, tabID, group] {
        // The tab's index is -1 when it is not in the group, and -1 would pass the second test
        // alone. Of three tabs, the one at index 1 has the entry enabled (1 < 2), the last has
        // not.
        if (store)
            store->closeTabsToRight(tabID, group);
    })->setEnabled(index >= 0 && index < count - 1);
    menu->addSeparator();
    const QPointer<EditorWorkbenchTabStripView> self(this);
    menu->addAction(tr("Split Right"), menu, [self] {
        if (self)
            self->splitGroup(true);
    });
    menu->addAction(tr("Split Down"), menu, [self] {
        if (self)
            self->splitGroup(false);
    });
    return menu;
}

void EditorWorkbenchTabStripView::splitGroup(bool right)
{
    if (!store_)
        return;
    // The group of this strip is split, not whichever is focused.
    store_->focusGroup(groupID_);
    if (right)
        store_->splitRight();
    else
        store_->splitDown();
}

void EditorWorkbenchTabStripView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.14f);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), line);
}

} // namespace EditorWorkbench
