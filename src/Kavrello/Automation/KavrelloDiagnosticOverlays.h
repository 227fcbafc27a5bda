#pragma once

#include "Kavrello/Focus/KavrelloFocusTarget.h"
#include "Kavrello/Automation/KavrelloLayoutFrames.h"
#include "Kavrello/Automation/KavrelloStatusElement.h"
#include "Kavrello/Editor/KavrelloEditorStoreInterface.h"
#include "ShellDomain/ShellLayoutState.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace WorkspacePanel {
class GitPanelStore;
}
namespace WorkspacePanelDomain {
struct SearchPanelState;
}

namespace Kavrello {

class KavrelloFocusCoordinator;

class KavrelloStore;
class KavrelloWorkspacePanelModel;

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

// The right panel's state as twelve "rightPanel." elements: the tab shown, the file tree's
// selection and row count, the search's selected result and query, and the source-control
// selection, count, status, roots, diff files and commit message. Recomputed once per turn of the
// event loop after the panel's model or one of its three stores changes.
class KavrelloWorkspacePanelAccessibilityOverlay : public QWidget {
    Q_OBJECT
public:
    explicit KavrelloWorkspacePanelAccessibilityOverlay(std::shared_ptr<KavrelloWorkspacePanelModel> model, QWidget* parent = nullptr);

    KavrelloStatusElement* element(const QString& identifier) const;

    // The path of the first result with the selected id; "none" without a selection or a match.
    static QString selectedResultText(const WorkspacePanelDomain::SearchPanelState& state);
    // The path of the first listed changed file with the selected id; "none" without a selection
    // or when its group or repository is collapsed.
    static QString selectedResourceText(const WorkspacePanel::GitPanelStore& store);

private:
    void refresh();

    std::shared_ptr<KavrelloWorkspacePanelModel> model_;
    QList<KavrelloStatusElement*> elements_;
    bool refreshScheduled_ = false;
};

// The column of status views a window carries on interface-test launches, over its shell view:
// the window's workspaces, focus, indexing, layout and terminals, the terminal views that watch
// the active workspace's focused pane, the active workspace's editor, and the shared automation
// values. Every text is recomputed once per turn of the event loop after an observed store (the
// editor store's active editor among them) changes or new frames come.
class KavrelloAccessibilityStatusOverlay : public QWidget {
    Q_OBJECT
public:
    KavrelloAccessibilityStatusOverlay(KavrelloStore& store, std::shared_ptr<KavrelloFocusCoordinator> focusCoordinator,
        std::shared_ptr<KavrelloWorkspacePanelModel> workspacePanelModel, bool probesEnabled, QWidget* parent = nullptr);

    // Where the shell view last measured the window's regions.
    void setLayoutFrames(const KavrelloLayoutFrames& frames);
    // The element of this column with that identifier; null when it has none.
    KavrelloStatusElement* element(const QString& identifier) const;
    KavrelloTerminalStateStatus* terminalState() const { return terminalState_; }
    KavrelloTerminalAutomationStatus* terminalAutomation() const { return terminalAutomation_; }
    KavrelloAutomationDiagnosticsOverlay* automationDiagnostics() const { return automationDiagnostics_; }
    KavrelloWorkspacePanelAccessibilityOverlay* workspacePanel() const { return workspacePanel_; }

    // The active workspace's focused pane, or "none".
    static QString watchedPaneID(const KavrelloStore& store);
    // "center" for a pane and for the editor, the panel's or palette's name, "none".
    static QString focusTargetText(const std::optional<KavrelloFocusTarget>& target);
    // "indexing", "idle" (nothing indexed) or "ready".
    static QString indexPhaseText(const KavrelloIndexingProgress& progress);
    // "left=true:260 right=false:320 bottom=false:220 status=true".
    static QString shellLayoutText(const ShellDomain::ShellLayoutState& layout);
    // The "kavrello.editor." identifiers with their texts, in the column's order.
    static QList<std::pair<QString, QString>> editorTexts(const EditorWorkbench::EditorWorkbenchDiagnosticSnapshot& snapshot);

private:
    KavrelloStatusElement* add(const char* identifier, bool exposesValue);
    void refresh();

    KavrelloStore& store_;
    std::shared_ptr<KavrelloFocusCoordinator> focusCoordinator_;
    KavrelloLayoutFrames frames_;
    QList<KavrelloStatusElement*> elements_;
    // The editor's, in `editorTexts` order; also among `elements_`.
    QList<KavrelloStatusElement*> editorElements_;
    KavrelloTerminalStateStatus* terminalState_ = nullptr;
    KavrelloTerminalAutomationStatus* terminalAutomation_ = nullptr;
    KavrelloAutomationDiagnosticsOverlay* automationDiagnostics_ = nullptr;
    KavrelloWorkspacePanelAccessibilityOverlay* workspacePanel_ = nullptr;
    bool refreshScheduled_ = false;
};

} // namespace Kavrello
