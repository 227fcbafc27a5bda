#pragma once

#include "Kavrello/Areas/KavrelloPaneLeaf.h"
#include "Kavrello/Focus/KavrelloFocusTarget.h"
#include "Kavrello/Panes/TerminalChromeAction.h"
#include "TerminalProcessDomain/TerminalActivityDTO.h"
#include "Shell/SplitTreeView/SplitTreeView.h"
#include "Kavrello/Workspace/KavrelloWorkspaceArea.h"
#include "TerminalDomain/TerminalPane.h"

#include <QWidget>

#include <functional>
#include <set>
#include <optional>

namespace Terminal {
class TerminalProcesses;
}

namespace Kavrello {

// One workspace of a window: its tree of panes and, while it is the active workspace with its
// editor shown, the editor beside them in the same split (terminals leading, editor trailing, the
// root share bound to the workspace's editor ratio). It keeps nothing of its own: each update
// rebuilds the tree from the area, and pane views come from the window's terminal registry.
// Main thread only.
class KavrelloWorkspaceAreaView : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const TerminalDomain::TerminalPaneID&)> onFocusPane;
        std::function<void(const TerminalDomain::TerminalPaneID&)> onPaneFocusAdopted;
        std::function<void()> onEditorFocus;
        // The keyboard went into the editor area some other way than a click on its background (a
        // button there that gives it to a view of its own): the window takes note, moving nothing.
        std::function<void()> onEditorFocusAdopted;
        // A file link followed in a pane's terminal.
        std::function<void(const QUrl& file, int line, int column)> onOpenFile;
        std::function<void(int lineCount, std::function<void()> proceed)> onConfirmPaste;
    };

    struct Inputs {
        KavrelloWorkspaceArea area;
        bool isAreaActive = false;
        // The editor surface's maker; none while the window has no editor.
        std::function<QWidget*()> makeEditor;
        std::optional<KavrelloFocusTarget> focusedTarget;
        SplitTreeView<>::FractionBinding editorRatio;
        // The shares of the pane splits, by split key: what a divider drag or a keyboard resize
        // stored, kept with the window's session.
        std::function<double(const QString& key)> terminalRatio;
        std::function<void(const QString& key, double ratio)> setTerminalRatio;
        // Pane chrome: a pane shows a header and a status bar while it has an activity record.
        std::function<std::optional<TerminalProcessDomain::TerminalActivityDTO>(const TerminalDomain::TerminalPaneID&)> activity;
        std::optional<TerminalDomain::TerminalPaneID> flashingPane;
        std::function<std::set<TerminalDomain::TerminalMoveDirection>(const TerminalDomain::TerminalPaneID&)> availableMoves;
        std::function<void(const TerminalChromeAction&, const TerminalProcessDomain::TerminalActivityDTO&)> onChromeAction;
        // Whether the header may drag the window (the area touches the window's top).
        bool headersDragWindow = true;
    };

    // Where a pane's terminal starts and what it runs first: what its leaf is given.
    using TerminalLaunch = KavrelloPaneLeaf::TerminalLaunch;

    static constexpr double minimumLeafSize = paneMinimumLeafSize;

    KavrelloWorkspaceAreaView(Terminal::TerminalProcesses& processes, Callbacks callbacks, QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return inputs_; }

    // The tree drawn for the inputs: panes (a pane split `vertical` shows side by side), with the
    // editor trailing when it is shown; none without panes and editor.
    static std::optional<LayoutTree> layoutTree(const KavrelloWorkspaceArea& area, bool showsEditor);
    // The key a split of panes keeps its share under; none for a leaf and for the editor's split.
    static std::optional<QString> splitRatioKey(const LayoutTree& split);
    bool showsEditor() const;

    // The pane's folder when it still exists, with the agent's resume command when the pane ran
    // one under a well-formed session id; else the nearest existing folder above it (no command);
    // else `home`.
    static TerminalLaunch terminalLaunch(const TerminalDomain::TerminalPane& pane, const QString& home);

    SplitTreeView<>* splitView() const { return splitView_; }
    // Rebuilds every pane's header and status bar from the current records.
    void refreshChrome();
    KavrelloPaneLeaf* paneLeaf(const TerminalDomain::TerminalPaneID& pane) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeLeaf(const LayoutLeaf& leaf);
    SplitTreeView<>::FractionSource fractionSource() const;
    // Each terminal pane's leaf the split shows, with its pane.
    void forEachPaneLeaf(const std::function<void(const TerminalDomain::TerminalPaneID&, KavrelloPaneLeaf&)>& visit) const;
    // The pane is its active area's focused pane, and the keyboard is in it.
    bool isPaneFocused(const TerminalDomain::TerminalPaneID& pane) const;

    Terminal::TerminalProcesses& processes_;
    Callbacks callbacks_;
    Inputs inputs_;
    SplitTreeView<>* splitView_;
};

} // namespace Kavrello
