#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QTimer;

namespace Kavrello {

class KavrelloStatusElement;
class KavrelloStore;

// The invisible views that publish a window's state to interface tests as status elements, each
// kept current by an 80 ms probe that writes only what changed. A view made with its probes off
// (any launch but an interface test's) keeps its first texts and starts no timer.

// "kavrello.visibleTerminalState": the watched pane's view state ("none" without a pane,
// "missing" when no window holds it).
class KavrelloTerminalStateStatus : public QWidget {
    Q_OBJECT
public:
    KavrelloTerminalStateStatus(const QString& paneID, bool probesEnabled, QWidget* parent = nullptr);

    // The next computation watches this pane.
    void setPaneID(const QString& paneID);
    KavrelloStatusElement* element() const { return element_; }
    bool isProbing() const { return timer_ != nullptr; }

    static QString stateText(const QString& paneID);

private:
    void update();

    QString paneID_;
    bool probesEnabled_;
    KavrelloStatusElement* element_;
    QTimer* timer_ = nullptr;
};

// "kavrello.terminal.automationState", ".lastCommand", ".find", ".appearance" and
// ".lastOpenedLink".
class KavrelloTerminalAutomationStatus : public QWidget {
    Q_OBJECT
public:
    KavrelloTerminalAutomationStatus(const QString& paneID, bool probesEnabled, QWidget* parent = nullptr);

    void setPaneID(const QString& paneID);
    KavrelloStatusElement* element(const QString& identifier) const;
    bool isProbing() const { return timer_ != nullptr; }

    // "fontSize=<n> theme=<name|default> scrollback=<lines>".
    static QString appearanceText();
    // "visible=<true|false> query=<last query>".
    static QString findText();

private:
    void refresh();

    QString paneID_;
    bool probesEnabled_;
    QList<KavrelloStatusElement*> elements_;
    QTimer* timer_ = nullptr;
};

// "kavrello.realFirstResponder" and "kavrello.keyboardDiagnostics", laid over the window by its
// root view on interface-test launches.
class KavrelloFirstResponderStatusOverlay : public QWidget {
    Q_OBJECT
public:
    explicit KavrelloFirstResponderStatusOverlay(bool probesEnabled, QWidget* parent = nullptr);

    KavrelloStatusElement* kind() const { return kind_; }
    KavrelloStatusElement* keyboardDiagnostics() const { return keyboardDiagnostics_; }
    bool isProbing() const { return timer_ != nullptr; }

    // What really has the keyboard in the application's current window: "textField", "textView",
    // "rightPanel", "terminal", "none", or the focused widget's class name.
    static QString currentKind();
    // The same for one widget (none: "none").
    static QString kindOf(const QWidget* widget);

private:
    KavrelloStatusElement* kind_;
    KavrelloStatusElement* keyboardDiagnostics_;
    QTimer* timer_ = nullptr;
};

// "kavrello.closeConfirmation", "kavrello.toast.last", "kavrello.toast.visibleCount" from the
// shared automation state, and "kavrello.windowCount" from its own probe.
class KavrelloAutomationDiagnosticsOverlay : public QWidget {
    Q_OBJECT
public:
    KavrelloAutomationDiagnosticsOverlay(const QString& windowCount, bool probesEnabled, QWidget* parent = nullptr);

    KavrelloStatusElement* element(const QString& identifier) const;
    bool isProbing() const { return timer_ != nullptr; }

    // The visible main windows: dialogs, tool windows (toasts among them) and popups not counted.
    static QString windowCountText();

private:
    void publish();

    QList<KavrelloStatusElement*> elements_;
    QTimer* timer_ = nullptr;
};

// The column of status views a window carries on interface-test launches, over its shell view:
// the terminal views watch the active workspace's focused pane, recomputed once per turn of the
// event loop after the store changes.
class KavrelloAccessibilityStatusOverlay : public QWidget {
    Q_OBJECT
public:
    KavrelloAccessibilityStatusOverlay(KavrelloStore& store, bool probesEnabled, QWidget* parent = nullptr);

    KavrelloTerminalStateStatus* terminalState() const { return terminalState_; }
    KavrelloTerminalAutomationStatus* terminalAutomation() const { return terminalAutomation_; }
    KavrelloAutomationDiagnosticsOverlay* automationDiagnostics() const { return automationDiagnostics_; }

    // The active workspace's focused pane, or "none".
    static QString watchedPaneID(const KavrelloStore& store);

private:
    void scheduleRefresh();

    KavrelloStore& store_;
    KavrelloTerminalStateStatus* terminalState_;
    KavrelloTerminalAutomationStatus* terminalAutomation_;
    KavrelloAutomationDiagnosticsOverlay* automationDiagnostics_;
    bool refreshScheduled_ = false;
};

} // namespace Kavrello
