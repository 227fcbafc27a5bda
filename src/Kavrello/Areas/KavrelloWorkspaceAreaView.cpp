/*
 * Draws one workspace as a split tree of terminal panes with an optional editor, and pushes state
 * into the leaves. An update enters through setInputs, which stores the inputs, derives the tree
 * from them, and hands the split view either a new tree or just new fractions. The split view gets
 * its leaf widgets from makeLeaf, which reads the stored inputs, so these must be in place before
 * the tree is set. The leaves then receive launch, focus and find state, and last their header and
 * status bar. A change of the find controller's pane runs the same path again with the stored
 * inputs.
 */
#include "Kavrello/Areas/KavrelloWorkspaceAreaView.h"

#include "Kavrello/Agents/AgentKind.h"
#include "Kavrello/Keys/ChordContext.h"
#include "Kavrello/Areas/KavrelloPaneLeaf.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Terminal/TerminalFindController.h"
#include "Terminal/TerminalProcesses.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>

namespace Kavrello {

namespace {

// The editor's surface takes a click as a request for the editor's focus.
class EditorLeaf : public QWidget {
public:
    // The surface may be null, which leaves an empty leaf that still takes clicks. The leaf
    // becomes the surface's parent and so its owner in Qt's object tree.
    EditorLeaf(QWidget* surface, std::function<void()> onFocus, std::function<void()> onFocusAdopted)
        : onFocus_(std::move(onFocus))
    {
        setObjectName(QStringLiteral("kavrello.editorLeaf"));
        markAsEditorArea(*this);
        if (surface != nullptr)
            surface->setParent(this);
        surface_ = surface;
        // Clicks on the editors' own widgets never reach the leaf: where the keyboard goes tells.
        connect(qApp, &QApplication::focusChanged, this, [this, adopted = std::move(onFocusAdopted)](QWidget* old, QWidget* now) {
            // Only a move from outside the leaf to a widget inside it counts. Going from one
            // editor widget to another reports nothing, while focus arriving from nowhere (old is
            // null) does. isAncestorOf is false for the leaf itself.
            if (adopted && now && isAncestorOf(now) && !(old && isAncestorOf(old)))
                adopted();
        });
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // surface_ is a QPointer, so it reads as null once the surface has been deleted elsewhere.
        if (surface_)
            surface_->setGeometry(rect());
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (onFocus_)
            onFocus_();
        // The base handler ignores the press, so it goes on to the parent widget after the focus
        // request.
        QWidget::mousePressEvent(event);
    }

private:
    QPointer<QWidget> surface_;
    std::function<void()> onFocus_;
};

} // namespace

// The processes are held by reference and must outlive the view. The leaf factory captures this
// and runs later, when the split view needs a widget.
KavrelloWorkspaceAreaView::KavrelloWorkspaceAreaView(Terminal::TerminalProcesses& processes, Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , processes_(processes)
    , callbacks_(std::move(callbacks))
    , splitView_(new SplitTreeView<>([this](const LayoutLeaf& leaf) { return makeLeaf(leaf); }, this))
{
    // The find bar opens and closes on the pane the shared controller names.
    connect(&Terminal::TerminalFindController::shared(), &Terminal::TerminalFindController::activePaneIDChanged, this,
        [this] { setInputs(inputs_); });
}

// Panes A and B with the editor give a horizontal split of (A, B) and the editor. The editor
// without panes is a single leaf, and neither of them gives no tree.
std::optional<LayoutTree> KavrelloWorkspaceAreaView::layoutTree(const KavrelloWorkspaceArea& area, bool showsEditor)
{
    std::optional<LayoutTree> terminals;
    if (const auto& root = area.terminalLayout.root)
        terminals = Kavrello::layoutTree(*root);
    if (!showsEditor)
        return terminals;
    if (!terminals)
        return LayoutTree::leaf(LayoutLeaf::editor());
    return LayoutTree::split(SplitAxis::horizontal, *terminals, LayoutTree::leaf(LayoutLeaf::editor()));
}

bool KavrelloWorkspaceAreaView::showsEditor() const
{
    // The editor needs all three: an active area, its own visibility flag and a maker. An inactive
    // workspace therefore leaves the editor out of its tree even when its flag is set.
    return inputs_.isAreaActive && inputs_.area.isEditorAreaVisible && inputs_.makeEditor;
}

// Builds the key from the axis and the pane ids on each side, in leaf order, so a rebuilt tree
// with the same arrangement finds its stored share again. One editor leaf anywhere on either side
// means no key.
std::optional<QString> KavrelloWorkspaceAreaView::splitRatioKey(const LayoutTree& tree)
{
    const auto* split = tree.asSplit();
    if (split == nullptr)
        return std::nullopt;
    const auto panes = [](const LayoutTree& side) -> std::optional<QList<TerminalDomain::TerminalPaneID>> {
        QList<TerminalDomain::TerminalPaneID> ids;
        for (const LayoutLeaf& leaf : side.leaves()) {
            if (leaf.isEditor())
                return std::nullopt;
            ids.append(*leaf.pane);
        }
        return ids;
    };
    const auto leading = panes(*split->a);
    const auto trailing = panes(*split->b);
    if (!leading || !trailing)
        return std::nullopt;
    return KavrelloStore::splitRatioKey(terminalSplitAxis(split->axis), *leading, *trailing);
}

// The returned function holds copies of the ratio accessors and the editor flag, not a link to
// inputs_. New inputs therefore need a new source, even when the tree stays the same.
SplitTreeView<>::FractionSource KavrelloWorkspaceAreaView::fractionSource() const
{
    const bool editor = showsEditor();
    return [editor, editorRatio = inputs_.editorRatio, get = inputs_.terminalRatio, set = inputs_.setTerminalRatio](
               const LayoutTree& split, bool isRoot) -> std::optional<SplitTreeView<>::FractionBinding> {
        // The editor beside the panes is the root split.
        if (isRoot && editor)
            return editorRatio;
        const auto key = splitRatioKey(split);
        if (!key || !get || !set)
            return std::nullopt;
        // Clamping happens on reading; a new ratio is handed to the setter as it comes.
        return SplitTreeView<>::FractionBinding { [get, key = *key] { return clampedSplitRatio(get(key)); },
            [set, key = *key](double ratio) { set(key, ratio); } };
    };
}

void KavrelloWorkspaceAreaView::setInputs(Inputs inputs)
{
    // The parameter is a copy of its own, which lets the find signal pass inputs_ back in and have
    // it replaced here.
    inputs_ = std::move(inputs);
    const std::optional<LayoutTree> tree = layoutTree(inputs_.area, showsEditor());
    // An unchanged tree keeps its leaves and gets fresh fraction bindings alone; setTree is kept
    // for a real change in panes, arrangement or editor.
    if (tree != splitView_->tree())
        splitView_->setTree(tree, minimumLeafSize, fractionSource());
    else
        splitView_->setFractions(fractionSource());

    const auto& layout = inputs_.area.terminalLayout;
    const std::optional<QString>& findPane = Terminal::TerminalFindController::shared().activePaneID();
    forEachPaneLeaf([&](const TerminalDomain::TerminalPaneID& id, KavrelloPaneLeaf& paneLeaf) {
        const auto pane = layout.panes.find(id);
        // With no find bar open findPane is empty and equals no id. A leaf whose pane has left the
        // layout does not count as finding either.
        const bool finding = pane != layout.panes.end() && findPane == id.rawValue;
        // The open find bar keeps the keyboard from its terminal.
        const bool active = isPaneFocused(id) && !finding;
        // A pane missing from the layout gets no launch, as there is no folder or agent to derive
        // one from.
        paneLeaf.setPane(pane != layout.panes.end() ? std::optional(terminalLaunch(*pane, QDir::homePath())) : std::nullopt, active);
        paneLeaf.setFindBarOpen(finding, [this, id] {
            // The shared pane is cleared before focus is requested, because a pane the controller
            // still names is passed on as inactive above.
            Terminal::TerminalFindController::shared().setActivePaneID(std::nullopt);
            if (callbacks_.onFocusPane)
                callbacks_.onFocusPane(id);
        });
    });
    refreshChrome();
}

void KavrelloWorkspaceAreaView::forEachPaneLeaf(const std::function<void(const TerminalDomain::TerminalPaneID&, KavrelloPaneLeaf&)>& visit) const
{
    for (const LayoutLeaf& leaf : splitView_->leafValues()) {
        if (leaf.isEditor())
            continue;
        // The cast relies on makeLeaf building a KavrelloPaneLeaf for every leaf that is not the
        // editor. A leaf without a view yet is passed over.
        if (auto* paneLeaf = static_cast<KavrelloPaneLeaf*>(splitView_->leafView(leaf)))
            visit(*leaf.pane, *paneLeaf);
    }
}

// The layout's focused pane alone is not enough: it can stay set while the keyboard is in the
// editor or a side panel, and then focusedTarget makes this false.
bool KavrelloWorkspaceAreaView::isPaneFocused(const TerminalDomain::TerminalPaneID& pane) const
{
    return inputs_.isAreaActive && inputs_.area.terminalLayout.focusedPaneID == pane && inputs_.focusedTarget
        && inputs_.focusedTarget->isTerminalPane(pane);
}

// Asks for each pane's record anew, so it can run on its own when activity changes but the tree
// does not.
void KavrelloWorkspaceAreaView::refreshChrome()
{
    const auto& layout = inputs_.area.terminalLayout;
    forEachPaneLeaf([&](const TerminalDomain::TerminalPaneID& pane, KavrelloPaneLeaf& paneLeaf) {
        const auto dto = inputs_.activity ? inputs_.activity(pane) : std::nullopt;
        if (!dto) {
            // Without a record both bars are cleared. The return leaves just this visit; the
            // remaining panes are still handled.
            paneLeaf.setChrome(std::nullopt, std::nullopt);
            return;
        }
        // Copied into the callbacks so that they hold the handler and record of this refresh and
        // do not reach back into inputs_.
        const auto report = inputs_.onChromeAction;
        // Every callback reports its action with the record of the moment it is chosen.
        auto send = [report, dto = *dto](TerminalChromeAction action) {
            return [report, dto, action] {
                if (report)
                    report(action, dto);
            };
        };
        ProcessHeaderView::Inputs header;
        header.dto = *dto;
        header.isFocused = isPaneFocused(pane);
        // A lone pane offers neither closing nor moving to a new tab; from two panes on, both are
        // offered.
        const bool several = layout.panes.size() > 1;
        header.showsClose = several;
        header.canMoveToNewTab = several;
        header.isFlashing = inputs_.flashingPane == pane;
        if (inputs_.headersDragWindow)
            header.windowDragSpace = QStringLiteral("kavrelloWindow");
        header.availableMoves = inputs_.availableMoves ? inputs_.availableMoves(pane) : std::set<TerminalDomain::TerminalMoveDirection> {};
        header.onClose = send({ TerminalChromeAction::Plain::close });
        // Here the header supplies the action itself, so send, which fixes the action beforehand,
        // does not fit.
        header.onChromeAction = [report, dto = *dto](const TerminalChromeAction& action) {
            if (report)
                report(action, dto);
        };
        ProcessStatusBarView::Inputs statusBar;
        statusBar.dto = *dto;
        statusBar.onOpenFolder = send({ TerminalChromeAction::Plain::openFolder });
        statusBar.onOpenBranch = send({ TerminalChromeAction::Plain::openBranch });
        statusBar.onOpenDiff = send({ TerminalChromeAction::Plain::openDiff });
        statusBar.onOpenPR = send({ TerminalChromeAction::Plain::openPR });
        paneLeaf.setChrome(std::move(header), std::move(statusBar));
    });
}

KavrelloPaneLeaf* KavrelloWorkspaceAreaView::paneLeaf(const TerminalDomain::TerminalPaneID& pane) const
{
    return static_cast<KavrelloPaneLeaf*>(splitView_->leafView(LayoutLeaf::terminal(pane)));
}

// Each editor leaf asks the maker for a surface when it is built. Without a maker it gets null and
// stays empty.
QWidget* KavrelloWorkspaceAreaView::makeLeaf(const LayoutLeaf& leaf)
{
    if (leaf.isEditor())
        return new EditorLeaf(inputs_.makeEditor ? inputs_.makeEditor() : nullptr, callbacks_.onEditorFocus, callbacks_.onEditorFocusAdopted);
    return new KavrelloPaneLeaf(*leaf.pane, processes_,
        { callbacks_.onFocusPane, callbacks_.onPaneFocusAdopted, callbacks_.onOpenFile, callbacks_.onConfirmPaste });
}

void KavrelloWorkspaceAreaView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the split view, so its size has to be passed on here.
    splitView_->setGeometry(rect());
}

KavrelloWorkspaceAreaView::TerminalLaunch KavrelloWorkspaceAreaView::terminalLaunch(const TerminalDomain::TerminalPane& pane,
    const QString& home)
{
    // A URL that is not a local file becomes an empty path and takes the fallback at the end.
    const QString path = pane.cwdURL.isLocalFile() ? pane.cwdURL.toLocalFile() : QString();
    if (!path.isEmpty() && QFileInfo(path).isDir()) {
        std::optional<QString> command;
        if (pane.agentKind) {
            const AgentKind kind = agentKindFromProcessName(*pane.agentKind);
            // The id comes from files and is typed into a shell: only a plain word is resumed.
            const bool named = pane.agentSessionId && !pane.agentSessionId->isEmpty();
            // A missing or empty id still yields a launch command, and an accepted id is passed
            // along with it. An id that restoredPaneSession turns down leaves the command empty:
            // the terminal opens in the folder and runs nothing.
            if (!named || KavrelloStore::restoredPaneSession(pane))
                command = launchCommand(kind, pane.agentSessionId, pane.agentSessionForked);
        }
        return { path, command };
    }
    // The pane's own folder is not usable here, so the agent's command is dropped as well, even
    // when the pane names an agent.
    return { Terminal::TerminalProcesses::launchDirectory(pane.cwdURL, home), std::nullopt };
}

} // namespace Kavrello
