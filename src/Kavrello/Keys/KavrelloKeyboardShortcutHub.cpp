/*
 * Filters the application's key events and lets the handler registered for the event's window
 * decide whether each goes further. Qt offers a press as a shortcut override before the key press
 * itself, so the decision is made at the override, kept in pending_, and reused for the matching
 * press; the handler thus runs once per press. Registrations tie handlers to windows and stay in
 * the hub until disposed. Control's state is tracked beside this, from key events and from the
 * platform when focus moves.
 */
#include "Kavrello/Keys/KavrelloKeyboardShortcutHub.h"

#include "Kavrello/Keys/KavrelloKeyboardLayout.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWindow>

namespace Kavrello {

KavrelloKeyboardShortcutHub::Registration::Registration(
    std::shared_ptr<KavrelloKeyboardShortcutHandler> handler, QPointer<KavrelloKeyboardShortcutHub> hub)
    : handler_(std::move(handler))
    , hub_(std::move(hub))
{
}

void KavrelloKeyboardShortcutHub::Registration::dispose()
{
    if (isDisposed_)
        return;
    // Set before the removal, because the hub's reference may be the last one and dropping it
    // would destroy this object.
    isDisposed_ = true;
    if (hub_)
        hub_->remove(this);
}

KavrelloKeyboardShortcutHub& KavrelloKeyboardShortcutHub::shared()
{
    // Created on first use and never deleted. Taking the shared layout here also loads it, so the
    // application should exist by then for the X server's keymap to be found.
    static auto* hub = new KavrelloKeyboardShortcutHub(&KavrelloKeyboardLayout::shared());
    return *hub;
}

KavrelloKeyboardShortcutHub::KavrelloKeyboardShortcutHub(const KavrelloKeyboardLayout* layout, QObject* parent)
    : QObject(parent)
    , normalizer_(layout)
{
}

std::shared_ptr<KavrelloKeyboardShortcutHub::Registration> KavrelloKeyboardShortcutHub::registerHandler(
    std::shared_ptr<KavrelloKeyboardShortcutHandler> handler)
{
    // The pointer clears itself when the application is destroyed, so the next registration
    // installs the filter on the new one. With no application yet, the handler is still stored and
    // a later registration installs the filter.
    if (monitoredApplication_.isNull() && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
        monitoredApplication_ = QCoreApplication::instance();
        if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            connect(gui, &QGuiApplication::focusWindowChanged, this, &KavrelloKeyboardShortcutHub::askPlatformForControl);
            // Control may already be down before the filter sees its first event.
            askPlatformForControl();
        }
    }
    auto registration = std::make_shared<Registration>(std::move(handler), QPointer(this));
    // The hub shares ownership: dropping the returned pointer does not unregister the handler,
    // only dispose does.
    registrations_.push_back(registration);
    return registration;
}

void KavrelloKeyboardShortcutHub::remove(const Registration* registration)
{
    std::erase_if(registrations_, [&](const auto& entry) { return entry.get() == registration; });
}

std::shared_ptr<KavrelloKeyboardShortcutHandler> KavrelloKeyboardShortcutHub::handlerFor(QWindow* window) const
{
    if (window == nullptr)
        return nullptr;
    for (const auto& registration : registrations_) {
        // A registration whose window is unset, destroyed or without a native handle yet is passed
        // over.
        const QWidget* registered = registration->window();
        if (registered != nullptr && registered->windowHandle() == window)
            return registration->handler();
    }
    // With one window, its dialogs and popups are its own; other top-levels (a settings window)
    // are not, so their keys never act on its panes.
    if (registrations_.size() == 1) {
        const QWidget* registered = registrations_.front()->window();
        const QWindow* owner = registered != nullptr ? registered->windowHandle() : nullptr;
        // Walks up the whole chain, so a dialog opened from another dialog still reaches the main
        // window in two steps. Without an owner the loop does not run.
        for (const QWindow* parent = window->transientParent(); owner != nullptr && parent != nullptr;
             parent = parent->transientParent()) {
            if (parent == owner)
                return registrations_.front()->handler();
        }
    }
    return nullptr;
}

bool KavrelloKeyboardShortcutHub::route(QWindow* window, const QKeyEvent& event, const KavrelloKeyPress& press)
{
    // Held here: handling may close the window and dispose its registration.
    const std::shared_ptr<KavrelloKeyboardShortcutHandler> handler = handlerFor(window);
    return handler != nullptr && handler->handle(event, press);
}

bool KavrelloKeyboardShortcutHub::decide(QWindow* window, const QKeyEvent& event)
{
    // A menu tracks the keyboard itself while it is open.
    if (qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr)
        return false;
    // A held modifier repeats without changing anything.
    if (event.isAutoRepeat() && KavrelloKeyNormalizer::isModifierKey(event.key()))
        return false;
    return route(window, event, normalizer_.normalize(event));
}

void KavrelloKeyboardShortcutHub::noteControl(const QKeyEvent& event)
{
    if (event.isAutoRepeat())
        return;
    // A modifier's own event may carry the state before it: Control's says itself.
    if (event.key() == Qt::Key_Control)
        controlHeld_ = event.type() == QEvent::KeyPress;
    else
        controlHeld_ = event.modifiers().testFlag(Qt::ControlModifier);
}

void KavrelloKeyboardShortcutHub::askPlatformForControl()
{
    controlHeld_ = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool KavrelloKeyboardShortcutHub::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // Done before the window check below, and whatever the handler decides, so a swallowed press
    // still updates the state. Overrides are skipped because they only announce a press.
    if (type != QEvent::ShortcutOverride)
        noteControl(static_cast<const QKeyEvent&>(*event));
    // A press reaches its window first, then the focused widget and its parents: look at it once,
    // at the window.
    if (!watched->isWindowType())
        return false;
    auto* window = static_cast<QWindow*>(watched);
    auto& key = static_cast<QKeyEvent&>(*event);

    switch (type) {
    case QEvent::ShortcutOverride: {
        const bool swallow = decide(window, key);
        // Kept even when the answer is no, so that the press that follows does not ask the handler
        // a second time.
        pending_ = Pending { key.key(), key.modifiers(), key.nativeScanCode(), key.isAutoRepeat(), swallow, window };
        // An accepted override makes Qt skip its shortcut map and send the key press, which is
        // then swallowed below.
        if (swallow)
            key.accept();
        return swallow;
    }
    case QEvent::KeyPress: {
        // Every field must agree. If Ctrl+P was swallowed at its override, the same Ctrl+P press
        // returns true here without running the action again; a press with another scan code or
        // window is decided afresh.
        if (pending_ && pending_->window == window && pending_->key == key.key() && pending_->modifiers == key.modifiers()
            && pending_->nativeScanCode == key.nativeScanCode() && pending_->isAutoRepeat == key.isAutoRepeat()) {
            const bool swallow = pending_->swallow;
            pending_.reset();
            return swallow;
        }
        // No override came first (Qt's shortcut map was inside a sequence).
        pending_.reset();
        return decide(window, key);
    }
    default:
        // Only releases get here. They end any pending decision, so it cannot be applied to a
        // later press of the same key.
        pending_.reset();
        // Of releases, only a modifier's changes anything.
        if (!KavrelloKeyNormalizer::isModifierKey(key.key()))
            return false;
        return decide(window, key);
    }
}

} // namespace Kavrello
