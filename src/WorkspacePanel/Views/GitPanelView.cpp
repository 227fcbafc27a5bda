/*
 * Builds the Source Control tab and keeps its widgets in step with one GitPanelStore. Clicks, keys
 * and typed text call the store, and its stateChanged signal makes stateChanged() rewrite the
 * toolbar, summary, commit boxes and list from the store's state. Both commit boxes are built once
 * in the constructor and stateChanged() shows the one that fits, so every widget must exist before
 * its first call. Text and check marks written from state are signal-blocked, or they would return
 * to the store as user edits. Besides widgets, the view remembers only which repository the second
 * box is bound to and which selection it last scrolled to.
 */
#include "WorkspacePanel/Views/GitPanelView.h"

#include "Shell/ShellEnvironment.h"
#include "WorkspacePanel/Views/CodiconView.h"
#include "WorkspacePanel/Views/GitResourceListModel.h"
#include "WorkspacePanel/Views/GitResourceListView.h"
#include "WorkspacePanel/Views/WorkspacePanelCheckBoxStyle.h"
#include "WorkspacePanel/Views/WorkspacePanelFieldFrame.h"
#include "WorkspacePanel/Views/WorkspacePanelHeader.h"
#include "WorkspacePanel/Views/WorkspacePanelKeyboardFocus.h"
#include "WorkspacePanel/Views/WorkspacePanelKeys.h"
#include "WorkspacePanel/Views/WorkspacePanelScrolling.h"
#include "WorkspacePanel/Views/WorkspacePanelSymbols.h"
#include "WorkspacePanel/Views/WorkspacePanelTheme.h"
#include "WorkspacePanelDomain/WhitespaceTrimming.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace WorkspacePanel {

namespace Theme = WorkspacePanelTheme;

namespace {

constexpr int gitScrollDurationMs = 120;

// A thin rule across a widget's top or bottom edge.
class Hairline : public QWidget {
public:
    Hairline(qreal opacity, QWidget* parent)
        : QWidget(parent)
        , opacity_(opacity)
    {
        // Only the height is fixed, so a layout stretches the rule across the width. The toolbar's
        // separator replaces this with a 1 by 16 size to get an upright rule.
        setFixedHeight(1);
        // A press on the rule goes to the widget beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is resolved at each paint, so a change of colour scheme needs only a repaint.
        painter.fillRect(rect(), Theme::withAlpha(Theme::primary().resolved(this), opacity_));
    }

private:
    qreal opacity_;
};

// The editor shows the store's text unless it already does (no caret jump while typing).
void showText(QPlainTextEdit* editor, const QString& text)
{
    // Typing comes back here: textChanged stores the text, the store signals, and stateChanged()
    // calls this with the same text. Setting it again would move the caret and drop the undo
    // history.
    if (editor->toPlainText() == text)
        return;
    // setPlainText() emits textChanged, whose handler would write to the store in the middle of
    // stateChanged().
    const QSignalBlocker quiet(editor);
    editor->setPlainText(text);
    editor->moveCursor(QTextCursor::End);
}

// Both commit boxes get their editor here, so the two share one object name and must be told apart
// by their member pointers.
QPlainTextEdit* messageEditor(QWidget* parent)
{
    auto* editor = new QPlainTextEdit(parent);
    editor->setObjectName(QStringLiteral("rightPanel.sourceControl.commitEditor"));
    editor->setAccessibleName(editor->objectName());
    editor->setFont(Theme::font(12, QFont::Normal, true));
    // Tab moves on to the next widget instead of typing a tab into the message.
    editor->setTabChangesFocus(true);
    return editor;
}

// Opens the menu under the button, their right edges lined up, kept within the button's window
// (above the button when there is no room below it).
void popUpWithinWindow(QMenu& menu, const QWidget& button)
{
    // The menu is not on screen yet, so its hint stands in for its size.
    const QSize size = menu.sizeHint();
    const QWidget* window = button.window();
    // Everything is worked out in global coordinates, because popup() expects them.
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QPoint below = button.mapToGlobal(QPoint(button.width() - size.width(), button.height()));
    // QRect::right() is left + width - 1, hence the + 1. For a window at x 100, 300 wide, right()
    // is 399, and a menu 200 wide may start at 200 at most. The inner max covers a menu wider than
    // the window: std::clamp needs its upper bound to be no less than its lower one, and the menu
    // then starts at the window's left edge.
    const int x = std::clamp(below.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    int y = below.y();
    // A menu that ends exactly on the window's bottom edge still fits. When it is moved above the
    // button, the window's top is the limit, so in a very low window the menu may cover the
    // button.
    if (y + size.height() > area.bottom() + 1)
        y = std::max(area.top(), button.mapToGlobal(QPoint(0, 0)).y() - size.height());
    menu.popup(QPoint(x, y));
}

// What the panel is doing, or what failed and git's reason, on as many lines as it takes: plain
// text (git's words are never markup), wrapped to the panel's width rather than widening it.
QLabel* statusLabel(const QString& identifier, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(identifier);
    label->setFont(WorkspacePanelTheme::font(10));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Ignored makes the layout disregard the label's width hint, which even one long unbroken word
    // would otherwise push up.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QPushButton* commitButton(QWidget* parent)
{
    auto* button = new QPushButton(QObject::tr("Commit"), parent);
    button->setObjectName(QStringLiteral("rightPanel.sourceControl.commitButton"));
    button->setAccessibleName(button->objectName());
    // Neither default nor auto-default, so Return pressed elsewhere in a dialog cannot start a
    // commit.
    button->setDefault(false);
    button->setAutoDefault(false);
    return button;
}

// A message of nothing but spaces and newlines counts as empty; this is what keeps both commit
// buttons off.
bool isBlank(const QString& text) { return WorkspacePanelDomain::trimmingWhitespaceAndNewlines(text).isEmpty(); }

} // namespace

QString GitPanelView::syncHelpText(int ahead, int behind)
{
    if (ahead == 0 && behind == 0)
        return tr("Sync (pull, then push)");
    // The arguments go in the reverse of the parameter order, because the pull comes first:
    // syncHelpText(2, 3) reads "pull 3 and push 2".
    return tr("Sync \u2014 pull %1 and push %2").arg(behind).arg(ahead);
}

QString GitPanelView::summaryTitle(const GitPanelState& state)
{
    // With nothing readable to show, the title is the folder name of the first unreadable
    // repository, so /work/app gives "app". This test must come before the next one, which would
    // report that there is no repository at all.
    if (!state.snapshot && !state.unreadableRepositories.isEmpty())
        return QFileInfo(state.unreadableRepositories.constFirst().folder.toLocalFile()).fileName();
    if (!state.snapshot)
        return tr("No repository");
    return GitResourceRowView::branchLabel(state.snapshot->repository);
}

// The result points into the given state, so use it only while that state is alive and unchanged.
// A selected ID that matches no section falls back to the single snapshot, and without one the
// result is null.
const GitDomain::GitRepository* GitPanelView::activeRepository(const GitPanelState& state)
{
    if (state.selectedRepositoryID && state.workspaceSnapshot) {
        for (const GitDomain::GitRepositorySection& section : state.workspaceSnapshot->sections) {
            if (section.id == *state.selectedRepositoryID)
                return &section.snapshot.repository;
        }
    }
    return state.snapshot ? &state.snapshot->repository : nullptr;
}

// A selected ID is returned without looking it up in the sections, so callers must cope with one
// that has no section. With no selection the first section is taken, and an empty result hides the
// several-repository box.
std::optional<GitRepositoryID> GitPanelView::commitRepository(const GitPanelState& state)
{
    if (state.selectedRepositoryID)
        return state.selectedRepositoryID;
    if (state.workspaceSnapshot && !state.workspaceSnapshot->sections.isEmpty())
        return state.workspaceSnapshot->sections.constFirst().id;
    return std::nullopt;
}

GitPanelView::GitPanelView(GitPanelStore& store, WorkspacePanelFocus focus, WorkspacePanelViewServices services, QWidget* parent)
    : WorkspacePanelTabView(parent)
    , store_(store)
    , focus_(std::move(focus))
    , services_(std::move(services))
{
    // Both services are required: the list and the keyboard focus take the timers, and Rollback
    // asks through the confirmation. The assertion does nothing in a build without debug checks.
    Q_ASSERT(services_.timers && services_.confirmation);
    setObjectName(QStringLiteral("rightPanel.sourceControl"));
    Theme::followColorScheme(this);
    header_ = new WorkspacePanelHeader(tr("Source Control"), QStringLiteral("point.3.connected.trianglepath.dotted"), {}, {}, this);
    QWidget* toolbar = makeToolbar();

    summary_ = new QWidget(this);
    auto* summaryLayout = new QHBoxLayout(summary_);
    summaryLayout->setContentsMargins(10, 10, 10, 10);
    auto* summaryText = new QVBoxLayout;
    summaryText->setSpacing(3);
    summaryTitle_ = new QLabel(summary_);
    summaryTitle_->setFont(Theme::font(12, QFont::DemiBold));
    summaryCount_ = new QLabel(summary_);
    summaryCount_->setFont(Theme::font(11));
    summaryText->addWidget(summaryTitle_);
    summaryText->addWidget(summaryCount_);
    summaryLayout->addLayout(summaryText);
    summaryLayout->addStretch(1);
    busy_ = new QProgressBar(summary_);
    // An equal minimum and maximum of 0 turns the bar into a moving busy indicator without a
    // percentage.
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setFixedSize(40, 6);
    summaryLayout->addWidget(busy_);

    // The model comes first because the list is handed a reference to it.
    model_ = new GitResourceListModel(store_, this);
    list_ = new GitResourceListView(*this, *model_, services_.timers);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(toolbar);
    layout->addWidget(summary_);
    // Only the list has a stretch factor, so it takes the spare height and the commit boxes stay
    // at the bottom.
    layout->addWidget(list_, 1);
    layout->addWidget(makeSingleCommitBox());
    layout->addWidget(makeRepositoryCommitBox());

    keyboardFocus_ = new WorkspacePanelKeyboardFocus(this, list_, focus_, services_.timers, {});
    // A click anywhere in the panel gives it keyboard focus, while buttons and rows still act.
    installEventFilter(this);
    // The search is recursive and runs after everything is built, so it reaches the nested widgets
    // too. Widgets added later are picked up in eventFilter().
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // The present selection is recorded as already shown, so the first stateChanged() below does
    // not scroll to it.
    shownSelection_ = store_.state().selectedResourceID;
    shownSelectionRepository_ = store_.state().selectedResourceRepositoryID;
    // The signal reports only later changes, so stateChanged() is also called once by hand at the
    // end to fill the widgets.
    connect(&store_, &GitPanelStore::stateChanged, this, &GitPanelView::stateChanged);
    refreshIcons();
    stateChanged();
}

GitPanelView::~GitPanelView() = default;

// Every button made here joins toolbarButtons_, which is how it gets disabled while the store is
// busy and its icon redrawn. An empty symbol leaves it without an icon, as for Sync, and an empty
// action leaves its click unconnected, as for the menu button.
QToolButton* GitPanelView::toolButton(const QString& symbol, const QString& help, const QString& identifier, std::function<void()> action)
{
    auto* button = new QToolButton(this);
    button->setObjectName(identifier);
    button->setAccessibleName(help);
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setFixedSize(28, 28);
    button->setIconSize(QSize(12, 12));
    // A click does not focus the button, so tappedOn() hands the focus to the list.
    button->setFocusPolicy(Qt::NoFocus);
    // The name is kept on the button because refreshIcons() has to draw the icon again whenever
    // the tint changes.
    button->setProperty("symbol", symbol);
    // Calling an empty std::function throws, so the click is connected only when there is an
    // action.
    if (action)
        connect(button, &QToolButton::clicked, this, [action = std::move(action)] { action(); });
    toolbarButtons_.append(button);
    return button;
}

QWidget* GitPanelView::makeToolbar()
{
    auto* bar = new QWidget(this);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(4);
    row->addWidget(toolButton(QStringLiteral("arrow.clockwise"), tr("Refresh"), QStringLiteral("rightPanel.sourceControl.refreshButton"),
        [this] { store_.refresh(); }));
    row->addWidget(toolButton(QStringLiteral("rectangle.split.2x1"), tr("Open All Changes"),
        QStringLiteral("rightPanel.sourceControl.allChangesButton"), [this] { store_.openAllChanges(); }));
    auto* separator = new Hairline(0.12, bar);
    separator->setFixedSize(1, 16);
    row->addSpacing(2);
    row->addWidget(separator);
    row->addSpacing(2);

    // The sync label: the codicon, then the behind and ahead counts when there are any.
    syncButton_ = toolButton(QString(), tr("Sync"), QStringLiteral("rightPanel.sourceControl.syncButton"), [this] { store_.sync(); });
    // toolButton() fixed the size at 28 by 28. These calls lift the limit on the width, making
    // room for the counts, and set the height to 24.
    syncButton_->setMinimumSize(0, 24);
    syncButton_->setMaximumSize(QWIDGETSIZE_MAX, 24);
    syncButton_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    auto* label = new QHBoxLayout(syncButton_);
    label->setContentsMargins(7, 0, 7, 0);
    label->setSpacing(4);
    auto* glyph = new CodiconView(Codicon::sync, 13, syncButton_);
    glyph->setFixedSize(14, 14);
    label->addWidget(glyph);
    behindLabel_ = new QLabel(syncButton_);
    aheadLabel_ = new QLabel(syncButton_);
    for (QLabel* count : { behindLabel_, aheadLabel_ }) {
        count->setFont(Theme::font(10, QFont::DemiBold));
        // A press on a count has to reach the sync button under it.
        count->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->addWidget(count);
    }
    row->addWidget(syncButton_);
    row->addStretch(1);

    QToolButton* more = toolButton(QStringLiteral("ellipsis"), tr("More git actions"), QStringLiteral("rightPanel.sourceControl.moreButton"), {});
    auto* menu = new QMenu(more);
    // Adds one menu entry and records it in menuActions_ for refreshIcons(). Entries are not
    // disabled one by one while the store is busy; the button that opens the menu is.
    const auto entry = [this, menu](const QString& title, const QString& symbol, std::function<void()> action) {
        QAction* item = menu->addAction(title);
        item->setProperty("symbol", symbol);
        connect(item, &QAction::triggered, this, std::move(action));
        menuActions_.append(item);
    };
    entry(tr("Fetch"), QStringLiteral("arrow.down"), [this] { store_.fetch(); });
    entry(tr("Pull"), QStringLiteral("arrow.down.to.line"), [this] { store_.pull(); });
    entry(tr("Push"), QStringLiteral("arrow.up.to.line"), [this] { store_.push(); });
    menu->addSeparator();
    entry(tr("Stash Changes"), QStringLiteral("tray.and.arrow.down"), [this] { store_.stashChanges(); });
    entry(tr("Pop Latest Stash"), QStringLiteral("tray.and.arrow.up"), [this] { store_.applyStash(); });
    // A menu is a window of its own: it takes the panel's colours each time it opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { menu->setPalette(Theme::palette(this)); });
    // It opens on the press, as a menu button's does, under the button and towards the panel: the
    // button sits at the window's right edge.
    connect(more, &QToolButton::pressed, this, [more, menu] {
        popUpWithinWindow(*menu, *more);
        // popup() returns at once, so the button is held down by hand until aboutToHide releases
        // it.
        more->setDown(true);
    });
    connect(menu, &QMenu::aboutToHide, more, [more] { more->setDown(false); });
    moreMenu_ = menu;
    row->addWidget(more);

    column->addLayout(row);
    column->addWidget(new Hairline(0.08, bar));
    return bar;
}

QWidget* GitPanelView::makeSingleCommitBox()
{
    singleBox_ = new QWidget(this);
    auto* column = new QVBoxLayout(singleBox_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Hairline(0.1, singleBox_));
    auto* box = new QVBoxLayout;
    box->setContentsMargins(10, 10, 10, 10);
    box->setSpacing(8);
    amend_ = new QCheckBox(tr("Amend"), singleBox_);
    amend_->setObjectName(QStringLiteral("rightPanel.sourceControl.amendToggle"));
    amend_->setFont(Theme::font(12));
    WorkspacePanelCheckBoxStyle::apply(amend_);
    // Runs only for a user's change, since stateChanged() blocks the box's signals while it sets
    // the check mark.
    connect(amend_, &QCheckBox::toggled, this, [this](bool on) { store_.setAmending(on); });
    message_ = messageEditor(singleBox_);
    auto* messageFrame = new WorkspacePanelFieldFrame(message_, 5, 0.18, QMargins(1, 1, 1, 1), singleBox_);
    messageFrame->setFixedHeight(92);
    // Each edit goes to the store at once, so commit() needs no text passed to it.
    connect(message_, &QPlainTextEdit::textChanged, this, [this] { store_.setCommitMessage(message_->toPlainText()); });
    status_ = statusLabel(QStringLiteral("rightPanel.sourceControl.status"), singleBox_);
    commit_ = commitButton(singleBox_);
    connect(commit_, &QPushButton::clicked, this, [this] { store_.commit(); });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(commit_);
    buttons->addStretch(1);
    box->addWidget(amend_);
    box->addWidget(messageFrame);
    box->addWidget(status_);
    box->addLayout(buttons);
    column->addLayout(box);
    return singleBox_;
}

QWidget* GitPanelView::makeRepositoryCommitBox()
{
    repositoryBox_ = new QWidget(this);
    auto* column = new QVBoxLayout(repositoryBox_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Hairline(0.08, repositoryBox_));
    auto* box = new QVBoxLayout;
    box->setContentsMargins(12, 10, 12, 10);
    box->setSpacing(8);
    // Which repository the message and the button commit to: the one whose rows were last used.
    repositoryTarget_ = new QLabel(repositoryBox_);
    repositoryTarget_->setObjectName(QStringLiteral("rightPanel.sourceControl.commitRepository"));
    repositoryTarget_->setFont(Theme::font(11, QFont::DemiBold));
    // A repository name containing markup characters is shown as it is written.
    repositoryTarget_->setTextFormat(Qt::PlainText);
    repositoryTarget_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    repositoryMessage_ = messageEditor(repositoryBox_);
    repositoryMessage_->setPlaceholderText(tr("Message"));
    auto* repositoryFrame = new WorkspacePanelFieldFrame(repositoryMessage_, 8, 0.12, QMargins(5, 3, 5, 3), repositoryBox_);
    repositoryFrame->setFixedHeight(72);
    // The text is stored under the repository the box is bound to, which keeps a separate draft
    // for each one. While the box is bound to none, edits go nowhere.
    connect(repositoryMessage_, &QPlainTextEdit::textChanged, this, [this] {
        if (repositoryBoxID_)
            store_.setCommitMessage(repositoryMessage_->toPlainText(), *repositoryBoxID_);
    });
    // What the panel is doing or what failed, as the one-repository box shows it.
    auto* activity = new QHBoxLayout;
    activity->setSpacing(8);
    repositoryStatus_ = statusLabel(QStringLiteral("rightPanel.sourceControl.repositoryStatus"), repositoryBox_);
    repositoryBusy_ = new QProgressBar(repositoryBox_);
    repositoryBusy_->setObjectName(QStringLiteral("rightPanel.sourceControl.repositoryBusy"));
    repositoryBusy_->setRange(0, 0);
    repositoryBusy_->setTextVisible(false);
    repositoryBusy_->setFixedSize(40, 6);
    activity->addWidget(repositoryStatus_, 1);
    activity->addWidget(repositoryBusy_);
    repositoryCommit_ = commitButton(repositoryBox_);
    repositoryCommit_->setMinimumHeight(28);
    connect(repositoryCommit_, &QPushButton::clicked, this, [this] {
        if (!repositoryBoxID_)
            return;
        // commit() takes no repository, so the bound one is selected first. This matters when
        // nothing was selected and the box fell back to the first section: the commit must go to
        // the repository the box names.
        store_.selectRepository(*repositoryBoxID_);
        store_.commit();
    });
    box->addWidget(repositoryTarget_);
    box->addWidget(repositoryFrame);
    box->addLayout(activity);
    box->addWidget(repositoryCommit_);
    column->addLayout(box);
    return repositoryBox_;
}

// True as soon as there is a workspace snapshot, even one without sections.
bool GitPanelView::isMultiRepositoryLayout() const { return store_.state().workspaceSnapshot.has_value(); }

GitResourceRowView::Actions GitPanelView::actions(const GitListRow& row)
{
    // The resource and the repository are copied into the actions, because the row may be replaced
    // by a refresh before an action runs. The store is held by reference and must outlive the
    // actions, except in the rollback answer below.
    const GitChangedResource resource = row.resource;
    const std::optional<GitRepositoryID> repository = row.repositoryID;
    GitPanelStore& store = store_;
    return GitResourceRowView::Actions {
        .onReveal = [&store, resource, repository] { store.revealInAllChanges(resource, repository); },
        .onOpen = [&store, resource, repository] { store.openDiff(resource, repository); },
        .onStage = [&store, resource, repository] { store.stage(resource, repository); },
        .onUnstage = [&store, resource, repository] { store.unstage(resource, repository); },
        // Rolling back throws the file's changes away for good: ask first, naming the file.
        .onDiscard = [this, resource, repository] {
            services_.confirmation->confirm(this,
                { tr("Roll back the changes to \u201c%1\u201d?").arg(resource.path), tr("This can\u2019t be undone."), tr("Rollback") },
                [store = QPointer<GitPanelStore>(&store_), resource, repository] {
                    // The answer may arrive after the store is gone; nothing is discarded then.
                    if (store)
                        store->discard(resource, repository);
                });
        },
        .onJumpToSource = [&store, resource, repository] { store.openFile(resource, repository); },
    };
}

// Returns true when the key was used. Keys with a command modifier are refused first, so that
// shortcuts such as one on Space do not stage a file.
bool GitPanelView::handleKeyPress(const QKeyEvent& event)
{
    if (WorkspacePanelKeys::hasCommandModifier(event))
        return false;
    if (event.key() == Qt::Key_Space) {
        store_.toggleStageSelectedResource();
        return true;
    }
    return WorkspacePanelKeys::handleListKey(event,
        { [this](int delta) { store_.moveSelection(delta); }, [this](bool expand) { store_.setSelectedGroupExpanded(expand); },
            [this] { store_.openSelectedResourceDiff(); } });
}

void GitPanelView::tappedOn(QObject* target)
{
    // A field keeps the focus its click gave it; anywhere else the list takes it.
    auto* widget = qobject_cast<QWidget*>(target);
    // The list and its viewport are left out on purpose, so a click in them goes through
    // setFocus() below like a click on empty space.
    const bool takesFocus = widget && (widget->focusPolicy() & Qt::ClickFocus) && widget != list_ && widget != list_->viewport();
    // A click in a text editor arrives at its viewport, whose parent is the editor, so the parent
    // is checked as well.
    const bool inEditor = widget && (qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget->parentWidget()));
    if (!takesFocus && !inEditor)
        list_->setFocus(Qt::MouseFocusReason);
    tapped();
}

// Watches the panel and the widgets in it without swallowing anything, so a press still reaches
// its button or row after tappedOn() has run. A widget added to a watched one gets the filter too.
// The environment change is acted on only for the panel itself, or the icons would be redrawn once
// per child.
bool GitPanelView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        tappedOn(watched);
    else if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType())
        static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
    else if (watched == this && event->type() == Shell::ShellEnvironment::changeEventType())
        refreshIcons();
    return QWidget::eventFilter(watched, event);
}

// Icons are drawn in a fixed tint, so they must be made again when the colours change. Needs the
// toolbar and its menu to be built.
void GitPanelView::refreshIcons()
{
    const QColor tint = Theme::secondary().resolved(this);
    for (QToolButton* button : std::as_const(toolbarButtons_)) {
        const QString symbol = button->property("symbol").toString();
        if (!symbol.isEmpty())
            button->setIcon(WorkspacePanelSymbols::icon(symbol, 12, tint));
    }
    for (QAction* action : std::as_const(menuActions_))
        action->setIcon(WorkspacePanelSymbols::icon(action->property("symbol").toString(), 12, tint));
    // The sync button has no icon of its own. Its count labels inherit this text colour from the
    // button's palette.
    QPalette palette = syncButton_->palette();
    palette.setColor(QPalette::WindowText, tint);
    syncButton_->setPalette(palette);
}

void GitPanelView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::controlBackground().resolved(this));
}

// Writes every widget from the current state rather than tracking what changed, so it can be
// called at any time and as often as needed.
void GitPanelView::stateChanged()
{
    const GitPanelState& state = store_.state();
    const bool multi = state.workspaceSnapshot.has_value();

    // Toolbar: everything off while busy, and the active repository's counts.
    for (QToolButton* button : std::as_const(toolbarButtons_))
        button->setEnabled(!state.isBusy);
    const GitDomain::GitRepository* repository = activeRepository(state);
    const int ahead = repository ? repository->ahead : 0;
    const int behind = repository ? repository->behind : 0;
    syncButton_->setToolTip(syncHelpText(ahead, behind));
    // A count of zero is hidden: 2 ahead and 0 behind shows only the up arrow with 2.
    behindLabel_->setVisible(behind >= 1);
    behindLabel_->setText(QStringLiteral("\u2193%1").arg(behind));
    aheadLabel_->setVisible(ahead >= 1);
    aheadLabel_->setText(QStringLiteral("\u2191%1").arg(ahead));

    // One repository: summary and its commit box; several: the box of the commit repository.
    summary_->setVisible(!multi);
    singleBox_->setVisible(!multi);
    summaryTitle_->setText(summaryTitle(state));
    summaryCount_->setText(!state.snapshot && !state.unreadableRepositories.isEmpty()
            ? tr("Git cannot read this repository")
            : tr("%1 changed files").arg(state.snapshot ? state.snapshot->resources.size() : 0));
    busy_->setVisible(state.isBusy);
    // Lasts to the end of the method. Without it setChecked() would emit toggled and call
    // setAmending() from inside this update.
    const QSignalBlocker quietAmend(amend_);
    amend_->setChecked(state.isAmending);
    showText(message_, state.commitMessage);
    // A failure, with git's reason below it, stays in view through the refreshes that follow it,
    // until the next action.
    // A repository git would not read is named with git's reason until a load reads it.
    QStringList unreadable;
    for (const GitDomain::GitUnreadableRepository& each : state.unreadableRepositories) {
        // The folder name is added only where it is needed. A single unreadable repository without
        // a snapshot is already named by the summary title, so its reason stands alone; with two,
        // each line reads like "app: reason".
        const bool named = state.unreadableRepositories.size() > 1 || state.snapshot;
        unreadable << (named ? QFileInfo(each.folder.toLocalFile()).fileName() + QStringLiteral(": ") + each.reason : each.reason);
    }
    const bool alarming = state.failure || !unreadable.isEmpty();
    // A failure wins over unreadable repositories, and those win over the ordinary status message.
    // The first two are the alarming cases, shown in red and repeated in the tooltip.
    const std::optional<QString> status = state.failure ? std::optional(state.failure->fullText())
        : !unreadable.isEmpty()                         ? std::optional(unreadable.join(u'\n'))
                                                        : state.statusMessage;
    // Both labels are written whichever box is visible, so neither holds old text when the layout
    // switches.
    for (QLabel* label : { status_, repositoryStatus_ }) {
        label->setVisible(status.has_value());
        label->setText(status.value_or(QString()));
        label->setToolTip(alarming ? status.value_or(QString()) : QString());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, alarming ? Theme::red().resolved(this) : Theme::secondary().resolved(this));
        label->setPalette(palette);
    }
    repositoryBusy_->setVisible(state.isBusy);
    commit_->setEnabled(!state.isBusy && !isBlank(state.commitMessage));

    // Set before the box is filled, because the box's edit and commit handlers act on this ID. It
    // is empty in the one-repository layout, which hides the box and makes those handlers do
    // nothing.
    repositoryBoxID_ = multi ? commitRepository(state) : std::nullopt;
    repositoryBox_->setVisible(repositoryBoxID_.has_value());
    if (repositoryBoxID_) {
        // Looked up by repository, so a change of target swaps in that repository's own draft.
        const QString text = store_.commitMessage(*repositoryBoxID_);
        showText(repositoryMessage_, text);
        repositoryCommit_->setEnabled(!state.isBusy && !isBlank(text));
        // Null when the ID has no section. The name is then empty, which hides the target label
        // and clears the tooltips.
        const GitDomain::GitRepositorySection* target = store_.section(*repositoryBoxID_);
        const QString name = target ? GitResourceRowView::repositoryName(target->snapshot.repository) : QString();
        const QString where = target ? target->snapshot.repository.rootURL.value_or(target->snapshot.repository.workspaceURL).toLocalFile() : QString();
        repositoryTarget_->setVisible(!name.isEmpty());
        repositoryTarget_->setText(tr("Commit to %1").arg(name));
        repositoryTarget_->setToolTip(where);
        repositoryCommit_->setToolTip(name.isEmpty() ? QString() : tr("Commit to %1").arg(name));
        repositoryCommit_->setAccessibleDescription(repositoryCommit_->toolTip());
    }

    // Must come before selectedRow() below, which searches the model's rows and would otherwise
    // search the old ones.
    model_->update();
    // A change of selection alone does not make the model replace its rows, so the repaint is what
    // shows it.
    list_->viewport()->update();
    // Scrolls only when the selection has moved, so a refresh does not pull the list back from
    // where the user scrolled it.
    if (state.selectedResourceID != shownSelection_ || state.selectedResourceRepositoryID != shownSelectionRepository_) {
        shownSelection_ = state.selectedResourceID;
        shownSelectionRepository_ = state.selectedResourceRepositoryID;
        // The row is -1 when the selected file is not listed, for example in a collapsed group.
        // The selection already counts as shown, so expanding the group later does not scroll to
        // it.
        if (const int row = model_->selectedRow(); row >= 0)
            scrollToCentre(*list_, model_->index(row), gitScrollDurationMs);
    }
    refreshKeyboardFocus();
}

} // namespace WorkspacePanel
