/*
 * Shows the left panel: each workspace's title followed by rows for its coding agents, below a
 * banner offering Codex hooks. The rows are thrown away and built anew when the agents, the
 * workspace list or the active workspace change, while the banner follows its own model and
 * outlives those rebuilds. Clicks leave through callbacks: an agent row calls the navigator's
 * reveal action, and a press on the panel sends a focus command. Showing the view starts the
 * navigator and hiding it stops its polling.
 */
#include "Kavrello/WorkspaceNavigatorView.h"

#include "Kavrello/AgentsNavigator/WorkspaceNavigatorStore.h"
#include "Kavrello/Colors/KavrelloColors.h"
#include "Kavrello/Store/KavrelloStore.h"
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

using AgentLifecycleDomain::AgentNeedReason;
using AgentLifecycleDomain::AgentRunState;

bool isDark(const QWidget* widget)
{
    return Shell::ShellEnvironment::colorScheme(widget) == Shell::ColorScheme::dark;
}

// The need for the user is tested before working, so it wins if both hold. A need other than
// permission reads "your turn", and a state that matches no test reads "idle".
QString stateText(const AgentRunState& state)
{
    if (const auto reason = state.needReason())
        return *reason == AgentNeedReason::permission ? QStringLiteral("needs approval") : QStringLiteral("your turn");
    if (state.isWorking())
        return QStringLiteral("working");
    if (state.is<AgentRunState::Done>())
        return QStringLiteral("done");
    if (state.is<AgentRunState::Error>())
        return QStringLiteral("error");
    return QStringLiteral("idle");
}

// Tests the states in the order stateText() uses, so the dot and the words of a row move together.
// Needing the user has a single colour here, while the text tells approval from a turn.
QColor stateColor(const AgentRunState& state)
{
    if (state.isNeedsYou())
        return QColor(245, 158, 11);
    if (state.isWorking())
        return QColor(59, 130, 246);
    if (state.is<AgentRunState::Done>())
        return QColor(34, 197, 94);
    if (state.is<AgentRunState::Error>())
        return QColor(239, 68, 68);
    return QColor(161, 161, 170);
}

// One agent: its kind and state, its goal, then its branch and line counts. A click reveals its
// pane. An agent that needs the user in a workspace not on screen is marked.
class NavigatorAgentRow : public QWidget {
public:
    // The row keeps its own copy of the session and does not follow later changes; rebuildRows()
    // replaces the row instead.
    NavigatorAgentRow(const AgentSession& session, bool marked, std::function<void()> reveal)
        : session_(session)
        , marked_(marked)
        , reveal_(std::move(reveal))
    {
        setObjectName(QStringLiteral("leftPanel.agentRow"));
        setProperty("paneID", session.id);
        setProperty("needsAttention", marked);
        setCursor(Qt::PointingHandCursor);
        // The accessible name holds the lines in full, while the painted ones may be cut with an
        // ellipsis.
        setAccessibleName(lines().join(QStringLiteral(" · ")));
        // Two lines end at 4 + 16 + 16 = 36 pixels and fit into 40; a third ends at 52 and needs
        // 56.
        setFixedHeight(detailLine().isEmpty() ? 40 : 56);
    }

    // Gives two lines, or three when there is a detail. The title stands in for a missing or empty
    // goal. The fixed height and paintEvent() both rely on this count, so a further line needs
    // changes there too.
    QStringList lines() const
    {
        QStringList result { displayName(session_.kind) + QStringLiteral(" · ") + stateText(session_.state) };
        result.append(session_.goal && !session_.goal->isEmpty() ? *session_.goal : session_.title);
        if (const QString detail = detailLine(); !detail.isEmpty())
            result.append(detail);
        return result;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse())
            painter.fillRect(rect(), KavrelloColors::subtleFill().resolved(this));
        if (marked_)
            painter.fillRect(QRect(0, 4, 3, height() - 8), stateColor(session_.state));
        painter.setPen(Qt::NoPen);
        painter.setBrush(stateColor(session_.state));
        painter.drawEllipse(QPointF(14, 13), 3.5, 3.5);
        const QStringList text = lines();
        QFont font = this->font();
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(KavrelloColors::primaryText().resolved(this));
        // Text starts at 24 to clear the dot and stops 6 pixels before the right edge, which makes
        // 30.
        const int width = this->width() - 30;
        painter.drawText(QRect(24, 4, width, 18), Qt::AlignLeft | Qt::AlignVCenter, painter.fontMetrics().elidedText(text[0], Qt::ElideRight, width));
        font.setWeight(QFont::Normal);
        font.setPixelSize(11);
        painter.setFont(font);
        painter.setPen(KavrelloColors::secondaryText().resolved(this));
        for (int line = 1; line < text.size(); ++line) {
            painter.drawText(QRect(24, 4 + line * 16, width, 16), Qt::AlignLeft | Qt::AlignVCenter,
                painter.fontMetrics().elidedText(text[line], Qt::ElideRight, width));
        }
    }
    // Taken here, so the panel's own press (which focuses the panel) does not follow the reveal.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The accepted press makes this row receive the release even if the pointer has left it,
        // so the position is checked: dragging off the row before letting go cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && reveal_)
            reveal_();
        QWidget::mouseReleaseEvent(event);
    }
    // Painting asks underMouse() for the hover fill, so entering and leaving each have to request
    // a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    // Joins what is known into one line, such as "⎇ main  +12 -3". An empty result drops the third
    // line and gives the lower row height.
    QString detailLine() const
    {
        QStringList parts;
        // The session's own branch name comes first; the worktree's branch is used only without
        // one.
        if (const auto branch = session_.branchName() ? session_.branchName() : session_.worktree ? session_.worktree->branch : std::nullopt)
            parts.append(QStringLiteral("⎇ ") + *branch);
        if (session_.diffStats)
            parts.append(u'+' + QString::number(session_.diffStats->additions) + QStringLiteral(" -") + QString::number(session_.diffStats->deletions));
        return parts.join(QStringLiteral("  "));
    }

    AgentSession session_;
    bool marked_;
    std::function<void()> reveal_;
};

} // namespace

// The offer to install Codex's hooks, in the state its banner model is in.
class NavigatorCodexBannerView : public QWidget {
public:
    // Builds the widgets once; refresh() then only changes their texts and visibility. The banner
    // model is held by reference and has to outlive this view.
    explicit NavigatorCodexBannerView(AgentHooksBanner& banner)
        : banner_(banner)
    {
        setObjectName(QStringLiteral("leftPanel.codexBanner"));
        auto* row = new QHBoxLayout(this);
        // Counted from the widget's edge. The painted card starts 8 pixels in at the left, top and
        // right, which leaves 10 of padding; at the bottom it reaches the edge, so 10 is enough
        // there.
        row->setContentsMargins(18, 18, 18, 10);
        row->setSpacing(8);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        title_ = new QLabel;
        title_->setObjectName(QStringLiteral("leftPanel.codexBanner.title"));
        title_->setWordWrap(true);
        QFont titleFont = title_->font();
        titleFont.setPixelSize(11);
        titleFont.setWeight(QFont::DemiBold);
        title_->setFont(titleFont);
        subtitle_ = new QLabel;
        subtitle_->setObjectName(QStringLiteral("leftPanel.codexBanner.subtitle"));
        subtitle_->setWordWrap(true);
        QFont small = subtitle_->font();
        small.setPixelSize(10);
        subtitle_->setFont(small);
        action_ = new QPushButton;
        action_->setObjectName(QStringLiteral("leftPanel.codexBanner.action"));
        action_->setFlat(true);
        action_->setStyleSheet(QStringLiteral("QPushButton { color: #3b82f6; font-weight: 600; font-size: 10px; border: none; text-align: left; padding: 1px 0 0 0; }"));
        connect(action_, &QPushButton::clicked, this, [this] { banner_.startInstall(); });
        text->addWidget(title_);
        text->addWidget(subtitle_);
        text->addWidget(action_, 0, Qt::AlignLeft);
        // Joining the column to the row makes its labels and button children of this widget, which
        // then owns them.
        row->addLayout(text, 1);
        dismiss_ = new QToolButton;
        dismiss_->setObjectName(QStringLiteral("leftPanel.codexBanner.dismiss"));
        dismiss_->setText(QStringLiteral("✕"));
        dismiss_->setAutoRaise(true);
        connect(dismiss_, &QToolButton::clicked, this, [this] { banner_.dismiss(); });
        row->addWidget(dismiss_, 0, Qt::AlignTop);
        connect(&banner_, &AgentHooksBanner::stateChanged, this, &NavigatorCodexBannerView::refresh);
        // The signal reports later changes only, so the state the banner is already in has to be
        // read once here.
        refresh();
    }

    // Maps the state to a complete Content value and applies every part of it, so no text or
    // button is left over from the state before. A missing subtitle or action hides its widget.
    void refresh()
    {
        using Kind = AgentHooksBanner::State::Kind;
        const AgentHooksBanner::State& state = banner_.state();
        // Set ahead of the switch because the hidden case returns early and leaves the texts as
        // they were.
        setVisible(state.kind != Kind::hidden);
        struct Content {
            QString title;
            std::optional<QString> subtitle;
            std::optional<QString> action;
            bool dismissible;
        };
        Content content;
        switch (state.kind) {
        case Kind::hidden:
            return;
        case Kind::suggest:
            content = { QStringLiteral("Enable Codex live status"), QStringLiteral("Install the hooks to see its status and goal, like Claude."),
                QStringLiteral("Install"), true };
            break;
        case Kind::installing:
            // With neither a button nor a cross, the user cannot start a second install or dismiss
            // the banner while one runs.
            content = { QStringLiteral("Installing Codex hooks…"), std::nullopt, std::nullopt, false };
            break;
        case Kind::needsRestart:
            content = { QStringLiteral("Restart Codex to activate"), QStringLiteral("Hooks load on launch: quit Codex and open it again."), std::nullopt, true };
            break;
        case Kind::failed:
            // The retry button is the same widget as the install button, so both end in
            // startInstall().
            content = { QStringLiteral("Couldn’t install the hooks"), state.message, QStringLiteral("Retry"), true };
            break;
        }
        title_->setText(content.title);
        subtitle_->setVisible(content.subtitle.has_value());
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
        // The half pixels put the 1-pixel border on pixel centres, which keeps the line sharp
        // under antialiasing.
        const QRectF card = QRectF(rect()).adjusted(8.5, 8.5, -8.5, -0.5);
        QColor fill = isDark(this) ? QColor(34, 34, 37) : QColor(244, 244, 245);
        fill.setAlphaF(0.5);
        painter.setBrush(fill);
        painter.setPen(QPen(KavrelloColors::hairline(this), 1));
        painter.drawRoundedRect(card, 10, 10);
    }

private:
    AgentHooksBanner& banner_;
    QLabel* title_;
    QLabel* subtitle_;
    QPushButton* action_;
    QToolButton* dismiss_;
};

// Stacks the drag strip above a scroll area that holds the banner and the rows. The store,
// navigator and settings are held by reference and must stay alive as long as the view can
// rebuild, paint, show or hide.
WorkspaceNavigatorView::WorkspaceNavigatorView(KavrelloStore& store, WorkspaceNavigatorStore& navigator, std::function<void(KavrelloCommand)> send,
    Settings::SettingsStore& settings, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , navigator_(navigator)
    , send_(std::move(send))
    , settings_(settings)
{
    setObjectName(QStringLiteral("leftPanel.workspaceNavigator"));
    setAccessibleName(objectName());
    // The panel takes keyboard focus from a click or from setPanelFocused(), but not from the Tab
    // key.
    setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    dragStrip_ = new Shell::WindowDragSurface(this);
    dragStrip_->setDoubleClickZooms(true);
    dragStrip_->setFixedHeight(dragStripHeight);
    // The strip lies outside the scroll area, so it stays at the top while the rows scroll.
    layout->addWidget(dragStrip_);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAttribute(Qt::WA_TranslucentBackground);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    banner_ = new NavigatorCodexBannerView(navigator_.codexBanner());
    contentLayout->addWidget(banner_);
    rows_ = new QWidget;
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(4, 4, 4, 4);
    rowsLayout_->setSpacing(2);
    contentLayout->addWidget(rows_);
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    contentLayout->addStretch(1);
    scroll_->setWidget(content);
    // The scroll area fills what it is given; the panel's own background shows through instead.
    content->setAutoFillBackground(false);
    layout->addWidget(scroll_, 1);

    connect(&navigator_, &WorkspaceNavigatorStore::agentsChanged, this, &WorkspaceNavigatorView::rebuildRows);
    KavrelloWorkspaceStore& workspaces = store_.workspaceStore();
    // A change of the active workspace needs a rebuild as much as a change of the list: it decides
    // which header is bold and which needs are marked.
    for (auto signal : { &KavrelloWorkspaceStore::workspaceAreasChanged, &KavrelloWorkspaceStore::activeWorkspaceAreaIDChanged })
        connect(&workspaces, signal, this, &WorkspaceNavigatorView::rebuildRows);
    // The setting affects only the colours paintEvent() fills, so a repaint does and the rows can
    // stay.
    settings_.observe(QString::fromLatin1(Settings::SettingsKeys::sidebarTranslucency.name), this, [this] { update(); });
    rebuildRows();
}

QWidget* WorkspaceNavigatorView::codexBannerView() const
{
    return banner_;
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

// The flag changes at once, but the call to setFocus() is queued, so keyboard focus moves after
// the event now being handled has finished.
void WorkspaceNavigatorView::setPanelFocused(bool focused)
{
    // A repeated call with the same value must not pull keyboard focus back to the panel.
    if (focused == isFocused_)
        return;
    isFocused_ = focused;
    // Keyboard focus follows a focus move made by a command or a key.
    if (focused)
        QMetaObject::invokeMethod(this, [this] { setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    update();
}

// Follows the store's workspace order, and within a workspace the order in which the navigator
// lists the sessions. A session whose workspace is not in the store gets no row.
void WorkspaceNavigatorView::rebuildRows()
{
    // A row's own click can lead here (its reveal switches workspaces): rows go on a later turn.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hiding and detaching takes the old row off the panel at once; otherwise it would
            // stay in view among the new rows until its deletion runs.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt() hands the layout item to the caller, and deleting the item does not delete the
        // widget it held.
        delete item;
    }
    const KavrelloWorkspaceStore& workspaces = store_.workspaceStore();
    const std::optional<QUuid> active = workspaces.activeWorkspaceAreaID();
    QHash<QUuid, QList<AgentSession>> byArea;
    for (const AgentSession& session : navigator_.codingAgents())
        byArea[session.workspaceAreaID].append(session);
    const QSet<QUuid> awaiting = store_.awaitingInputAreaIDs();
    for (const KavrelloWorkspaceArea& area : workspaces.workspaceAreas()) {
        auto* header = new QLabel(area.title);
        header->setObjectName(QStringLiteral("leftPanel.workspaceRow"));
        header->setProperty("areaID", area.id.toString());
        // The active workspace is on screen, so its needs are not marked. Without an active one
        // the comparison holds for every area, and each one that awaits input is marked.
        header->setProperty("needsAttention", awaiting.contains(area.id) && area.id != active);
        QFont font = header->font();
        font.setPixelSize(12);
        font.setWeight(area.id == active ? QFont::DemiBold : QFont::Normal);
        header->setFont(font);
        header->setContentsMargins(8, 6, 8, 2);
        rowsLayout_->addWidget(header);
        // A workspace without agents yields an empty list here and shows its header alone.
        for (const AgentSession& session : byArea.value(area.id)) {
            const bool marked = session.state.isNeedsYou() && area.id != active;
            // Captures the navigator and the pane id rather than the row, and looks up the action
            // at the time of the click, so an action set after this rebuild is still found.
            // Without one the click does nothing.
            const auto reveal = [navigator = &navigator_, pane = session.paneID] {
                if (navigator->revealAction())
                    navigator->revealAction()(pane);
            };
            rowsLayout_->addWidget(new NavigatorAgentRow(session, marked, reveal));
        }
    }
}

void WorkspaceNavigatorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // When translucent, the tint from backgroundColor() goes over this first fill; otherwise the
    // opaque fill below covers the panel alone.
    if (isTranslucent())
        painter.fillRect(rect(), KavrelloColors::panelBackground().resolved(this));
    painter.fillRect(rect(), backgroundColor());
    // The right edge shows the focus state: a ring colour 2 pixels wide with focus, a hairline of
    // 1 pixel without.
    if (isFocused_)
        painter.fillRect(QRect(width() - 2, 0, 2, height()), KavrelloColors::focusRing(this));
    else
        painter.fillRect(QRect(width() - 1, 0, 1, height()), KavrelloColors::hairline(this));
}

// Moves two kinds of focus: Qt's keyboard focus directly, and the application's own focus target
// through the command.
void WorkspaceNavigatorView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (send_)
        send_(KavrelloCommand::FocusTarget { KavrelloFocusTarget::leftPanel() });
    QWidget::mousePressEvent(event);
}

void WorkspaceNavigatorView::showEvent(QShowEvent* event)
{
    // Runs at every show, not just the first, so start() has to cope with being called again after
    // stopPolling().
    navigator_.start();
    QWidget::showEvent(event);
}

void WorkspaceNavigatorView::hideEvent(QHideEvent* event)
{
    navigator_.stopPolling();
    QWidget::hideEvent(event);
}

} // namespace Kavrello
