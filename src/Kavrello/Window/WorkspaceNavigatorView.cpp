/*
 * Builds the left panel and keeps it in step with the stores. The constructor stacks a drag strip
 * over a scroll area that holds the hooks banners and the tabs panel, and wires the row actions to
 * calls on the stores. In the other direction, store signals lead to refreshTabs, which gathers a
 * complete set of inputs and hands it to the tabs panel, while each banner follows its own model.
 * Showing the view starts the navigator and hiding it stops the polling. The stores and the
 * settings are held by reference, so they must outlive the view.
 */
#include "Kavrello/Window/WorkspaceNavigatorView.h"

#include "Kavrello/AgentsNavigator/WorkspaceNavigatorStore.h"
#include "Kavrello/Colors/KavrelloColors.h"
#include "Kavrello/Automation/KavrelloAutomationDiagnostics.h"
#include "Kavrello/Desktop/KavrelloFileManager.h"
#include "Kavrello/Panes/TerminalProcessStore.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Kavrello/Sidebar/LeftPanelChords.h"
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"
#include "Shell/ShellEnvironment.h"
#include "Shell/WindowDragSurface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace Kavrello {

namespace {

bool isDark(const QWidget* widget)
{
    return Shell::ShellEnvironment::colorScheme(widget) == Shell::ColorScheme::dark;
}

} // namespace

// The offer to install one agent's hooks, in the state its banner model is in: "leftPanel." and
// the agent's kind, then "Banner" ("leftPanel.geminiBanner").
class NavigatorHooksBannerView : public QWidget {
public:
    // `install` installs for the agent the banner is about (its own files).
    NavigatorHooksBannerView(AgentHooksBanner& banner, AgentKind kind, std::function<void()> install)
        : banner_(banner)
        , install_(std::move(install))
    {
        const QString name = QStringLiteral("leftPanel.") + rawValue(kind) + QStringLiteral("Banner");
        setObjectName(name);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(18, 18, 18, 10);
        row->setSpacing(8);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        title_ = new QLabel;
        title_->setObjectName(name + QStringLiteral(".title"));
        title_->setWordWrap(true);
        QFont titleFont = title_->font();
        titleFont.setPixelSize(11);
        titleFont.setWeight(QFont::DemiBold);
        title_->setFont(titleFont);
        subtitle_ = new QLabel;
        subtitle_->setObjectName(name + QStringLiteral(".subtitle"));
        subtitle_->setWordWrap(true);
        QFont small = subtitle_->font();
        small.setPixelSize(10);
        subtitle_->setFont(small);
        action_ = new QPushButton;
        action_->setObjectName(name + QStringLiteral(".action"));
        action_->setFlat(true);
        action_->setStyleSheet(QStringLiteral("QPushButton { color: #3b82f6; font-weight: 600; font-size: 10px; border: none; text-align: left; padding: 1px 0 0 0; }"));
        // The click only asks for the installation; the texts and buttons change when the model
        // announces its new state through stateChanged.
        connect(action_, &QPushButton::clicked, this, [this] { install_(); });
        text->addWidget(title_);
        text->addWidget(subtitle_);
        text->addWidget(action_, 0, Qt::AlignLeft);
        // Until this call the labels and the action button have no parent. Joining the row's
        // layout makes them children of this view, which then deletes them with itself.
        row->addLayout(text, 1);
        dismiss_ = new QToolButton;
        dismiss_->setObjectName(name + QStringLiteral(".dismiss"));
        dismiss_->setText(QStringLiteral("✕"));
        dismiss_->setAutoRaise(true);
        connect(dismiss_, &QToolButton::clicked, this, [this] { banner_.dismiss(); });
        row->addWidget(dismiss_, 0, Qt::AlignTop);
        connect(&banner_, &AgentHooksBanner::stateChanged, this, &NavigatorHooksBannerView::refresh);
        // The signal reports only later changes, so the state the model is already in has to be
        // read once here.
        refresh();
    }

    void refresh()
    {
        using Kind = AgentHooksBanner::State::Kind;
        const AgentHooksBanner::State& state = banner_.state();
        setVisible(state.kind != Kind::hidden);
        // An absent subtitle or action hides its widget, while an empty string would leave it
        // shown and taking up room.
        struct Content {
            QString title;
            std::optional<QString> subtitle;
            std::optional<QString> action;
            bool dismissible;
        };
        Content content;
        const QString& agent = banner_.displayName();
        switch (state.kind) {
        case Kind::hidden:
            // The view is already invisible at this point, so the old texts can stay until another
            // state replaces them.
            return;
        case Kind::suggest:
            content = { QStringLiteral("Enable %1 live status").arg(agent), QStringLiteral("Install the hooks to see its status and goal, like Claude."),
                QStringLiteral("Install"), true };
            break;
        case Kind::outdated:
            content = { QStringLiteral("Update %1 hooks").arg(agent),
                QStringLiteral("They come from an earlier Tolva and miss some of what %1 does. Updating rewrites Tolva’s entries and backs up the file.")
                    .arg(agent),
                QStringLiteral("Update"), true };
            break;
        case Kind::installing:
            content = { QStringLiteral("Installing %1 hooks…").arg(agent), std::nullopt, std::nullopt, false };
            break;
        // The braces give the local subtitle its own scope; without them the jump to the next case
        // would cross its initialisation and not compile.
        case Kind::needsRestart: {
            QString subtitle = QStringLiteral("Hooks load on launch: quit %1 and open it again.").arg(agent);
            if (!banner_.restartNote().isEmpty())
                subtitle += u' ' + banner_.restartNote();
            content = { QStringLiteral("Restart %1 to activate").arg(agent), subtitle, std::nullopt, true };
            break;
        }
        case Kind::failed:
            // Retry is the same button as Install and Update, so it runs install_ again for the
            // same agent.
            content = { QStringLiteral("Couldn’t install the hooks"), state.message, QStringLiteral("Retry"), true };
            break;
        }
        title_->setText(content.title);
        subtitle_->setVisible(content.subtitle.has_value());
        // An absent subtitle also clears the text, so the wording of the previous state does not
        // linger in the hidden label.
        subtitle_->setText(content.subtitle.value_or(QString()));
        action_->setVisible(content.action.has_value());
        action_->setText(content.action.value_or(QString()));
        dismiss_->setVisible(content.dismissible);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half pixels put the one-pixel outline on whole pixels: a pen centred on 8.5 covers 8
        // to 9. They also match the layout margins, leaving 18 - 8.5 = 9.5 pixels inside the card
        // at the left, top and right, and 10 - 0.5 = 9.5 at the bottom. Change both together.
        const QRectF card = QRectF(rect()).adjusted(8.5, 8.5, -8.5, -0.5);
        QColor fill = isDark(this) ? QColor(34, 34, 37) : QColor(244, 244, 245);
        fill.setAlphaF(0.5);
        painter.setBrush(fill);
        painter.setPen(QPen(KavrelloColors::hairline(this), 1));
        painter.drawRoundedRect(card, 10, 10);
    }

private:
    // Used by refresh and by the dismiss button, so the model must live as long as this view.
    AgentHooksBanner& banner_;
    std::function<void()> install_;
    QLabel* title_;
    QLabel* subtitle_;
    QPushButton* action_;
    QToolButton* dismiss_;
};

WorkspaceNavigatorView::WorkspaceNavigatorView(KavrelloStore& store, WorkspaceNavigatorStore& navigator, std::function<void(KavrelloCommand)> send,
    KavrelloWorktreeComparisonOpener openWorktreeComparison, Settings::SettingsStore& settings, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , navigator_(navigator)
    , send_(std::move(send))
    , openWorktreeComparison_(std::move(openWorktreeComparison))
    , settings_(settings)
{
    setObjectName(QStringLiteral("leftPanel.workspaceNavigator"));
    setAccessibleName(objectName());
    // A click on a row leaves the keyboard where it is (a pane, mostly): only a click on the
    // panel itself or a focus move gives it the keyboard, explicitly.
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    dragStrip_ = new Shell::WindowDragSurface(this);
    dragStrip_->setDoubleClickZooms(true);
    dragStrip_->setFixedHeight(dragStripHeight);
    layout->addWidget(dragStrip_);
    scroll_ = new QScrollArea(this);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so the word-wrapped banner texts reflow when
    // the panel is resized.
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAttribute(Qt::WA_TranslucentBackground);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    // One offer per agent, Codex's first; each shows only while its agent runs without its hooks.
    for (const AgentKind kind : WorkspaceNavigatorStore::bannerKinds) {
        // The lambda keeps its own copy of kind and the navigator's address, so each banner
        // installs for its own agent.
        auto* view = new NavigatorHooksBannerView(navigator_.banner(kind), kind, [navigator = &navigator_, kind] { navigator->installHooks(kind); });
        // The map holds plain pointers for bannerView to look up; the layout below makes the
        // content widget the owner.
        banners_.emplace(kind, view);
        contentLayout->addWidget(view);
    }
    KavrelloWorkspaceTabsPanel::Callbacks callbacks;
    callbacks.onRevealAgent = [navigator = &navigator_](const TerminalPaneID& pane) {
        // The action is asked for at each click, so one set after this view was built still takes
        // effect, and with none set the click does nothing.
        if (navigator->revealAction())
            navigator->revealAction()(pane);
    };
    // As the pane's own close button does: it asks first while a program runs there.
    // Only the row's own pane: a record whose pane is gone closes nothing.
    callbacks.onClosePane = [store = &store_](const TerminalPaneID& pane) {
        if (!store->containsTerminalPane(pane))
            return;
        // Revealing comes before closing, so a question raised by the close is asked about a pane
        // that has been brought up.
        store->revealTerminalPane(pane);
        store->closeTerminal(pane);
    };
    // The row's folder's changes as one review, titled by its branch, else its folder.
    callbacks.onOpenDiff = [this](const TerminalProcessDomain::TerminalActivityDTO& activity) {
        // An empty opener turns Open Diff into a no-op. Passing this view as the context ties the
        // result to its lifetime.
        if (openWorktreeComparison_)
            openWorktreeComparison_(activity.effectiveRoot(), activity.branch ? *activity.branch : activity.folder, this);
    };
    callbacks.onManualRename = [navigator = &navigator_](const QUuid& area) { navigator->markManualTitle(area); };
    callbacks.revealInFileManager = [](const QUrl& url) { KavrelloFileManager::reveal(url); };
    // Every pane has its session in the navigator's list, a plain terminal's included: an agent
    // that ended there can be resumed from its row.
    const auto sessionOf = [navigator = &navigator_](const TerminalPaneID& pane) -> std::optional<AgentSession> {
        // The first session with a matching pane wins. It is returned as a copy, so it stays valid
        // if the navigator's list changes while the caller is using it.
        for (const AgentSession& session : navigator->agents()) {
            if (session.paneID == pane)
                return session;
        }
        return std::nullopt;
    };
    // Each callback carries its own copy of sessionOf, which is a local of this constructor.
    // Resuming is possible only with both a session and a command to resume it with.
    callbacks.canResumeAgent = [navigator = &navigator_, sessionOf](const TerminalPaneID& pane) {
        const auto session = sessionOf(pane);
        return session && navigator->agentResumeCommand(*session).has_value();
    };
    // The session is looked up again at the click, so nothing happens if it has gone since
    // canResumeAgent answered.
    callbacks.onResumeAgent = [store = &store_, sessionOf](const TerminalPaneID& pane) {
        if (const auto session = sessionOf(pane))
            store->resumeAgent(*session);
    };
    // send_ is passed on without a move, because mousePressEvent still needs it.
    tabs_ = new KavrelloWorkspaceTabsPanel(send_, LeftPanelChords::digitModifiers(), std::move(callbacks));
    connect(tabs_, &KavrelloWorkspaceTabsPanel::closeConfirmationChanged, this,
        [](const QString& text) { KavrelloAutomationDiagnostics::shared().setCloseConfirmation(text); });
    auto* tabsFrame = new QWidget;
    auto* tabsLayout = new QVBoxLayout(tabsFrame);
    tabsLayout->setContentsMargins(4, 4, 4, 0);
    tabsLayout->addWidget(tabs_);
    contentLayout->addWidget(tabsFrame);
    // The stretch takes the spare height, so the banners and tabs stay at the top when they are
    // shorter than the viewport.
    contentLayout->addStretch(1);
    scroll_->setWidget(content);
    // The scroll area fills what it is given; the panel's own background shows through instead.
    content->setAutoFillBackground(false);
    layout->addWidget(scroll_, 1);

    connect(&navigator_, &WorkspaceNavigatorStore::agentsChanged, this, &WorkspaceNavigatorView::refreshTabs);
    connect(&navigator_, &WorkspaceNavigatorStore::factsChanged, this, &WorkspaceNavigatorView::refreshTabs);
    connect(&store_, &KavrelloStore::agentStatesChanged, this, &WorkspaceNavigatorView::refreshTabs);
    connect(&store_.terminalProcessStore(), &TerminalProcessStore::processChanged, this, &WorkspaceNavigatorView::refreshTabs);
    KavrelloWorkspaceStore& workspaces = store_.workspaceStore();
    // The braced list needs one common pointer type, so a signal with different parameters must be
    // connected on its own.
    for (auto signal : { &KavrelloWorkspaceStore::workspaceAreasChanged, &KavrelloWorkspaceStore::activeWorkspaceAreaIDChanged,
             &KavrelloWorkspaceStore::terminalLayoutRevisionChanged })
        connect(&workspaces, signal, this, &WorkspaceNavigatorView::refreshTabs);
    // A repaint is enough, since paintEvent reads the setting each time and nothing else here
    // depends on it.
    settings_.observe(QString::fromLatin1(Settings::SettingsKeys::sidebarTranslucency.name), this, [this] { update(); });
    // Fills the panel for the first time; the connections above bring only later changes.
    refreshTabs();
}

QWidget* WorkspaceNavigatorView::codexBannerView() const
{
    return bannerView(AgentKind::codex);
}

QWidget* WorkspaceNavigatorView::bannerView(AgentKind kind) const
{
    const auto found = banners_.find(kind);
    // The pointer is null for a kind that got no banner in the constructor, so callers must check
    // it.
    return found == banners_.end() ? nullptr : found->second;
}

bool WorkspaceNavigatorView::isTranslucent() const
{
    return settings_.read(Settings::SettingsKeys::sidebarTranslucency);
}

QColor WorkspaceNavigatorView::backgroundColor() const
{
    if (isTranslucent())
        return KavrelloColors::translucentPanelTint().resolved(this);
    return isDark(this) ? QColor(20, 20, 23) : QColor(249, 249, 250);
}

void WorkspaceNavigatorView::setPanelFocused(bool focused)
{
    // Repeating the current value neither pulls the keyboard back to the panel nor repaints it.
    if (focused == isFocused_)
        return;
    // The keyboard move below is queued, so it runs after the caller has finished its own focus
    // work, and Qt drops it if this view is destroyed first. Losing the panel focus only changes
    // the drawing; the keyboard is not handed to anything from here.
    isFocused_ = focused;
    // Keyboard focus follows a focus move made by a command or a key.
    if (focused)
        QMetaObject::invokeMethod(this, [this] { setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    update();
}

KavrelloWorkspaceTabsPanel::Inputs WorkspaceNavigatorView::tabsInputs() const
{
    // Builds the inputs from nothing on each call and keeps no state, so the result depends only
    // on what the stores hold at that moment.
    const KavrelloWorkspaceStore& workspaces = store_.workspaceStore();
    KavrelloWorkspaceTabsPanel::Inputs inputs;
    inputs.areas = workspaces.workspaceAreas();
    inputs.activeAreaID = workspaces.activeWorkspaceAreaID();
    inputs.aiActiveAreaIDs = store_.aiActiveAreaIDs();
    inputs.awaitingInputAreaIDs = store_.awaitingInputAreaIDs();
    // One clock reading for every record of one rendering.
    TerminalProcessStore& processes = store_.terminalProcessStore();
    const double now = processes.now();
    for (const auto& process : processes.processes()) {
        TerminalProcessDomain::TerminalActivityDTO activity = process.activityDTO(now);
        // The first activity of an area creates its group, so an area without processes has no
        // entry at all rather than an empty one.
        inputs.activitiesByArea[activity.workspaceAreaID].append(std::move(activity));
    }
    // Ordering by pane ID keeps the rows in place from one refresh to the next, whatever order
    // processes() yields them in.
    for (auto& group : inputs.activitiesByArea)
        std::stable_sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a.paneID < b.paneID; });
    // Without an active area the focused pane keeps its default value.
    if (const KavrelloWorkspaceArea* active = workspaces.activeWorkspaceArea())
        inputs.focusedPaneID = active->terminalLayout.focusedPaneID;
    inputs.manualTitleAreaIDs = navigator_.manualTitleAreas();
    return inputs;
}

void WorkspaceNavigatorView::refreshTabs()
{
    // The panel gets the whole picture rather than a difference, so any later refresh makes up for
    // a change that came without a signal.
    tabs_->setInputs(tabsInputs());
}

void WorkspaceNavigatorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The translucent look has two layers, the panel background and then the tint from
    // backgroundColor over it; the opaque look needs only the second fill.
    if (isTranslucent())
        painter.fillRect(rect(), KavrelloColors::panelBackground().resolved(this));
    painter.fillRect(rect(), backgroundColor());
    // Drawn after the fills, which would otherwise cover it: two pixels at the right edge while
    // the panel has the focus, one as a plain divider.
    if (isFocused_)
        painter.fillRect(QRect(width() - 2, 0, 2, height()), KavrelloColors::focusRing(this));
    else
        painter.fillRect(QRect(width() - 1, 0, 1, height()), KavrelloColors::hairline(this));
}

void WorkspaceNavigatorView::mousePressEvent(QMouseEvent* event)
{
    // With the NoFocus policy Qt gives no focus on a click, so it is taken here by hand. The
    // command then reports the move to the rest of the program.
    setFocus(Qt::MouseFocusReason);
    if (send_)
        send_(KavrelloCommand::FocusTarget { KavrelloFocusTarget::leftPanel() });
    QWidget::mousePressEvent(event);
}

void WorkspaceNavigatorView::showEvent(QShowEvent* event)
{
    // Runs on every showing, not just the first, so start() has to bear being called again after
    // stopPolling().
    navigator_.start();
    QWidget::showEvent(event);
}

void WorkspaceNavigatorView::hideEvent(QHideEvent* event)
{
    // Only the polling ends here. The signal connections stay, so changes announced while the view
    // is hidden still rebuild the tabs.
    navigator_.stopPolling();
    QWidget::hideEvent(event);
}

} // namespace Kavrello
