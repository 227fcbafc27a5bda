/*
 * Shows the branch rows held by the store and turns mouse, key and search input into calls on that
 * store. Data comes back through the store's signals: new nodes reset the list model, while the
 * delegate asks the panel for a freshly built row each time it measures or paints. Selection,
 * collapsed state and the search query stay in the store; the view itself holds the hovered row
 * and a cache of normalised folder paths. Input reaches the panel through an event filter on the
 * list, its viewport, the message area and the top-level window. The first show asks the store to
 * build the tree.
 */
#include "Kavrello/Worktrees/WorktreesPanelView.h"

#include "Kavrello/Colors/KavrelloColors.h"
#include "Kavrello/Panes/Views/BrailleSpinner.h"
#include "WorkspacePanel/Views/WorkspacePanelFocusRegistration.h"
#include "WorkspacePanel/Views/WorkspacePanelSymbols.h"
#include "WorkspacePanel/Views/WorkspacePanelTheme.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace Kavrello {

namespace Theme = WorkspacePanel::WorkspacePanelTheme;

namespace {

// The store's shown rows as list items; each row is drawn by the delegate from the panel.
class BranchNodeListModel : public QAbstractListModel {
public:
    explicit BranchNodeListModel(QObject* parent) : QAbstractListModel(parent) { }
    void reset(QList<BranchNodeVM> nodes)
    {
        beginResetModel();
        nodes_ = std::move(nodes);
        endResetModel();
    }
    // Makes the view ask for every size hint again without a model reset, for when the rows stay
    // the same but their heights may change.
    void relayout()
    {
        Q_EMIT layoutAboutToBeChanged();
        Q_EMIT layoutChanged();
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(nodes_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The upper bound is checked too, so an index kept from before a shorter reset yields an
        // empty value instead of reading past the list.
        if (!index.isValid() || index.row() >= nodes_.size())
            return {};
        // The delegate paints without this text; it serves whatever reads the item by role, such
        // as accessibility tools.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return nodes_[index.row()].branch;
        return {};
    }

private:
    QList<BranchNodeVM> nodes_;
};

// Holds no row data of its own. Painting and measuring both go through the panel, so a row's
// height and its drawing come from the same store state.
class BranchNodeRowDelegate : public QStyledItemDelegate {
public:
    BranchNodeRowDelegate(const WorktreesPanelView* panel, QObject* parent)
        : QStyledItemDelegate(parent)
        , panel_(panel)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        panel_->row(index.row()).paint(*painter, option.rect, panel_);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // The viewport's width is used because the list never scrolls sideways, so a row is
        // exactly as wide as the visible area.
        const int width = panel_->list()->viewport()->width();
        return { width, panel_->rowHeight(index.row(), width) };
    }

private:
    const WorktreesPanelView* panel_;
};

QToolButton* plainButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    return button;
}

} // namespace

// Builds the widgets first, then connects the store's signals, and fills the rows last, since
// reloadRows and updateMessage touch the list, the spinner and the message labels. The store is
// kept by reference and must outlive the view. A missing focus callback is replaced by an empty
// function, so the rest of the code calls onFocus_ without a check.
WorktreesPanelView::WorktreesPanelView(WorktreesPanelStore& store, WorkspacePanel::WorkspacePanelFocus focus,
    WorkspacePanel::WorkspacePanelViewServices services, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , onFocus_(focus.onFocus ? focus.onFocus : std::function<void()>([] { }))
{
    setObjectName(QStringLiteral("rightPanel.worktrees"));
    setAccessibleName(objectName());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(headerHeight);
    auto* row = new QHBoxLayout(header);
    // The bottom margin of 1 keeps the header's widgets off the pixel row where paintEvent draws
    // the hairline.
    row->setContentsMargins(10, 0, 10, 1);
    row->setSpacing(6);
    auto* glass = new QLabel(header);
    glass->setPixmap(WorkspacePanel::WorkspacePanelSymbols::icon(QStringLiteral("magnifyingglass"), 11, Theme::tertiary().resolved(this)).pixmap(11, 11));
    search_ = new QLineEdit(header);
    search_->setObjectName(QStringLiteral("rightPanel.worktrees.search"));
    search_->setPlaceholderText(QStringLiteral("Search branches"));
    search_->setFrame(false);
    search_->setFont(Theme::font(12));
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    spinner_ = new BrailleSpinner(header);
    spinner_->setFixedSize(14, 14);
    clear_ = plainButton(header);
    clear_->setObjectName(QStringLiteral("rightPanel.worktrees.clear"));
    clear_->setIcon(WorkspacePanel::WorkspacePanelSymbols::icon(QStringLiteral("xmark.circle.fill"), 11, Theme::tertiary().resolved(this)));
    clear_->setIconSize(QSize(11, 11));
    row->addWidget(glass);
    row->addWidget(search_, 1);
    row->addWidget(spinner_);
    row->addWidget(clear_);
    column->addWidget(header);

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("rightPanel.worktrees.list"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(false);
    // The selected row is the store's selectedID, drawn by the row itself; Qt's own selection is
    // turned off so that there is only one.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSpacing(0);
    list_->setFocusPolicy(Qt::StrongFocus);
    list_->setMouseTracking(true);
    // Without mouse tracking, move events would arrive only while a button is held, and the hover
    // and cursor handling in eventFilter needs them all the time.
    list_->viewport()->setMouseTracking(true);
    list_->setAutoFillBackground(false);
    list_->viewport()->setAutoFillBackground(false);
    list_->setContentsMargins(0, 4, 0, 4);
    model_ = new BranchNodeListModel(this);
    list_->setModel(model_);
    list_->setItemDelegate(new BranchNodeRowDelegate(this, this));
    // Both need the filter: key and focus events go to the list, while mouse and tooltip events go
    // to its viewport.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    column->addWidget(list_, 1);

    message_ = new QWidget(this);
    auto* messageColumn = new QVBoxLayout(message_);
    messageColumn->setContentsMargins(12, 12, 12, 12);
    messageColumn->setSpacing(6);
    messageTitle_ = new QLabel(message_);
    messageTitle_->setObjectName(QStringLiteral("rightPanel.worktrees.message"));
    messageHint_ = new QLabel(QStringLiteral("Open a git repository to see its branch tree and worktrees."), message_);
    messageHint_->setWordWrap(true);
    messageHint_->setFont(Theme::font(11));
    messageColumn->addWidget(messageTitle_);
    messageColumn->addWidget(messageHint_);
    messageColumn->addStretch(1);
    message_->installEventFilter(this);
    column->addWidget(message_, 1);

    scrollAnimation_ = new QPropertyAnimation(list_->verticalScrollBar(), "value", this);
    scrollAnimation_->setDuration(scrollAnimationMilliseconds);
    scrollAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
    Theme::followColorScheme(this);

    // textEdited fires for typing but not for setText, so the store's echo of the query below does
    // not loop back into the store.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { store_.setSearchQuery(text); });
    connect(clear_, &QToolButton::clicked, this, [this] { store_.setSearchQuery(QString()); });
    connect(&store_, &WorktreesPanelStore::searchQueryChanged, this, [this] {
        // Setting equal text again would move the cursor to the end while the user types in the
        // middle of the query, so only a query changed from elsewhere is written back.
        if (search_->text() != store_.searchQuery())
            search_->setText(store_.searchQuery());
        clear_->setVisible(!store_.searchQuery().isEmpty());
        updateMessage();
    });
    connect(&store_, &WorktreesPanelStore::nodesChanged, this, &WorktreesPanelView::reloadRows);
    connect(&store_, &WorktreesPanelStore::loadingChanged, this, &WorktreesPanelView::updateMessage);
    // A repaint is enough here, as row() reads the collapsed set from the store each time a row is
    // drawn.
    connect(&store_, &WorktreesPanelStore::collapsedChanged, list_->viewport(), qOverload<>(&QWidget::update));
    connect(&store_, &WorktreesPanelStore::selectionChanged, this, [this] {
        list_->viewport()->update();
        scrollToSelection();
    });
    // A task can add or remove a row's agent line and so change its height, which a mere repaint
    // would not pick up.
    connect(&store_.activityStore(), &WorktreeActivity::WorktreeActivityStore::tasksChanged, this,
        [this] { static_cast<BranchNodeListModel*>(model_)->relayout(); });

    registration_ = new WorkspacePanel::WorkspacePanelFocusRegistration(this, list_, services.timers);
    registration_->setParent(this);
    registration_->update({ focus.registry, focus.targetID, onFocus_ });

    // The signals report only later changes, so a query and rows that the store already holds are
    // taken over by hand.
    search_->setText(store_.searchQuery());
    clear_->setVisible(!store_.searchQuery().isEmpty());
    reloadRows();
}

WorktreesPanelView::~WorktreesPanelView() = default;

// Joins one node with the state around it: selection, collapse, search, hover and the agent task
// of its folder. The task is found by normalised path, with the repository's folder standing in
// when the branch has no worktree. The index must lie within the store's shown nodes. The path
// cache is mutable because this const method fills it on first use of a folder.
BranchNodeRow WorktreesPanelView::row(qsizetype index) const
{
    const BranchNodeVM& node = store_.nodes().at(index);
    const QString id = node.id();
    // Folder paths are normalised once per rebuild of the rows: resolving links asks the disk.
    const QUrl folder = node.worktreePath.value_or(node.repoPath);
    auto normalized = normalizedFolders_.constFind(folder.path());
    if (normalized == normalizedFolders_.cend())
        normalized = normalizedFolders_.insert(folder.path(), WorktreeActivity::WorktreeActivityStore::normalizedPath(folder));
    const auto& tasks = store_.activityStore().tasks();
    const auto task = tasks.constFind(*normalized);
    return BranchNodeRow { node, store_.selectedID() == id, store_.collapsedBranches().contains(id),
        task == tasks.cend() ? std::nullopt : std::optional(*task), !store_.searchQuery().isEmpty(), hoveredRow_ == index };
}

int WorktreesPanelView::rowHeight(qsizetype index, int width) const
{
    // Laid out for every shown row on each keystroke of a search: only a worktree's row can
    // carry an agent line, so the others skip building the row.
    if (!store_.nodes().at(index).worktreePath || store_.activityStore().tasks().isEmpty())
        return BranchNodeRow::plainHeight();
    // Built by the same row() as the drawing, so the height allows for the task that will be
    // painted.
    return row(index).height(width);
}

// Runs when the store's shown rows change, be it from a filter or a new build. The scroll offset
// is read before the model reset and put back after it, so the list keeps its place; setValue
// clamps an offset outside the bar's range.
void WorktreesPanelView::reloadRows()
{
    const int scrolled = list_->verticalScrollBar()->value();
    // The old index may point at a different row after the reset, so the hover is dropped until
    // the next mouse move.
    hoveredRow_ = -1;
    // A search only filters the rows it has; a new build may have moved folders on disk.
    if (!builtNodes_.isSharedWith(store_.allNodes())) {
        // Keeping this copy shares the list's storage with the store, which makes the check above
        // a pointer comparison. It also keeps the old storage alive, so a new list cannot reuse
        // its address and pass for the old one.
        builtNodes_ = store_.allNodes();
        normalizedFolders_.clear();
    }
    static_cast<BranchNodeListModel*>(model_)->reset(store_.nodes());
    list_->verticalScrollBar()->setValue(scrolled);
    updateMessage();
}

// Chooses between the list and the message area, of which one is shown at a time. The spinner
// follows loading alone, so a reload with rows on screen spins in the header while the rows stay.
// With no rows, loading wins over the empty texts; after that, an active query gives "No matches"
// and otherwise "No branches" with the hint.
void WorktreesPanelView::updateMessage()
{
    const bool empty = store_.nodes().isEmpty();
    spinner_->setVisible(store_.isLoading());
    list_->setVisible(!empty);
    message_->setVisible(empty);
    if (!empty)
        return;
    const QColor secondary = Theme::secondary().resolved(this);
    if (store_.isLoading()) {
        messageTitle_->setText(QStringLiteral("Loading branches\u2026"));
        messageTitle_->setFont(Theme::font(11));
        messageTitle_->setStyleSheet(QStringLiteral("color: %1").arg(secondary.name(QColor::HexArgb)));
        messageHint_->hide();
        return;
    }
    messageTitle_->setText(store_.searchQuery().isEmpty() ? QStringLiteral("No branches") : QStringLiteral("No matches"));
    messageTitle_->setFont(Theme::font(12, QFont::DemiBold));
    // Clears the colour that the loading text may have set on this same label.
    messageTitle_->setStyleSheet(QString());
    messageHint_->setStyleSheet(QStringLiteral("color: %1").arg(secondary.name(QColor::HexArgb)));
    messageHint_->setVisible(store_.searchQuery().isEmpty());
}

// Brings the selected row to the middle of the list with a short animation. When nothing is
// selected, or the selected branch is not among the shown rows, the list does not move.
void WorktreesPanelView::scrollToSelection()
{
    const std::optional<QString>& id = store_.selectedID();
    if (!id)
        return;
    const QList<BranchNodeVM>& nodes = store_.nodes();
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes[i].id() != *id)
            continue;
        // The list shown and its rows reset a moment ago are laid out lazily: lay both out to
        // know where this row is.
        layout()->activate();
        list_->doItemsLayout();
        const QRect rect = list_->visualRect(model_->index(int(i)));
        QScrollBar* bar = list_->verticalScrollBar();
        // The row's position is relative to the viewport, so the present offset is added. With the
        // bar at 100, a viewport 400 high and a row centred at 514, the target is 100 + 514 - 200
        // = 414. Clamping means rows near either end are not centred.
        const int target = std::clamp(bar->value() + rect.center().y() - list_->viewport()->height() / 2, bar->minimum(), bar->maximum());
        // Stopped before the early return too, or an animation still heading for an earlier
        // selection would carry the list away from a target it already sits on.
        scrollAnimation_->stop();
        if (target == bar->value())
            return;
        scrollAnimation_->setStartValue(bar->value());
        scrollAnimation_->setEndValue(target);
        scrollAnimation_->start();
        return;
    }
}

// Finds the row under the point, lets it name the part that was hit, and acts on that part. A
// press below the rows or on an inert part of a row only takes focus.
void WorktreesPanelView::clickAt(const QPoint& viewportPoint)
{
    const QModelIndex index = list_->indexAt(viewportPoint);
    if (!index.isValid()) {
        onFocus_();
        return;
    }
    const QRect rect = list_->visualRect(index);
    const BranchNodeRow shown = row(index.row());
    // A copy of its own, so the node stays valid while the store calls below change the list of
    // rows.
    const BranchNodeVM node = shown.node;
    // hitAt expects a point relative to the row: a press at y 70 on a row whose top is at 56 is
    // tested at y 14.
    switch (shown.hitAt(viewportPoint - rect.topLeft(), rect.width())) {
    case BranchNodeRow::Hit::chevron:
        store_.toggle(node);
        return;
    // The name always selects the row. A trunk then folds or unfolds its children, if it has any;
    // another branch opens its diff when diffBase gives something to compare with.
    case BranchNodeRow::Hit::name:
        store_.setSelectedID(node.id());
        onFocus_();
        if (node.isTrunk) {
            if (node.hasChildren)
                store_.toggle(node);
        } else if (const auto base = WorktreesPanelStore::diffBase(node)) {
            store_.actions.openDiff(node.branch, *base, node.repoPath);
        }
        return;
    case BranchNodeRow::Hit::openWorktree:
        store_.createWorktree(node.branch, node.repoPath);
        return;
    case BranchNodeRow::Hit::pullRequest:
        // The link must parse strictly and have a scheme, so a relative text such as "pull/7" is
        // not opened.
        if (const QUrl url(node.pr ? node.pr->url : QString(), QUrl::StrictMode); node.pr && url.isValid() && !url.scheme().isEmpty())
            store_.actions.openURL(url);
        return;
    case BranchNodeRow::Hit::agent:
        store_.revealAgent(node.worktreePath);
        return;
    case BranchNodeRow::Hit::none:
        onFocus_();
        return;
    }
}

// The keypad modifier is not in the mask, because keypad Enter carries it and has to work. A false
// result leaves the key to the list's default handling.
bool WorktreesPanelView::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key) {
    case Qt::Key_Up: store_.moveSelection(-1); return true;
    case Qt::Key_Down: store_.moveSelection(1); return true;
    case Qt::Key_Left: store_.stepDisclosure(false); return true;
    case Qt::Key_Right: store_.stepDisclosure(true); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: store_.activateSelection(); return true;
    default: return false;
    }
}

// Returning true stops an event from reaching the watched widget; false lets it go on after the
// panel has reacted.
bool WorktreesPanelView::eventFilter(QObject* watched, QEvent* event)
{
    // Coming back to the window is when branches may have changed outside the application, so the
    // store is asked to refresh.
    if (watched == observedWindow_ && event->type() == QEvent::WindowActivate) {
        store_.refresh();
        return false;
    }
    if (watched == list_) {
        if (event->type() == QEvent::FocusIn)
            store_.ensureSelection();
        if (event->type() == QEvent::KeyPress) {
            // A taken key is swallowed, or the list view would also apply its own arrow key
            // navigation.
            const auto* key = static_cast<QKeyEvent*>(event);
            if (handleKey(key->key(), key->modifiers()))
                return true;
        }
        return false;
    }
    if (watched == message_ && event->type() == QEvent::MouseButtonPress) {
        onFocus_();
        return false;
    }
    if (watched != list_->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Focus is set first, because FocusIn runs ensureSelection at once; the selection made
            // by the click then comes last and stands.
            list_->setFocus(Qt::MouseFocusReason);
            clickAt(mouse->position().toPoint());
        }
        // Presses of other buttons are swallowed as well, so the list view does nothing with them.
        return true;
    }
    // Qt sends the second press of a double click as its own event type. Swallowing it means a
    // double click acts once, so a chevron does not fold and unfold again.
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::ContextMenu:
        return true;
    case QEvent::MouseMove: {
        const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = list_->indexAt(point);
        const int hovered = index.isValid() ? index.row() : -1;
        // Repaints only when the pointer crosses into another row, not for each pixel it moves.
        if (hovered != hoveredRow_) {
            hoveredRow_ = hovered;
            list_->viewport()->update();
        }
        // The hand cursor depends on the part under the pointer, so it is worked out on each move,
        // even within one row.
        bool pointing = false;
        if (index.isValid()) {
            const QRect rect = list_->visualRect(index);
            const BranchNodeRow shown = row(index.row());
            pointing = shown.isPointing(shown.hitAt(point - rect.topLeft(), rect.width()));
        }
        list_->viewport()->setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return false;
    }
    // No mouse move follows once the pointer is outside, so the highlight has to be cleared here.
    case QEvent::Leave:
        if (hoveredRow_ != -1) {
            hoveredRow_ = -1;
            list_->viewport()->update();
        }
        return false;
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = list_->indexAt(help->pos());
        QString text;
        if (index.isValid()) {
            const QRect rect = list_->visualRect(index);
            const BranchNodeRow shown = row(index.row());
            text = shown.helpText(shown.hitAt(help->pos() - rect.topLeft(), rect.width()));
        }
        if (text.isEmpty())
            QToolTip::hideText();
        else
            // As rich text Qt wraps it, so a long help stays a readable block on screen.
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal), list_->viewport());
        return true;
    }
    default:
        return false;
    }
}

// Moves the window filter along when the panel turns up in another top-level window. The watched
// window is held by a QPointer, which becomes null if that window is destroyed, so the filter is
// removed only from a living one.
void WorktreesPanelView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (QWidget* top = window(); top != observedWindow_) {
        if (observedWindow_)
            observedWindow_->removeEventFilter(this);
        observedWindow_ = top;
        top->installEventFilter(this);
        // A window that is already active sends no activation event, so the refresh is asked for
        // directly.
        if (top->isActiveWindow())
            store_.refresh();
    }
    // Done on the first show only, so a panel that is never opened starts no build from here;
    // later shows rely on refresh.
    if (!hasAppeared_) {
        hasAppeared_ = true;
        store_.rebuild();
    }
}

void WorktreesPanelView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), KavrelloColors::panelBackground().resolved(this));
    // With a header 34 high, the line lies at y 33, the header's last pixel row.
    painter.fillRect(QRect(0, headerHeight - 1, width(), 1), KavrelloColors::hairline(this));
}

} // namespace Kavrello
