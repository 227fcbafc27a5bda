/*
 * Shows the workspaces as a reorderable list under a "New Tab" button and holds the view state its
 * rows share: hover, rename, armed close and drag. Data enters through setInputs(), which either
 * rebuilds the list or refreshes just the groups whose activities changed. Each group holds a
 * header row for two or more panes and one row per terminal activity; the rows read the panel
 * through callbacks, so a change of state shows only after a refresh. User actions leave as
 * commands or callbacks, and the inputs are never edited here: a new title or order appears when
 * the next setInputs() brings it. An event filter on groups and rows recognises drags, and an
 * overlay paints them.
 */
#include "Kavrello/Sidebar/KavrelloWorkspaceTabsPanel.h"

#include "Kavrello/Colors/KavrelloColors.h"
#include "Shell/IconSetImage.h"
#include "Kavrello/SidebarModel/WorkspaceTabsRules.h"
#include "Kavrello/Sidebar/CommandKeyTracker.h"
#include "Kavrello/Sidebar/KavrelloTerminalRow.h"
#include "Kavrello/Sidebar/KavrelloWorkspaceRow.h"
#include "Kavrello/Sidebar/WorkspaceTitleEditor.h"

#include <QGraphicsOpacityEffect>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace Kavrello {

namespace {

using WorkspaceSidebar::WorkspaceTabsRules::CloseDecision;

// "New Tab" with a plus, full width, leading-aligned.
class TabsNewTabButton : public QWidget {
public:
    explicit TabsNewTabButton(std::function<void()> action)
        : action_(std::move(action))
    {
        setObjectName(QStringLiteral("leftPanel.newTab"));
        setAccessibleName(QStringLiteral("New Tab"));
        QFont font = this->font();
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        setFont(font);
        // Eight pixels of padding above and below the text, so the button grows with the font.
        setFixedHeight(fontMetrics().height() + 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = KavrelloColors::secondaryText().resolved(this);
        Shell::IconSetImage { QString(), 12, QStringLiteral("plus") }.draw(painter, QRectF(10, 0, 12, height()), colour);
        painter.setPen(colour);
        // The 38 is 28 for the plus and its margin on the left, and 10 on the right.
        painter.drawText(QRect(28, 0, width() - 38, height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("New Tab"));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the button cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            action_();
    }

private:
    std::function<void()> action_;
};

} // namespace

// Over the list, taking no pointer events: the drop indicator and the dragged workspace's card.
class KavrelloWorkspaceTabsOverlay : public QWidget {
public:
    // The overlay is a child of the list but in no layout, so the panel's event filter sizes it
    // and rebuild() keeps it on top. Covering the list exactly lets it paint drag positions, which
    // are in list coordinates, without converting them.
    explicit KavrelloWorkspaceTabsOverlay(KavrelloWorkspaceTabsPanel& panel, QWidget* list)
        : QWidget(list)
        , panel_(panel)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("leftPanel.dragOverlay"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (const std::optional<double> y = panel_.dropIndicatorY()) {
            QPainterPath capsule;
            // The bar is two pixels thick and centred on the position: for 60 it covers 59 to 61.
            capsule.addRoundedRect(QRectF(4, *y - 1, width() - 8, 2), 1, 1);
            painter.fillPath(capsule, palette().color(QPalette::Highlight));
        }
        const auto& dragging = panel_.draggingAreaID();
        if (!dragging)
            return;
        const auto& areas = panel_.inputs().areas;
        const auto found = std::find_if(areas.begin(), areas.end(), [&](const KavrelloWorkspaceArea& area) { return area.id == *dragging; });
        // A workspace that has left the inputs has no title to draw, so the card is skipped.
        if (found == areas.end())
            return;
        QFont font = this->font();
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        const QFontMetrics metrics(font);
        // The title may take the list's width less 40, but at least 40 pixels. The card then adds
        // 10 on each side and 6 above and below.
        const QString title = metrics.elidedText(found->title, Qt::ElideRight, std::max(40, width() - 40));
        QRectF card(0, 0, metrics.horizontalAdvance(title) + 20, metrics.height() + 12);
        // Centred ten pixels above the pointer, so the pointer does not sit on the title.
        card.moveCenter(QPointF(panel_.dragLocation().x(), panel_.dragLocation().y() - 10));
        // A soft shadow below the card.
        for (int step = 8; step > 0; step -= 2) {
            // Four passes, at steps 8, 6, 4 and 2, each with alpha int(22.3) = 22. They overlap
            // near the card and thin out to a single pass at the rim, which spreads 4 pixels
            // beyond the card; this gives the soft edge.
            QColor shadow(0, 0, 0, int(0.35 * 255 / 4));
            painter.setPen(Qt::NoPen);
            painter.setBrush(shadow);
            painter.drawRoundedRect(card.translated(0, 3).adjusted(-step / 2.0, -step / 2.0, step / 2.0, step / 2.0), 8 + step / 2.0, 8 + step / 2.0);
        }
        painter.setBrush(KavrelloColors::panelBackground().resolved(this));
        painter.setPen(QPen(KavrelloColors::hairline(this), 1));
        // The half pixel inset centres the one pixel pen on whole pixels, which keeps the outline
        // sharp under antialiasing.
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.setPen(KavrelloColors::primaryText().resolved(this));
        painter.drawText(card, Qt::AlignCenter, title);
    }

private:
    KavrelloWorkspaceTabsPanel& panel_;
};

KavrelloWorkspaceTabsPanel::KavrelloWorkspaceTabsPanel(
    std::function<void(KavrelloCommand)> send, Qt::KeyboardModifiers digitModifiers, Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , send_(std::move(send))
    , callbacks_(std::move(callbacks))
{
    setObjectName(QStringLiteral("leftPanel.workspaceTabs"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    newTab_ = new TabsNewTabButton([this] { this->send(KavrelloCommand::CreateWorkspaceArea {}); });
    column->addWidget(newTab_);
    // Made without a parent; adding it to the column below gives it to the panel.
    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("leftPanel.workspaceReorderList"));
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(4);
    column->addWidget(list_);
    // Takes up the spare height, so the list stays at the top instead of spreading out.
    column->addStretch(1);
    overlay_ = new KavrelloWorkspaceTabsOverlay(*this, list_);
    // Installed after overlay_ is set, because the filter resizes the overlay whenever the list is
    // resized.
    list_->installEventFilter(this);
    auto* tracker = new WorkspaceSidebar::CommandKeyTracker(digitModifiers, this);
    connect(tracker, &WorkspaceSidebar::CommandKeyTracker::heldChanged, this, &KavrelloWorkspaceTabsPanel::setCommandHeld);
}

KavrelloWorkspaceTabsPanel::~KavrelloWorkspaceTabsPanel()
{
    // The dialog's parent is the window, not this panel, so it would otherwise stay open after the
    // panel is gone.
    if (closeDialog_)
        delete closeDialog_;
}

void KavrelloWorkspaceTabsPanel::send(KavrelloCommand command) const
{
    // Without a receiver the command is dropped.
    if (send_)
        send_(std::move(command));
}

void KavrelloWorkspaceTabsPanel::setInputs(Inputs inputs)
{
    if (inputs == inputs_)
        return;
    // Compared before inputs_ is replaced. Switching workspaces disarms a half confirmed close,
    // and no separate refresh is needed, since a changed active workspace also leads to rebuild()
    // below.
    if (inputs.activeAreaID != inputs_.activeAreaID)
        confirmingCloseAreaID_.reset();
    // Most changes are one pane's activity: only the groups whose records changed are touched.
    const bool onlyActivities = inputs.areas == inputs_.areas && inputs.activeAreaID == inputs_.activeAreaID
        && inputs.aiActiveAreaIDs == inputs_.aiActiveAreaIDs && inputs.awaitingInputAreaIDs == inputs_.awaitingInputAreaIDs
        && inputs.focusedPaneID == inputs_.focusedPaneID && inputs.manualTitleAreaIDs == inputs_.manualTitleAreaIDs;
    if (!onlyActivities) {
        inputs_ = std::move(inputs);
        rebuild();
        return;
    }
    // Collected while both old and new inputs exist. value() yields an empty entry for a missing
    // workspace, so no record and an empty record count as equal.
    QList<qsizetype> changed;
    for (qsizetype index = 0; index < inputs.areas.size(); ++index) {
        const QUuid& id = inputs.areas[index].id;
        if (inputs.activitiesByArea.value(id) != inputs_.activitiesByArea.value(id))
            changed.append(index);
    }
    // Must come before the refreshes: a group reads its activities from the panel's inputs, not
    // from its arguments.
    inputs_ = std::move(inputs);
    for (const qsizetype index : std::as_const(changed)) {
        if (KavrelloWorkspaceTabsGroup* group = groups_.value(inputs_.areas[index].id))
            group->refresh(inputs_.areas[index], index);
    }
}

// Brings the groups in line with inputs_ while reusing those that exist, so their rows and a
// running rename survive a change elsewhere in the list.
void KavrelloWorkspaceTabsPanel::rebuild()
{
    QSet<QUuid> present;
    for (qsizetype index = 0; index < inputs_.areas.size(); ++index) {
        const KavrelloWorkspaceArea& area = inputs_.areas[index];
        present.insert(area.id);
        KavrelloWorkspaceTabsGroup*& group = groups_[area.id];
        if (group == nullptr) {
            group = new KavrelloWorkspaceTabsGroup(*this, area.id);
            group->installEventFilter(this);
        }
        // The layout follows the window's order.
        if (listLayout_->indexOf(group) != index) {
            // Positions before this index are already right. Going from A, B, C to C, A, B, only C
            // moves: once it is at 0, A and B are found at 1 and 2. A new group has index -1 and
            // is simply inserted. Groups no longer wanted drift to the end until the loop below
            // deletes them.
            listLayout_->removeWidget(group);
            listLayout_->insertWidget(int(index), group);
        }
        group->refresh(area, index);
    }
    for (auto it = groups_.begin(); it != groups_.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        // Done while the group still exists, because resetDrag() looks it up to remove its
        // dimming.
        if (draggingAreaID_ == it.key() || pressedAreaID_ == it.key())
            resetDrag();
        listLayout_->removeWidget(it.value());
        delete it.value();
        it = groups_.erase(it);
    }
    // A newly added child is stacked above its older siblings, so the overlay would end up beneath
    // new groups.
    overlay_->raise();
}

// Makes each row read the panel's state again without new data. Call it after changing the rename,
// armed or modifier state, as the rows do not notice by themselves.
void KavrelloWorkspaceTabsPanel::refreshRows()
{
    for (KavrelloWorkspaceTabsGroup* group : std::as_const(groups_))
        group->refreshState();
}

KavrelloWorkspaceRow* KavrelloWorkspaceTabsPanel::workspaceRow(const QUuid& areaID) const
{
    const KavrelloWorkspaceTabsGroup* found = groups_.value(areaID);
    return found ? found->workspaceRow() : nullptr;
}

KavrelloTerminalRow* KavrelloWorkspaceTabsPanel::terminalRow(const QString& paneID) const
{
    for (const KavrelloWorkspaceTabsGroup* group : groups_) {
        if (KavrelloTerminalRow* row = group->terminalRow(paneID))
            return row;
    }
    return nullptr;
}

// Null when the workspace has no group or its rows offer no editor. The header row is asked first
// because it exists only for two or more panes.
WorkspaceTitleEditor* KavrelloWorkspaceTabsPanel::titleEditor(const QUuid& areaID) const
{
    const KavrelloWorkspaceTabsGroup* group = groups_.value(areaID);
    if (group == nullptr)
        return nullptr;
    if (group->workspaceRow())
        return group->workspaceRow()->editor();
    // A workspace of one pane is renamed in the row that stands for it.
    for (const KavrelloTerminalRow* row : group->terminalRows()) {
        if (WorkspaceTitleEditor* editor = row->titleEditor())
            return editor;
    }
    return nullptr;
}

QString KavrelloWorkspaceTabsPanel::title(const QUuid& areaID) const
{
    for (const KavrelloWorkspaceArea& area : inputs_.areas) {
        if (area.id == areaID)
            return area.title;
    }
    return QString();
}

// The draft wins over the title from the inputs. A committed draft stays in place, so the new
// title is already returned before the inputs carry it.
QString KavrelloWorkspaceTabsPanel::editorText(const QUuid& areaID) const
{
    if (const auto found = draftTitles_.constFind(areaID); found != draftTitles_.constEnd())
        return *found;
    return title(areaID);
}

void KavrelloWorkspaceTabsPanel::requestClose(const KavrelloWorkspaceArea& area)
{
    // Only one workspace can be armed. Arming a second replaces the first, whose next click then
    // counts as a first click again.
    const bool armed = confirmingCloseAreaID_ == area.id;
    switch (WorkspaceSidebar::WorkspaceTabsRules::closeDecision(inputs_.areas.size(), area.terminalLayout.panes.size(), armed)) {
    case CloseDecision::close:
        confirmingCloseAreaID_.reset();
        // Closing or asking also ends a rename in progress, so no editor is left open behind the
        // dialog; arming leaves the rename alone.
        editingAreaID_.reset();
        refreshRows();
        send(KavrelloCommand::CloseWorkspaceArea { area.id });
        break;
    case CloseDecision::arm:
        confirmingCloseAreaID_ = area.id;
        refreshRows();
        break;
    case CloseDecision::ask:
        confirmingCloseAreaID_.reset();
        editingAreaID_.reset();
        refreshRows();
        setPendingCloseArea(area);
        break;
    }
}

// Opens or ends the question, judged by workspace id. From none to a workspace it announces the
// title and shows the dialog; back to none it announces "none" and asks for the focus to be
// restored. From one workspace to another it shows the new dialog without restoring the focus in
// between.
void KavrelloWorkspaceTabsPanel::setPendingCloseArea(std::optional<KavrelloWorkspaceArea> area)
{
    const std::optional<QUuid> previous = pendingCloseArea_ ? std::optional(pendingCloseArea_->id) : std::nullopt;
    pendingCloseArea_ = std::move(area);
    const std::optional<QUuid> next = pendingCloseArea_ ? std::optional(pendingCloseArea_->id) : std::nullopt;
    // The same workspace again updates the stored record but opens no second dialog.
    if (previous == next)
        return;
    Q_EMIT closeConfirmationChanged(pendingCloseArea_ ? QStringLiteral("workspace:") + pendingCloseArea_->title : QStringLiteral("none"));
    if (pendingCloseArea_)
        presentCloseDialog(*pendingCloseArea_);
    else if (previous)
        send(KavrelloCommand::RestoreFocusAfterModalDismiss {});
}

void KavrelloWorkspaceTabsPanel::presentCloseDialog(const KavrelloWorkspaceArea& area)
{
    // deleteLater() removes an earlier dialog without emitting its finished signal, so a replaced
    // question is never taken for an answer.
    if (closeDialog_)
        closeDialog_->deleteLater();
    auto* dialog = new QMessageBox(QMessageBox::Warning, QStringLiteral("Close this workspace?"),
        QStringLiteral("“") + area.title + QStringLiteral("” and its terminals will be closed."), QMessageBox::NoButton, window());
    dialog->setObjectName(QStringLiteral("workspace.closeConfirm"));
    QPushButton* confirm = dialog->addButton(QStringLiteral("Close Workspace"), QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("workspace.closeConfirm.confirm"));
    QPushButton* cancel = dialog->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("workspace.closeConfirm.cancel"));
    // Cancel is both the default and the escape button, so pressing Return or Escape straight away
    // keeps the workspace.
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Copied for the handler, which runs long after this function returns. The area is a reference
    // into pendingCloseArea_, and that is cleared in the handler itself.
    const QUuid id = area.id;
    // Every way the dialog goes away clears the question; the close goes first, the focus after.
    connect(dialog, &QMessageBox::finished, this, [this, dialog, confirm, id] {
        if (dialog->clickedButton() == confirm)
            send(KavrelloCommand::CloseWorkspaceArea { id });
        // Clears only its own question: if another workspace has been asked about since, that one
        // stays pending.
        if (pendingCloseArea_ && pendingCloseArea_->id == id)
            setPendingCloseArea(std::nullopt);
    });
    closeDialog_ = dialog;
    // Returns at once; the answer arrives through the finished signal.
    dialog->open();
}

void KavrelloWorkspaceTabsPanel::activateFromRow(const QUuid& areaID)
{
    // A click on any row withdraws an armed close, whichever workspace it belonged to.
    if (confirmingCloseAreaID_) {
        confirmingCloseAreaID_.reset();
        refreshRows();
    }
    send(KavrelloCommand::FocusWorkspaceArea { areaID });
}

void KavrelloWorkspaceTabsPanel::beginRename(const QUuid& areaID)
{
    confirmingCloseAreaID_.reset();
    // Starts from the current title and overwrites any older draft, such as the one an earlier
    // commit left behind.
    draftTitles_.insert(areaID, title(areaID));
    editingAreaID_ = areaID;
    // This is what makes the row show its editor, so editingAreaID_ and the draft have to be set
    // first.
    refreshRows();
    // The editor takes the keyboard on the next turn, once it is on screen.
    QMetaObject::invokeMethod(
        this,
        [this, areaID] {
            // The rename may have ended or moved to another workspace before this queued call
            // runs. The editor is also looked up now rather than captured, because a rebuild may
            // have replaced its row.
            if (editingAreaID_ != areaID)
                return;
            if (WorkspaceTitleEditor* editor = titleEditor(areaID))
                editor->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void KavrelloWorkspaceTabsPanel::commitRename(const QUuid& areaID)
{
    // "  Build " becomes "Build". A draft of nothing but spaces becomes empty and is discarded,
    // leaving the title as it was.
    const QString trimmed = editorText(areaID).trimmed();
    // Only a new title is a rename: the same title sent back would mark it chosen by hand, and it
    // would no longer follow the workspace's work.
    if (!trimmed.isEmpty() && trimmed != title(areaID)) {
        draftTitles_.insert(areaID, trimmed);
        if (callbacks_.onManualRename)
            callbacks_.onManualRename(areaID);
        send(KavrelloCommand::RenameWorkspaceArea { areaID, trimmed });
    } else {
        draftTitles_.remove(areaID);
    }
    // Cleared before the editor hides, so its loss of focus commits nothing more.
    editingAreaID_.reset();
    refreshRows();
}

void KavrelloWorkspaceTabsPanel::cancelRename(const QUuid& areaID)
{
    // Cleared before the refresh for the same reason as in a commit: hiding the editor takes its
    // focus, which must not save the text just cancelled.
    editingAreaID_.reset();
    draftTitles_.remove(areaID);
    refreshRows();
}

void KavrelloWorkspaceTabsPanel::setHoveredArea(const QUuid& areaID, bool entered)
{
    if (entered)
        hoveredAreaID_ = areaID;
    else if (hoveredAreaID_ == areaID)
        hoveredAreaID_.reset();
    else
        return;
    if (KavrelloWorkspaceTabsGroup* group = groups_.value(areaID))
        group->refreshState();
    for (KavrelloWorkspaceTabsGroup* group : std::as_const(groups_)) {
        // A repaint is enough for the other header rows, as painting asks for the slot afresh.
        if (group->workspaceRow() && group->areaID() != areaID)
            group->workspaceRow()->update();
    }
}

// Fills in every callback, since the row calls them unchecked. The id is captured by value and the
// state is read through the panel at each call, so a row never holds an outdated copy.
KavrelloWorkspaceRow::Actions KavrelloWorkspaceTabsPanel::workspaceRowActions(const QUuid& areaID)
{
    return {
        .isActive = [this, areaID] { return inputs_.activeAreaID == areaID; },
        .isHovered = [this, areaID] { return hoveredAreaID_ == areaID; },
        .isEditing = [this, areaID] { return editingAreaID_ == areaID; },
        .isCloseArmed = [this, areaID] { return confirmingCloseAreaID_ == areaID; },
        .commandHeld = [this] { return commandHeld_; },
        .awaitsInput = [this, areaID] { return inputs_.awaitingInputAreaIDs.contains(areaID); },
        .agentWorks = [this, areaID] { return inputs_.aiActiveAreaIDs.contains(areaID); },
        .editorText = [this, areaID] { return editorText(areaID); },
        .beginRename = [this, areaID] { beginRename(areaID); },
        .activate = [this, areaID] { activateFromRow(areaID); },
        .requestClose = [this](const KavrelloWorkspaceArea& area) { requestClose(area); },
        .setHovered = [this, areaID](bool entered) { setHoveredArea(areaID, entered); },
        .send = [this](KavrelloCommand command) { send(std::move(command)); },
        .makeTitleEditor = [this, areaID](QWidget* parent) { return new WorkspaceTitleEditor(titleEditorActions(areaID), parent); },
    };
}

// The panel's own callbacks are optional, so each is tested when it is used. Resuming is offered
// only if there is both a handler for it and a test that agrees for this pane. The manual title is
// empty unless the workspace's title was chosen by hand.
KavrelloTerminalRow::Actions KavrelloWorkspaceTabsPanel::terminalRowActions(const QString& paneID)
{
    const TerminalPaneID pane(paneID);
    return {
        .isHovered = [this, paneID] { return hoveredAgentID_ == paneID; },
        .isFocused = [this, paneID] { return inputs_.focusedPaneID && inputs_.focusedPaneID->rawValue == paneID; },
        .commandHeld = [this] { return commandHeld_; },
        .isEditingTitle = [this](const QUuid& areaID) { return editingAreaID_ == areaID; },
        .manualTitle = [this](const QUuid& areaID) { return inputs_.manualTitleAreaIDs.contains(areaID) ? title(areaID) : QString(); },
        .editorText = [this](const QUuid& areaID) { return editorText(areaID); },
        .beginRename = [this](const QUuid& areaID) { beginRename(areaID); },
        .setHovered = [this, paneID](bool entered) { setHoveredAgent(paneID, entered); },
        .send = [this](KavrelloCommand command) { send(std::move(command)); },
        .makeTitleEditor = [this](const QUuid& areaID, QWidget* parent) { return new WorkspaceTitleEditor(titleEditorActions(areaID), parent); },
        .reveal = [this, pane] {
            if (callbacks_.onRevealAgent)
                callbacks_.onRevealAgent(pane);
        },
        .close = [this, pane] {
            if (callbacks_.onClosePane)
                callbacks_.onClosePane(pane);
        },
        .openDiff = [this](const TerminalActivityDTO& activity) {
            if (callbacks_.onOpenDiff)
                callbacks_.onOpenDiff(activity);
        },
        .revealInFileManager = [this](const QUrl& folder) {
            if (callbacks_.revealInFileManager)
                callbacks_.revealInFileManager(folder);
        },
        .canResumeAgent = [this, pane] { return callbacks_.onResumeAgent && callbacks_.canResumeAgent && callbacks_.canResumeAgent(pane); },
        .resumeAgent = [this, pane] {
            if (callbacks_.onResumeAgent)
                callbacks_.onResumeAgent(pane);
        },
    };
}

// Header rows and single terminal rows both build their editors from these actions, so a rename
// behaves alike in either place.
WorkspaceTitleEditor::Actions KavrelloWorkspaceTabsPanel::titleEditorActions(const QUuid& areaID)
{
    return {
        .setDraft = [this, areaID](const QString& text) { setDraftTitle(areaID, text); },
        .commit = [this, areaID] { commitRename(areaID); },
        .cancel = [this, areaID] { cancelRename(areaID); },
        .isEditing = [this, areaID] { return editingAreaID_ == areaID; },
    };
}

void KavrelloWorkspaceTabsPanel::setHoveredAgent(const QString& paneID, bool entered)
{
    // Copied before the change so that both ends can be refreshed. Moving from pane 1 to pane 2
    // refreshes both rows, even if no leave came from pane 1; leaving to empty space refreshes
    // just the old one.
    const std::optional<QString> previous = hoveredAgentID_;
    if (entered)
        hoveredAgentID_ = paneID;
    else if (hoveredAgentID_ == paneID)
        hoveredAgentID_.reset();
    else
        return;
    for (const auto& each : { previous, hoveredAgentID_ }) {
        if (each) {
            if (KavrelloTerminalRow* row = terminalRow(*each))
                row->refreshState();
        }
    }
}

void KavrelloWorkspaceTabsPanel::setCommandHeld(bool held)
{
    // Avoids refreshing every row when the modifiers have not really changed.
    if (held == commandHeld_)
        return;
    commandHeld_ = held;
    refreshRows();
}

void KavrelloWorkspaceTabsPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A drag the panel leaves the screen in is abandoned.
    resetDrag();
}

// The frames are in list coordinates, as the groups are the list's direct children. Hidden groups
// are left out because they take no space and their old geometry would mislead the drop search.
QHash<QUuid, QRectF> KavrelloWorkspaceTabsPanel::rowFrames() const
{
    QHash<QUuid, QRectF> frames;
    for (auto it = groups_.constBegin(); it != groups_.constEnd(); ++it) {
        if (!it.value()->isHidden())
            frames.insert(it.key(), QRectF(it.value()->geometry()));
    }
    return frames;
}

// The first group, in window order, whose middle lies below y is the one to drop before. With
// groups at 0 to 60 and 64 to 124 the middles are 30 and 94: y = 50 gives before the second, y =
// 100 gives the end.
WorkspaceDropTarget KavrelloWorkspaceTabsPanel::dropTargetAt(double y) const
{
    const QHash<QUuid, QRectF> frames = rowFrames();
    for (const KavrelloWorkspaceArea& area : inputs_.areas) {
        const auto frame = frames.constFind(area.id);
        if (frame != frames.constEnd() && frame->center().y() > y)
            return WorkspaceDropTarget::before(area.id);
    }
    return WorkspaceDropTarget::end();
}

// The top edge of the group to drop before, or the lowest bottom edge when the target is the end.
// In the example of two groups ending at 60 and 124, the end is marked at 124. Empty when nothing
// is dragged or the target has no visible frame.
std::optional<double> KavrelloWorkspaceTabsPanel::dropIndicatorY() const
{
    if (!draggingAreaID_ || !dropTarget_)
        return std::nullopt;
    const QHash<QUuid, QRectF> frames = rowFrames();
    if (dropTarget_->beforeID) {
        const auto frame = frames.constFind(*dropTarget_->beforeID);
        return frame == frames.constEnd() ? std::nullopt : std::optional(frame->top());
    }
    std::optional<double> bottom;
    for (const KavrelloWorkspaceArea& area : inputs_.areas) {
        if (const auto frame = frames.constFind(area.id); frame != frames.constEnd())
            bottom = std::max(bottom.value_or(frame->bottom()), frame->bottom());
    }
    return bottom;
}

void KavrelloWorkspaceTabsPanel::dragMoved(const QUuid& areaID, const QPointF& location)
{
    // The first call starts the drag and dims the group left in the list; later calls only move
    // the card and the target. The group owns the effect.
    if (!draggingAreaID_) {
        draggingAreaID_ = areaID;
        if (KavrelloWorkspaceTabsGroup* group = groups_.value(areaID)) {
            auto* dim = new QGraphicsOpacityEffect(group);
            dim->setOpacity(0.35);
            group->setGraphicsEffect(dim);
        }
    }
    if (draggingAreaID_ != areaID)
        return;
    dragLocation_ = location;
    dropTarget_ = dropTargetAt(location.y());
    overlay_->update();
}

void KavrelloWorkspaceTabsPanel::dragEnded(const QUuid& areaID)
{
    // An empty beforeID means the end of the list. The groups stay where they are until new inputs
    // arrive in the changed order.
    if (draggingAreaID_ == areaID && dropTarget_)
        send(KavrelloCommand::MoveWorkspaceArea { areaID, dropTarget_->beforeID });
    resetDrag();
}

// Every way a drag can end comes here: a release, the panel hiding, or the workspace disappearing.
// It also forgets a mere press, so a later move cannot start a drag from it.
void KavrelloWorkspaceTabsPanel::resetDrag()
{
    if (draggingAreaID_) {
        // Setting no effect deletes the dimming effect and restores full opacity.
        if (KavrelloWorkspaceTabsGroup* group = groups_.value(*draggingAreaID_))
            group->setGraphicsEffect(nullptr);
    }
    pressedAreaID_.reset();
    draggingAreaID_.reset();
    dropTarget_.reset();
    overlay_->update();
}

// Climbs from the widget to the group that contains it, stopping at the list. Empty for the list
// itself and for widgets outside a group.
std::optional<QUuid> KavrelloWorkspaceTabsPanel::groupAreaOf(QObject* watched) const
{
    for (QObject* each = watched; each != nullptr && each != list_; each = each->parent()) {
        if (auto* group = qobject_cast<KavrelloWorkspaceTabsGroup*>(each))
            return group->areaID();
    }
    return std::nullopt;
}

bool KavrelloWorkspaceTabsPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Returns false because the list still has to handle its own resize.
    if (watched == list_ && event->type() == QEvent::Resize) {
        overlay_->setGeometry(list_->rect());
        return false;
    }
    const auto type = event->type();
    // A double click's second press has an event type of its own, so it passes by here and cannot
    // start a drag.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    const std::optional<QUuid> area = widget ? groupAreaOf(widget) : std::nullopt;
    if (!area)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The watched widget may be a group or one of its rows, each with its own origin. Mapping to
    // the list makes positions comparable with each other and with the group frames.
    const QPointF location = widget->mapTo(list_, mouse->position().toPoint());
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            pressedAreaID_ = *area;
            pressLocation_ = location;
        }
        // The press goes on to the row, since it may still turn out to be a click.
        return false;
    case QEvent::MouseMove:
        // In a move event only buttons() tells which buttons are down. The pressed workspace must
        // match, so a press made elsewhere cannot drag this one.
        if (!(mouse->buttons() & Qt::LeftButton) || pressedAreaID_ != *area)
            return false;
        // Small movements remain a click. The distance is horizontal plus vertical travel, so 3
        // across and 4 down counts as 7. Once dragging, the limit no longer applies, and returning
        // to the start does not end the drag.
        if (!draggingAreaID_ && (location - pressLocation_).manhattanLength() < minimumDragDistance)
            return false;
        dragMoved(*area, location);
        // From here on the moves are kept from the row.
        return draggingAreaID_ == *area;
    case QEvent::MouseButtonRelease: {
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Read first, because dragEnded() clears draggingAreaID_ and the return value depends on
        // it.
        const bool wasDragging = draggingAreaID_ == *area;
        if (wasDragging)
            dragEnded(*area);
        else
            pressedAreaID_.reset();
        // A drag's release is not a click on the row under it.
        return wasDragging;
    }
    default:
        return false;
    }
}

KavrelloWorkspaceTabsGroup::KavrelloWorkspaceTabsGroup(KavrelloWorkspaceTabsPanel& panel, const QUuid& areaID)
    : panel_(panel)
    , areaID_(areaID)
{
    setObjectName(QStringLiteral("leftPanel.workspaceGroup"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
}

void KavrelloWorkspaceTabsGroup::refresh(const KavrelloWorkspaceArea& area, qsizetype index)
{
    // With a single pane there is no header; the terminal row stands for the whole workspace, and
    // is told so by the last argument of its refresh below.
    const bool hasWorkspaceRow = area.terminalLayout.panes.size() >= 2;
    if (hasWorkspaceRow && workspaceRow_ == nullptr) {
        workspaceRow_ = new KavrelloWorkspaceRow(panel_.workspaceRowActions(areaID_), areaID_);
        // The filter goes on each row as well as on the group, because a row that accepts a press
        // keeps it from reaching the group.
        workspaceRow_->installEventFilter(&panel_);
        layout_->insertWidget(0, workspaceRow_);
    } else if (!hasWorkspaceRow && workspaceRow_ != nullptr) {
        // Happens when a workspace shrinks to one pane. Deleting the widget also takes it out of
        // the layout.
        delete workspaceRow_;
        workspaceRow_ = nullptr;
    }
    if (workspaceRow_)
        workspaceRow_->refresh(area, index);
    // The order follows the pane layout rather than the order in which the records arrived.
    const QList<TerminalProcessDomain::TerminalActivityDTO> activities
        = WorkspaceSidebar::WorkspaceTabsRules::orderedActivities(area.terminalLayout, panel_.inputs().activitiesByArea.value(areaID_));
    QSet<QString> present;
    // A header takes layout position 0 and moves the terminals down by one, so the first activity
    // sits at 1.
    const int first = workspaceRow_ ? 1 : 0;
    for (qsizetype i = 0; i < activities.size(); ++i) {
        const auto& activity = activities[i];
        present.insert(activity.paneID);
        KavrelloTerminalRow*& row = terminalRows_[activity.paneID];
        if (row == nullptr) {
            row = new KavrelloTerminalRow(panel_.terminalRowActions(activity.paneID), activity.paneID);
            row->installEventFilter(&panel_);
        }
        // New rows report -1 and are inserted; existing ones move only if their pane has changed
        // place.
        if (layout_->indexOf(row) != first + i) {
            layout_->removeWidget(row);
            layout_->insertWidget(first + int(i), row);
        }
        // The index is the workspace's position in the window, the same for all of its terminal
        // rows, not the position of the pane.
        row->refresh(activity, index, !hasWorkspaceRow);
    }
    for (auto it = terminalRows_.begin(); it != terminalRows_.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        // The row of a pane that has no activity record any more is removed.
        delete it.value();
        it = terminalRows_.erase(it);
    }
    // A workspace of one pane without a process record shows nothing.
    setVisible(workspaceRow_ != nullptr || !terminalRows_.isEmpty());
}

// Passes a change of the panel's state on to the rows, which reread it through their callbacks;
// the workspace data stays as last refreshed.
void KavrelloWorkspaceTabsGroup::refreshState()
{
    if (workspaceRow_)
        workspaceRow_->refreshState();
    for (KavrelloTerminalRow* row : std::as_const(terminalRows_))
        row->refreshState();
}

void KavrelloWorkspaceTabsGroup::paintEvent(QPaintEvent*)
{
}

} // namespace Kavrello
