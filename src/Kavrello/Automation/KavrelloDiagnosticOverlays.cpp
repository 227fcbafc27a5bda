/*
 * Mirrors application state as text into invisible status elements that are looked up by
 * identifier. Texts arrive in two ways: change signals, several of which may be gathered into one
 * refresh on the next turn of the event loop, and timers that poll where probes are enabled. The
 * accessibility overlay builds the other holders except the first-responder one, and its refresh
 * passes the watched pane down to the two terminal holders. Several refreshes fill their elements
 * by position, so the order in which elements are created and the order of the computed texts must
 * be changed together.
 */
#include "Kavrello/Automation/KavrelloDiagnosticOverlays.h"

#include "Kavrello/Automation/KavrelloAutomationDiagnostics.h"
#include "Kavrello/Focus/KavrelloFocusCoordinator.h"
#include "Kavrello/Automation/KavrelloStatusElement.h"
#include "Kavrello/Automation/KavrelloLaunchConfiguration.h"
#include "Kavrello/Keys/KavrelloKeyboardShortcutHandler.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Settings/SettingsStore.h"
#include "Terminal/TerminalFindController.h"
#include "Terminal/TerminalFontSettings.h"
#include "Terminal/TerminalProcessesRegistry.h"
#include "Terminal/TerminalStartValues.h"
#include "Terminal/TerminalThemeStore.h"
#include "Kavrello/SidebarModel/KavrelloWorkspacePanelModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <cmath>

namespace Kavrello {

namespace {

// A polled text can trail the real state by about this long.
constexpr int probeIntervalMs = 80;

// The probe's timer on the main loop; it goes with its owner.
QTimer* startProbe(QObject* owner, std::function<void()> tick)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(probeIntervalMs);
    QObject::connect(timer, &QTimer::timeout, owner, std::move(tick));
    // The first tick comes one interval later, so callers write a first text themselves.
    timer->start();
    return timer;
}

// Invisible, takes no input, and lays its elements one on another.
void makeInvisibleHolder(QWidget* widget)
{
    // One pixel is all the holder takes up. Mouse events pass through it and it stays out of the
    // tab order, so it does not disturb the window under test.
    widget->setFixedSize(1, 1);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->setFocusPolicy(Qt::NoFocus);
}

// Returns the first match, or null for an unknown identifier.
KavrelloStatusElement* findElement(const QList<KavrelloStatusElement*>& elements, const QString& identifier)
{
    for (KavrelloStatusElement* element : elements) {
        if (element->identifier() == identifier)
            return element;
    }
    return nullptr;
}

// Serves both as the text for "nothing to show" and as the pane id that stands for no pane, so the
// comparisons with a pane id below depend on this exact value.
const QString none = QStringLiteral("none");

// Many changes in one turn of the event loop make one recomputation, on the next turn.
void refreshOnNextTurn(QObject* owner, bool& scheduled, std::function<void()> refresh)
{
    // A call made while one is pending is dropped together with its refresh function. That works
    // because the callers sharing a flag pass the same refresh, which reads the state when it
    // runs.
    if (scheduled)
        return;
    scheduled = true;
    // The flag is captured by reference and must be a member of the owner: the timer does not fire
    // once the owner is gone, so the reference stays valid for as long as it can be used.
    QTimer::singleShot(0, owner, [&scheduled, refresh = std::move(refresh)] {
        // Cleared before the refresh, so that a change caused by the refresh itself can schedule
        // another one.
        scheduled = false;
        refresh();
    });
}

} // namespace

// ---- Terminal state -------------------------------------------------------------------------------

KavrelloTerminalStateStatus::KavrelloTerminalStateStatus(const QString& paneID, bool probesEnabled, QWidget* parent)
    : QWidget(parent)
    , paneID_(paneID)
    , probesEnabled_(probesEnabled)
    , element_(new KavrelloStatusElement(QStringLiteral("kavrello.visibleTerminalState"), none, true, this))
{
    makeInvisibleHolder(this);
    // This is the class's own update, which hides QWidget::update: it recomputes the text and does
    // not ask for a repaint.
    update();
}

QString KavrelloTerminalStateStatus::stateText(const QString& paneID)
{
    // The placeholder is answered here, so the registry is not asked about a pane of that name.
    if (paneID == none)
        return none;
    return Terminal::TerminalProcessesRegistry::viewDiagnostics(TerminalDomain::TerminalPaneID(paneID));
}

void KavrelloTerminalStateStatus::setPaneID(const QString& paneID)
{
    paneID_ = paneID;
    update();
}

void KavrelloTerminalStateStatus::update()
{
    // Without probes the element keeps the text it was built with and no timer is started.
    if (!probesEnabled_)
        return;
    // Written on a later turn, and only if still different then.
    if (const QString text = stateText(paneID_); text != element_->text()) {
        QTimer::singleShot(0, this, [this, text] { element_->setText(text); });
    }
    // Started once. Each tick reads paneID_ anew, so switching panes needs no restart.
    if (!timer_)
        timer_ = startProbe(this, [this] { element_->setText(stateText(paneID_)); });
}

// ---- Terminal automation --------------------------------------------------------------------------

KavrelloTerminalAutomationStatus::KavrelloTerminalAutomationStatus(const QString& paneID, bool probesEnabled, QWidget* parent)
    : QWidget(parent)
    , paneID_(paneID)
    , probesEnabled_(probesEnabled)
{
    makeInvisibleHolder(this);
    // The positions here are those of the texts in refresh. With probes off these starting texts
    // remain, which is why find and appearance already have their full form.
    const std::pair<const char*, QString> starts[] = {
        { "kavrello.terminal.automationState", none },
        { "kavrello.terminal.lastCommand", none },
        { "kavrello.terminal.find", QStringLiteral("visible=false query=") },
        { "kavrello.terminal.appearance", QStringLiteral("fontSize=12 theme=default scrollback=10000") },
        { "kavrello.terminal.lastOpenedLink", none },
    };
    for (const auto& [identifier, text] : starts)
        elements_.append(new KavrelloStatusElement(QString::fromLatin1(identifier), text, true, this));
    // Has to follow the loop: with probes on it refreshes at once, and the elements must exist by
    // then.
    setPaneID(paneID);
}

KavrelloStatusElement* KavrelloTerminalAutomationStatus::element(const QString& identifier) const
{
    return findElement(elements_, identifier);
}

QString KavrelloTerminalAutomationStatus::findText()
{
    const Terminal::TerminalFindController& find = Terminal::TerminalFindController::shared();
    // Both values go into one arg call, which replaces the markers in a single pass; a query that
    // itself contains "%1" is shown unchanged.
    return QStringLiteral("visible=%1 query=%2").arg(find.activePaneID() ? QStringLiteral("true") : QStringLiteral("false"), find.lastQuery());
}

// With a font size of 12.5 and no chosen theme the text begins "fontSize=13 theme=default".
QString KavrelloTerminalAutomationStatus::appearanceText()
{
    const Settings::SettingsStore& settings = Settings::SettingsStore::standard();
    // Halves away from zero.
    const long fontSize = std::lround(Terminal::TerminalFontSettings::fontSize(settings));
    const std::optional<QString> theme = Terminal::TerminalThemeStore::standard().selectedThemeName();
    return QStringLiteral("fontSize=%1 theme=%2 scrollback=%3")
        .arg(fontSize)
        .arg(theme.value_or(QStringLiteral("default")))
        .arg(Terminal::scrollbackLines(settings));
}

// The id is stored even without probes, but then nothing is read. Otherwise the texts change at
// once and do not wait for the next tick.
void KavrelloTerminalAutomationStatus::setPaneID(const QString& paneID)
{
    paneID_ = paneID;
    if (!probesEnabled_)
        return;
    refresh();
    if (!timer_)
        timer_ = startProbe(this, [this] { refresh(); });
}

void KavrelloTerminalAutomationStatus::refresh()
{
    namespace Registry = Terminal::TerminalProcessesRegistry;
    // This is the one text that depends on the pane. The other four describe shared state and are
    // refreshed even when no pane is watched.
    const QString state = paneID_ == none ? none : Registry::screenDiagnostics(TerminalDomain::TerminalPaneID(paneID_));
    // One text for each element, in the order the constructor created them; a new element needs
    // its text at the same position.
    const QString texts[] = { state, Registry::lastCommandDiagnostics(), findText(), appearanceText(), Registry::lastOpenedLinkDiagnostics() };
    for (int i = 0; i < elements_.size(); ++i)
        elements_[i]->setText(texts[i]);
}

// ---- First responder and keys ---------------------------------------------------------------------

KavrelloFirstResponderStatusOverlay::KavrelloFirstResponderStatusOverlay(bool probesEnabled, QWidget* parent)
    : QWidget(parent)
    , kind_(new KavrelloStatusElement(QStringLiteral("kavrello.realFirstResponder"), QStringLiteral("unknown"), false, this))
    , keyboardDiagnostics_(new KavrelloStatusElement(QStringLiteral("kavrello.keyboardDiagnostics"), none, false, this))
{
    makeInvisibleHolder(this);
    // Without probes the kind stays "unknown", which differs from "none", the answer when nothing
    // has focus.
    if (!probesEnabled)
        return;
    // Written now because the timer's first tick is still an interval away.
    kind_->setText(currentKind());
    keyboardDiagnostics_->setText(KavrelloKeyboardShortcutHandler::keyboardShortcutTrace());
    timer_ = startProbe(this, [this] {
        kind_->setText(currentKind());
        keyboardDiagnostics_->setText(KavrelloKeyboardShortcutHandler::keyboardShortcutTrace());
    });
}

// With no active window, as when another application is in front, the first visible top-level
// widget that is not minimized is used, so focus can still be reported.
QString KavrelloFirstResponderStatusOverlay::currentKind()
{
    QWidget* window = QApplication::activeWindow();
    if (window == nullptr) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* candidate : windows) {
            if (candidate->isWindow() && candidate->isVisible() && !candidate->isMinimized()) {
                window = candidate;
                break;
            }
        }
    }
    if (window == nullptr)
        return none;
    // A window remembers its focus widget while it is inactive, so this also works for the
    // fallback window.
    return kindOf(window->focusWidget());
}

// Checks the Qt text classes by type first and then matches parts of the class name, ignoring
// case. A class that fits no rule is reported under its own name.
QString KavrelloFirstResponderStatusOverlay::kindOf(const QWidget* widget)
{
    if (widget == nullptr)
        return none;
    if (qobject_cast<const QLineEdit*>(widget))
        return QStringLiteral("textField");
    if (qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget))
        return QStringLiteral("textView");
    // The name comes from the meta-object, so a subclass without Q_OBJECT appears under its
    // nearest base that has it.
    QString name = QString::fromLatin1(widget->metaObject()->className());
    // Strips the namespace before matching, so that a class is not called a terminal merely for
    // living in a Terminal namespace: "Terminal::FindBar" becomes "FindBar". Without "::" the
    // position is -1, and mid then returns the whole name.
    name = name.mid(name.lastIndexOf(QLatin1String("::")) + (name.contains(QLatin1String("::")) ? 2 : 0));
    if (name.contains(QLatin1String("EditorTextView"), Qt::CaseInsensitive))
        return QStringLiteral("textView");
    if (name.contains(QLatin1String("WorkspacePanelFocusableAnchorView"), Qt::CaseInsensitive))
        return QStringLiteral("rightPanel");
    if (name.contains(QLatin1String("terminal"), Qt::CaseInsensitive))
        return QStringLiteral("terminal");
    return name;
}

// ---- Automation state and window count ------------------------------------------------------------

KavrelloAutomationDiagnosticsOverlay::KavrelloAutomationDiagnosticsOverlay(const QString& windowCount, bool probesEnabled, QWidget* parent)
    : QWidget(parent)
{
    makeInvisibleHolder(this);
    const KavrelloAutomationDiagnostics& state = KavrelloAutomationDiagnostics::shared();
    // Positions 0 to 2 are rewritten by publish and position 3 by the window probe, so the order
    // is fixed.
    const std::pair<const char*, QString> starts[] = {
        { "kavrello.closeConfirmation", state.closeConfirmation() },
        { "kavrello.toast.last", state.lastToast() },
        { "kavrello.toast.visibleCount", QString::number(state.visibleToastCount()) },
        { "kavrello.windowCount", windowCount },
    };
    for (const auto& [identifier, text] : starts)
        elements_.append(new KavrelloStatusElement(QString::fromLatin1(identifier), text, true, this));
    // Connected before the probe check: the close question and toasts follow their signal even
    // with probes off, and the window count alone depends on the timer.
    connect(&KavrelloAutomationDiagnostics::shared(), &KavrelloAutomationDiagnostics::changed, this, &KavrelloAutomationDiagnosticsOverlay::publish);
    if (!probesEnabled)
        return;
    elements_[3]->setText(windowCountText());
    // No signal is connected here for windows opening or closing, so the count is polled.
    timer_ = startProbe(this, [this] { elements_[3]->setText(windowCountText()); });
}

KavrelloStatusElement* KavrelloAutomationDiagnosticsOverlay::element(const QString& identifier) const
{
    return findElement(elements_, identifier);
}

// The signal does not say which value changed, so all three are written again. The window count is
// left to its probe.
void KavrelloAutomationDiagnosticsOverlay::publish()
{
    const KavrelloAutomationDiagnostics& state = KavrelloAutomationDiagnostics::shared();
    elements_[0]->setText(state.closeConfirmation());
    elements_[1]->setText(state.lastToast());
    elements_[2]->setText(QString::number(state.visibleToastCount()));
}

QString KavrelloAutomationDiagnosticsOverlay::windowCountText()
{
    int count = 0;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        // Only the plain window type counts; dialogs, tool windows and popups have types of their
        // own. Two main windows with a dialog open give "2".
        if (window->isVisible() && window->windowType() == Qt::Window)
            ++count;
    }
    return QString::number(count);
}

// ---- Right panel ----------------------------------------------------------------------------------

KavrelloWorkspacePanelAccessibilityOverlay::KavrelloWorkspacePanelAccessibilityOverlay(
    std::shared_ptr<KavrelloWorkspacePanelModel> model, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
{
    // The model must not be null: it is dereferenced below without a further check.
    Q_ASSERT(model_);
    makeInvisibleHolder(this);
    // The twelve identifiers are in the order of the twelve texts in refresh, which fills them by
    // index.
    for (const char* identifier : { "rightPanel.selectedTab", "rightPanel.files.selectedItem", "rightPanel.files.selectedItemID",
             "rightPanel.files.visibleCount", "rightPanel.search.selectedResult", "rightPanel.search.query",
             "rightPanel.sourceControl.selectedResource", "rightPanel.sourceControl.resourceCount", "rightPanel.sourceControl.status",
             "rightPanel.sourceControl.rootSummary", "rightPanel.sourceControl.diffFiles", "rightPanel.sourceControl.commitMessage" })
        elements_.append(new KavrelloStatusElement(QString::fromLatin1(identifier), none, false, this));
    // All five signals share one flag, so a burst across the files, search and source control
    // stores leads to a single refresh. This overlay has no timer.
    const auto scheduleRefresh = [this] { refreshOnNextTurn(this, refreshScheduled_, [this] { refresh(); }); };
    connect(model_.get(), &KavrelloWorkspacePanelModel::selectedTabChanged, this, scheduleRefresh);
    connect(model_.get(), &KavrelloWorkspacePanelModel::rootSummaryChanged, this, scheduleRefresh);
    connect(&model_->fileTreeStore(), &WorkspacePanel::FileTreePanelStore::stateChanged, this, scheduleRefresh);
    connect(&model_->searchStore(), &WorkspacePanel::SearchPanelStore::stateChanged, this, scheduleRefresh);
    connect(&model_->gitStore(), &WorkspacePanel::GitPanelStore::stateChanged, this, scheduleRefresh);
    // Direct, not scheduled, so the elements hold real values as soon as the constructor returns.
    refresh();
}

KavrelloStatusElement* KavrelloWorkspacePanelAccessibilityOverlay::element(const QString& identifier) const
{
    return findElement(elements_, identifier);
}

// Turns the selected id into its path. An id that is no longer among the results gives "none",
// just like no selection.
QString KavrelloWorkspacePanelAccessibilityOverlay::selectedResultText(const WorkspacePanelDomain::SearchPanelState& state)
{
    if (!state.selectedResultID)
        return none;
    for (const WorkspacePanelDomain::WorkspacePanelSearchResult& result : state.results) {
        if (result.id == *state.selectedResultID)
            return result.path;
    }
    return none;
}

QString KavrelloWorkspacePanelAccessibilityOverlay::selectedResourceText(const WorkspacePanel::GitPanelStore& store)
{
    const std::optional<QString>& selected = store.state().selectedResourceID;
    if (!selected)
        return none;
    // Looks through the visible rows, so a selected resource without a visible row is reported as
    // "none".
    for (const WorkspacePanelDomain::GitPanelResourceRow& row : store.visibleResources()) {
        if (row.resource.id() == *selected)
            return row.resource.path;
    }
    return none;
}

void KavrelloWorkspacePanelAccessibilityOverlay::refresh()
{
    WorkspacePanel::FileTreePanelStore& files = model_->fileTreeStore();
    const WorkspacePanel::GitPanelStore& git = model_->gitStore();
    const WorkspacePanelDomain::GitPanelState& gitState = git.state();
    const WorkspacePanelDomain::SearchPanelState& search = model_->searchStore().state();
    const std::optional<WorkspacePanelDomain::WorkspacePanelItem> selectedItem = files.selectedItem();
    // "none" means that no diff is selected; a selected diff without files gives an empty text.
    // Two files read "a.txt,b.txt".
    QString diffFiles = none;
    if (gitState.selectedDiff) {
        QStringList paths;
        for (const GitDomain::GitDiffFile& file : gitState.selectedDiff->files)
            paths.append(file.path);
        diffFiles = paths.join(u',');
    }
    // Must stay in step with the constructor's identifiers. The query and the commit message are
    // passed as they are, so an empty one shows as empty text and not as "none".
    const QString texts[] = {
        WorkspacePanelDomain::rawValue(model_->selectedTab()),
        selectedItem ? selectedItem->name : none,
        selectedItem ? selectedItem->id.rawValue : none,
        QString::number(files.visibleRows()->size()),
        selectedResultText(search),
        search.query.text,
        selectedResourceText(git),
        QString::number(git.visibleResources().size()),
        gitState.statusMessage.value_or(none),
        model_->rootSummary(),
        diffFiles,
        gitState.commitMessage,
    };
    for (qsizetype i = 0; i < elements_.size(); ++i)
        elements_[i]->setText(texts[i]);
}

// ---- The column -----------------------------------------------------------------------------------

KavrelloAccessibilityStatusOverlay::KavrelloAccessibilityStatusOverlay(KavrelloStore& store,
    std::shared_ptr<KavrelloFocusCoordinator> focusCoordinator, std::shared_ptr<KavrelloWorkspacePanelModel> workspacePanelModel,
    bool probesEnabled, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , focusCoordinator_(std::move(focusCoordinator))
{
    const auto scheduleRefresh = [this] { refreshOnNextTurn(this, refreshScheduled_, [this] { refresh(); }); };
    makeInvisibleHolder(this);
    setObjectName(QStringLiteral("kavrello.accessibilityStatus"));
    // Children in the order readers walk them.
    add("kavrello.activeFocusTarget", false);
    add("kavrello.activeWorkspace", false);
    add("kavrello.workspaceSwitcherState", false);
    // Created between the other elements on purpose: its place among the children is part of the
    // order above.
    workspacePanel_ = new KavrelloWorkspacePanelAccessibilityOverlay(std::move(workspacePanelModel), this);
    add("kavrello.index.phase", false);
    add("kavrello.index.rootCount", false);
    add("kavrello.index.fileCount", false);
    add("kavrello.visibleTerminalPane", true);
    add("kavrello.windowSize", true);
    add("kavrello.centerFrame", true);
    add("kavrello.terminalFrame", true);
    add("kavrello.editorFrame", true);
    add("kavrello.mainSplitRatio", true);
    add("kavrello.terminalSplitRatios", true);
    add("kavrello.activeWorkspaceLayoutState", true);
    add("kavrello.workspaceCount", true);
    add("kavrello.workspace.aiActiveCount", true);
    add("kavrello.activeTerminalPaneCount", true);
    add("kavrello.activeTerminalSessionCount", true);
    add("kavrello.activeTerminalSessionIDs", true);
    // Both terminal holders start on the same pane, and refresh later moves them together.
    const QString pane = watchedPaneID(store_);
    terminalState_ = new KavrelloTerminalStateStatus(pane, probesEnabled, this);
    terminalAutomation_ = new KavrelloTerminalAutomationStatus(pane, probesEnabled, this);
    add("kavrello.shellLayoutSnapshot", true);
    add("kavrello.shellLayoutState", true);
    // The empty snapshot supplies the identifiers and the starting texts. Because editorTexts
    // lists the same entries for every snapshot, refresh can fill these elements by index.
    for (const auto& [identifier, text] : editorTexts(EditorWorkbench::EditorWorkbenchDiagnosticSnapshot::empty())) {
        elements_.append(new KavrelloStatusElement(identifier, text, true, this));
        // A second list of the same pointers: elements_ serves the search by identifier, and this
        // one keeps the editor's elements in sequence.
        editorElements_.append(elements_.back());
    }
    // The count reads "1" until a probe writes the real number, and stays so without probes.
    automationDiagnostics_ = new KavrelloAutomationDiagnosticsOverlay(QStringLiteral("1"), probesEnabled, this);

    KavrelloWorkspaceStore& workspaces = store_.workspaceStore();
    // The braces need signals of one common type, so a signal with a different signature must be
    // connected separately.
    for (auto signal : { &KavrelloWorkspaceStore::workspaceAreasChanged, &KavrelloWorkspaceStore::activeWorkspaceAreaIDChanged,
             &KavrelloWorkspaceStore::terminalLayoutRevisionChanged, &KavrelloWorkspaceStore::workspaceSwitcherChanged,
             &KavrelloWorkspaceStore::terminalSplitRatiosChanged, &KavrelloWorkspaceStore::shellLayoutChanged })
        connect(&workspaces, signal, this, scheduleRefresh);
    connect(&store_, &KavrelloStore::agentStatesChanged, this, scheduleRefresh);
    // The focus coordinator is optional; without one the focus target is shown as "none".
    if (focusCoordinator_)
        connect(focusCoordinator_.get(), &KavrelloFocusCoordinator::focusedTargetChanged, this, scheduleRefresh);
    store_.editorStore().observeChanges(this, scheduleRefresh);
    // Comes last because refresh uses every element added above as well as both terminal holders.
    refresh();
}

KavrelloStatusElement* KavrelloAccessibilityStatusOverlay::add(const char* identifier, bool exposesValue)
{
    elements_.append(new KavrelloStatusElement(QString::fromLatin1(identifier), none, exposesValue, this));
    return elements_.back();
}

KavrelloStatusElement* KavrelloAccessibilityStatusOverlay::element(const QString& identifier) const
{
    return findElement(elements_, identifier);
}

void KavrelloAccessibilityStatusOverlay::setLayoutFrames(const KavrelloLayoutFrames& frames)
{
    // Equal frames schedule nothing. During a resize several differing calls may fall into one
    // turn, and the single refresh then reads the latest frames_.
    if (frames == frames_)
        return;
    frames_ = frames;
    refreshOnNextTurn(this, refreshScheduled_, [this] { refresh(); });
}

// Takes the active workspace's focused pane from its layout, whether or not the keyboard is there,
// so a pane stays watched while the editor has the focus.
QString KavrelloAccessibilityStatusOverlay::watchedPaneID(const KavrelloStore& store)
{
    const KavrelloWorkspaceArea* area = store.workspaceStore().activeWorkspaceArea();
    if (area == nullptr || !area->terminalLayout.focusedPaneID)
        return none;
    return area->terminalLayout.focusedPaneID->rawValue;
}

QString KavrelloAccessibilityStatusOverlay::focusTargetText(const std::optional<KavrelloFocusTarget>& target)
{
    if (!target)
        return none;
    switch (target->kind()) {
    // Terminal and editor share one answer: the text tells the window's regions apart, not the
    // views inside the center.
    case KavrelloFocusTarget::Kind::terminalPane:
    case KavrelloFocusTarget::Kind::editorPanel:
        return QStringLiteral("center");
    case KavrelloFocusTarget::Kind::leftPanel:
        return QStringLiteral("leftPanel");
    case KavrelloFocusTarget::Kind::rightPanel:
        return QStringLiteral("rightPanel");
    case KavrelloFocusTarget::Kind::commandPalette:
        return QStringLiteral("commandPalette");
    }
    return none;
}

// Running work outweighs the count: 500 files while indexing is "indexing", and afterwards
// "ready". Zero files without indexing is "idle", also when a finished run found nothing.
QString KavrelloAccessibilityStatusOverlay::indexPhaseText(const KavrelloIndexingProgress& progress)
{
    if (progress.isIndexing)
        return QStringLiteral("indexing");
    return progress.fileCount < 1 ? QStringLiteral("idle") : QStringLiteral("ready");
}

// A visible left panel 240.5 wide reads "left=true:241". A hidden panel still shows its stored
// size, after "false".
QString KavrelloAccessibilityStatusOverlay::shellLayoutText(const ShellDomain::ShellLayoutState& layout)
{
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    // std::lround rounds halves away from zero.
    const auto side = [&](bool visible, double size) { return flag(visible) + u':' + QString::number(std::lround(size)); };
    return QStringLiteral("left=%1 right=%2 bottom=%3 status=%4")
        .arg(side(layout.leftPanel.isVisible, layout.leftPanel.width), side(layout.rightPanel.isVisible, layout.rightPanel.width),
            side(layout.bottomPanel.isVisible, layout.bottomPanel.height), flag(layout.isStatusBarVisible));
}

// The constructor takes the identifiers from this list and refresh takes the values by position.
// Entries must therefore not depend on the snapshot: a conditional one would shift all that
// follow.
QList<std::pair<QString, QString>> KavrelloAccessibilityStatusOverlay::editorTexts(const EditorWorkbench::EditorWorkbenchDiagnosticSnapshot& snapshot)
{
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    const auto count = [](qint64 value) { return QString::number(value); };
    return {
        { QStringLiteral("kavrello.editor.activeTab"), snapshot.activeTabTitle },
        { QStringLiteral("kavrello.editor.openTabCount"), count(snapshot.openTabCount) },
        { QStringLiteral("kavrello.editor.activeDocumentByteCount"), count(snapshot.activeDocumentByteCount) },
        { QStringLiteral("kavrello.editor.activeDocumentLineCount"), count(snapshot.activeDocumentLineCount) },
        { QStringLiteral("kavrello.editor.referencesState"),
            QStringLiteral("open=%1 loading=%2").arg(flag(snapshot.referencesIsOpen), flag(snapshot.referencesIsLoading)) },
        { QStringLiteral("kavrello.editor.referencesCount"), count(snapshot.referencesCount) },
        { QStringLiteral("kavrello.editor.referencesTitle"), snapshot.referencesTitle },
        { QStringLiteral("kavrello.editor.completionSource"), snapshot.completionSource },
        { QStringLiteral("kavrello.editor.completionIsOpen"), flag(snapshot.completionIsOpen) },
        { QStringLiteral("kavrello.editor.completionCount"), count(snapshot.completionItemCount) },
        { QStringLiteral("kavrello.editor.definitionCount"), count(snapshot.definitionCount) },
        { QStringLiteral("kavrello.editor.themeMode"), snapshot.themeModeRawValue },
        { QStringLiteral("kavrello.editor.effectivePaletteKind"), snapshot.effectivePaletteKindRawValue },
        { QStringLiteral("kavrello.editor.backgroundLuminance"), QString::asprintf("%.3f", snapshot.editorBackgroundLuminance) },
        { QStringLiteral("kavrello.editor.diff.kind"), snapshot.activeDiffKind },
        { QStringLiteral("kavrello.editor.diff.fileCount"), count(snapshot.activeDiffFileCount) },
        { QStringLiteral("kavrello.editor.diff.rowCount"), count(snapshot.activeDiffRowCount) },
        { QStringLiteral("kavrello.editor.diff.isBinary"), flag(snapshot.activeDiffIsBinary) },
        { QStringLiteral("kavrello.editor.diff.file"), snapshot.activeDiffFile },
    };
}

// Recomputes every text from the stores and does not try to find out what changed. Without an
// active workspace the titles read "none", the split ratio 0.500 and the pane count 0.
void KavrelloAccessibilityStatusOverlay::refresh()
{
    const KavrelloWorkspaceStore& workspaces = store_.workspaceStore();
    const KavrelloWorkspaceArea* area = workspaces.activeWorkspaceArea();
    const Terminal::TerminalProcesses& terminals = store_.terminalProcesses();
    const KavrelloIndexingProgress indexing = store_.editorStore().indexingProgress();
    const KavrelloWorkspaceArea* selected = workspaces.workspaceSwitcherSelectedArea();
    const QString pane = watchedPaneID(store_);
    QStringList sessions;
    for (const TerminalDomain::TerminalPaneID& id : terminals.paneIDs())
        sessions.append(id.rawValue);
    // Sorted so that the text depends on which sessions exist and not on the order in which the
    // ids are returned.
    sessions.sort();
    const auto frame = [](const QRectF& rect) { return KavrelloLaunchConfiguration::automationFrameText(rect); };
    const auto count = [](qsizetype value) { return QString::number(value); };

    const std::pair<const char*, QString> texts[] = {
        { "kavrello.activeFocusTarget", focusTargetText(focusCoordinator_ ? focusCoordinator_->focusedTarget() : std::nullopt) },
        { "kavrello.activeWorkspace", area != nullptr ? area->title : none },
        { "kavrello.workspaceSwitcherState", selected != nullptr ? selected->title : none },
        { "kavrello.index.phase", indexPhaseText(indexing) },
        { "kavrello.index.rootCount", count(indexing.rootCount) },
        { "kavrello.index.fileCount", count(indexing.fileCount) },
        { "kavrello.visibleTerminalPane", pane },
        { "kavrello.windowSize", frame(frames_.window) },
        { "kavrello.centerFrame", frame(frames_.center) },
        { "kavrello.terminalFrame", frame(frames_.terminal) },
        { "kavrello.editorFrame", frame(frames_.editor) },
        { "kavrello.mainSplitRatio", QString::asprintf("%.3f", area != nullptr ? area->mainEditorTerminalSplitRatio : 0.5) },
        { "kavrello.terminalSplitRatios", store_.terminalRatiosDescription() },
        { "kavrello.activeWorkspaceLayoutState", store_.layoutDiagnosticsDescription() },
        { "kavrello.workspaceCount", count(workspaces.workspaceAreas().size()) },
        { "kavrello.workspace.aiActiveCount", count(store_.aiActiveAreaIDs().size()) },
        { "kavrello.activeTerminalPaneCount", count(area != nullptr ? area->terminalLayout.panes.size() : 0) },
        { "kavrello.activeTerminalSessionCount", count(terminals.viewCount()) },
        { "kavrello.activeTerminalSessionIDs", sessions.join(u',') },
        { "kavrello.shellLayoutSnapshot", workspaces.makeSessionSnapshot().summary() },
        { "kavrello.shellLayoutState", shellLayoutText(workspaces.shellLayout()) },
    };
    // The result is used without a null check, so each identifier in the table must have been
    // added in the constructor. The order does not matter here, unlike in the lists filled by
    // index.
    for (const auto& [identifier, text] : texts)
        findElement(elements_, QString::fromLatin1(identifier))->setText(text);
    const QList<std::pair<QString, QString>> editor = editorTexts(store_.editorStore().diagnosticSnapshot());
    // The second part of each pair is the text; the identifier was fixed when the element was
    // created.
    for (qsizetype i = 0; i < editorElements_.size(); ++i)
        editorElements_[i]->setText(editor[i].second);
    // The pane may have changed with the workspace or its focus. With probes on, the two calls
    // also reread the terminal texts right away.
    terminalState_->setPaneID(pane);
    terminalAutomation_->setPaneID(pane);
}

} // namespace Kavrello
