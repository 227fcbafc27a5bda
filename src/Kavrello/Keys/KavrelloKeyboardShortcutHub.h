#pragma once

#include "Kavrello/Keys/KavrelloKeyNormalizer.h"
#include "Kavrello/Keys/KavrelloKeyboardShortcutHandler.h"
#include "Lifecycle/Disposable.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QWindow;

namespace Kavrello {

// The one place key presses enter the application's shortcuts: an application event filter that
// sees each press once, at its window, before Qt's shortcut map (no menu action fires first) and
// before the focused widget, and sees modifier presses and releases too. Each window registers its
// handler; a press goes to the handler of its window, or, while only one window is registered, of
// the window a dialog or popup belongs to. Main thread only.
class KavrelloKeyboardShortcutHub : public QObject {
    Q_OBJECT

public:
    // Removes its handler from the hub when disposed (the window's disposables do that).
    class Registration : public Lifecycle::Disposable {
    public:
        Registration(std::shared_ptr<KavrelloKeyboardShortcutHandler> handler, QPointer<KavrelloKeyboardShortcutHub> hub);

        // The window whose presses this handler gets; unset until the window is known.
        QWidget* window() const { return window_; }
        void setWindow(QWidget* window) { window_ = window; }
        const std::shared_ptr<KavrelloKeyboardShortcutHandler>& handler() const { return handler_; }
        bool isDisposed() const { return isDisposed_; }
        void dispose() override;

    private:
        QPointer<QWidget> window_;
        std::shared_ptr<KavrelloKeyboardShortcutHandler> handler_;
        QPointer<KavrelloKeyboardShortcutHub> hub_;
        bool isDisposed_ = false;
    };

    // The application's hub; installs nothing until a window registers.
    static KavrelloKeyboardShortcutHub& shared();

    // A hub reading presses in the given layout (the user's, by default).
    explicit KavrelloKeyboardShortcutHub(const KavrelloKeyboardLayout* layout = nullptr, QObject* parent = nullptr);

    // Installs the event filter on first use; it stays installed.
    std::shared_ptr<Registration> registerHandler(std::shared_ptr<KavrelloKeyboardShortcutHandler> handler);
    bool isMonitorInstalled() const { return !monitoredApplication_.isNull(); }
    int registrationCount() const { return int(registrations_.size()); }

    // Hands the press to its window's handler; true when it is to be swallowed.
    bool route(QWindow* window, const QKeyEvent& event, const KavrelloKeyPress& press);

    // Whether Control is held now, as the key events of the application's windows tell (from the
    // first registration on). A release while none of them has the keyboard is never seen, so
    // the platform is asked again whenever the keyboard moves to or from one of them.
    bool isControlHeld() const { return controlHeld_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void remove(const Registration* registration);
    std::shared_ptr<KavrelloKeyboardShortcutHandler> handlerFor(QWindow* window) const;
    bool decide(QWindow* window, const QKeyEvent& event);
    void noteControl(const QKeyEvent& event);
    void askPlatformForControl();

    // The decision taken at a press's shortcut override, for the key press that follows it.
    struct Pending {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        quint32 nativeScanCode = 0;
        bool isAutoRepeat = false;
        bool swallow = false;
        QPointer<QWindow> window;
    };

    KavrelloKeyNormalizer normalizer_;
    std::vector<std::shared_ptr<Registration>> registrations_;
    std::optional<Pending> pending_;
    // The application whose events the hub sees: a later application (a test's next one) gets the
    // monitor again.
    QPointer<QCoreApplication> monitoredApplication_;
    bool controlHeld_ = false;
};

} // namespace Kavrello
