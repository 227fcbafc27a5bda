#include "WorkspacePanel/Views/WorkspacePanelKeyboardFocus.h"

#include "WorkspacePanel/Views/WorkspacePanelFocusRegistration.h"

namespace WorkspacePanel {

WorkspacePanelKeyboardFocus::WorkspacePanelKeyboardFocus(QWidget* panel, QWidget* anchor, WorkspacePanelFocus focus,
    std::shared_ptr<AppMessaging::KavrelloTimerSource> timers, Behaviour behaviour)
    : QObject(panel)
    , focus_(std::move(focus))
    , behaviour_(std::move(behaviour))
    , registration_(new WorkspacePanelFocusRegistration(panel, anchor, timers))
{
    if (behaviour_.claimsAnchor && focus_.targetID)
        reinforcer_ = std::make_unique<PanelFocusReinforcer>(anchor, std::move(timers));
    refresh();
}

// The registration is the anchor's child: it goes with this, so that no request reaches a panel
// being taken down.
WorkspacePanelKeyboardFocus::~WorkspacePanelKeyboardFocus() { delete registration_.data(); }

void WorkspacePanelKeyboardFocus::setHasKeyboardFocus(bool focused)
{
    if (hasKeyboardFocus_ == focused)
        return;
    hasKeyboardFocus_ = focused;
    if (focused && behaviour_.onGained)
        behaviour_.onGained();
    refresh();
}

void WorkspacePanelKeyboardFocus::tapped()
{
    setHasKeyboardFocus(true);
    if (focus_.onFocus)
        focus_.onFocus();
}

void WorkspacePanelKeyboardFocus::refresh()
{
    if (registration_) {
        // Marking the panel registers again, which replaces this closure while it runs: what it
        // needs after that is on the stack.
        registration_->update({ focus_.registry, focus_.targetID, [this] {
                                   WorkspacePanelKeyboardFocus* self = this;
                                   self->setHasKeyboardFocus(true);
                                   if (self->behaviour_.onRequested)
                                       self->behaviour_.onRequested();
                               },
            behaviour_.claimsAnchor });
    }
    if (reinforcer_)
        reinforcer_->update(hasKeyboardFocus_);
}

} // namespace WorkspacePanel
