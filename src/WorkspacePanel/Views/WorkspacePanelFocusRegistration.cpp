/*
 * Connects a panel to its window's focus registry and keeps the keyboard from getting lost. A
 * registered target receives focus(), runs its callback first and then, if allowed, starts timers
 * that move focus to the anchor. Separately, the reinforcer gives focus to the window's content
 * when a timer finds the window with no focus widget. Both hold widgets through QPointer, so a
 * timer firing after a widget's deletion does nothing.
 */
#include "WorkspacePanel/Views/WorkspacePanelFocusRegistration.h"

#include "AppMessaging/MainThread.h"

#include <QMainWindow>

namespace WorkspacePanel {

using FocusManagement::FocusRegistry;

QWidget* windowContent(QWidget* window)
{
    if (auto* main = qobject_cast<QMainWindow*>(window); main && main->centralWidget())
        return main->centralWidget();
    return window;
}

// False when nothing has focus, or when the window or its content has it: neither counts as a
// deliberate choice by the user.
bool windowFocusIsHeldElsewhere(const QWidget* window)
{
    const QWidget* focused = window ? window->focusWidget() : nullptr;
    return focused && focused != window && focused != windowContent(const_cast<QWidget*>(window));
}

WorkspacePanelFocusRegistration::WorkspacePanelFocusRegistration(
    QWidget* panel, QWidget* anchor, std::shared_ptr<AppMessaging::KavrelloTimerSource> timers)
    : QObject(anchor)
    , panel_(panel)
    , anchor_(anchor)
    , timers_(std::move(timers))
{
}

WorkspacePanelFocusRegistration::~WorkspacePanelFocusRegistration() { unregister(); }

void WorkspacePanelFocusRegistration::update(Configuration configuration)
{
    Q_ASSERT(AppMessaging::isMainThread());
    onFocus_ = std::move(configuration.onFocus);
    shouldClaimFirstResponder_ = configuration.shouldClaimFirstResponder;
    const std::shared_ptr<FocusRegistry> held = registry_.lock();
    const std::shared_ptr<FocusRegistry> given = configuration.registry.lock();
    // Must come before the members are overwritten, because unregister() reads the old registry
    // and id from them.
    if (held != given || targetID_ != configuration.targetID)
        unregister();
    registry_ = given;
    targetID_ = configuration.targetID;
    // Every update registers again: someone else may have taken the id in between.
    if (given && targetID_)
        given->registerTarget(*this, *targetID_);
}

void WorkspacePanelFocusRegistration::unregister()
{
    // The registry is held weakly and may already be gone; then there is nothing to withdraw and
    // only the members are reset.
    if (const std::shared_ptr<FocusRegistry> registry = registry_.lock(); registry && targetID_)
        registry->unregisterTarget(*targetID_);
    registry_.reset();
    targetID_.reset();
}

void WorkspacePanelFocusRegistration::focus(const FocusManagement::FocusRequest&)
{
    if (onFocus_)
        onFocus_();
    if (shouldClaimFirstResponder_)
        claimFirstResponder();
}

void WorkspacePanelFocusRegistration::claimFirstResponder()
{
    // Drops timers that have fired, so repeated requests do not pile them up; those still pending
    // stay and will fire.
    std::erase_if(claims_, [](const std::unique_ptr<AppMessaging::KavrelloTimer>& timer) { return !timer->isActive(); });
    // Attempt 0 may take focus from a widget outside the panel, since it answers the request
    // itself. The attempts at 40 and 120 ms give way to such a widget.
    for (std::size_t attempt = 0; attempt < claimDelays.size(); ++attempt) {
        auto timer = timers_->makeTimer();
        timer->start(claimDelays[attempt], [panel = panel_, anchor = anchor_, attempt] {
            QWidget* window = anchor ? anchor->window() : nullptr;
            if (!window || window->focusWidget() == anchor)
                return;
            // The panel has the keyboard already: a click put it in one of its fields.
            if (panel && panel->isAncestorOf(window->focusWidget()))
                return;
            // A later attempt leaves focus with whoever took it since the request.
            if (attempt != 0 && windowFocusIsHeldElsewhere(window))
                return;
            anchor->setFocus(Qt::OtherFocusReason);
        });
        claims_.push_back(std::move(timer));
    }
}

PanelFocusReinforcer::PanelFocusReinforcer(QWidget* view, std::shared_ptr<AppMessaging::KavrelloTimerSource> timers)
    : view_(view)
    , timers_(std::move(timers))
{
}

void PanelFocusReinforcer::update(bool isActive)
{
    QWidget* window = view_ ? view_->window() : nullptr;
    if (!isActive || !window)
        return;
    items_.clear(); // cancels the earlier series
    for (const int delay : panelDelays) {
        auto item = timers_->makeTimer();
        item->start(delay, [window = QPointer<QWidget>(window)] {
            // focusWidget() is the window's remembered focus child, set even while the window is
            // inactive, so this does not take an inactive window for one that lost its focus.
            if (!window || window->focusWidget())
                return;
            windowContent(window)->setFocus(Qt::OtherFocusReason);
        });
        items_.push_back(std::move(item));
    }
}

} // namespace WorkspacePanel
