/*
 * Joins a search input, a list of matches and a summary label to a search store. Typing, arrow
 * keys, Return and clicks become store calls, and the store's stateChanged signal brings all three
 * widgets up to date from its state. The selected match lives in the store, not in the list view,
 * whose key and mouse events are caught by an event filter. Keyboard focus is steered into the
 * input, and a request made before the input is ready stays pending until the event loop's next
 * turn.
 */
#include "WorkspacePanel/Views/SearchPanelView.h"

#include "AppMessaging/MainThread.h"
#include "WorkspacePanel/Views/SearchPanelSearchField.h"
#include "WorkspacePanel/Views/SearchResultListModel.h"
#include "WorkspacePanel/Views/WorkspacePanelFieldFrame.h"
#include "WorkspacePanel/Views/WorkspacePanelHeader.h"
#include "WorkspacePanel/Views/WorkspacePanelKeyboardFocus.h"
#include "WorkspacePanel/Views/WorkspacePanelKeys.h"
#include "WorkspacePanel/Views/WorkspacePanelTheme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace WorkspacePanel {

namespace Theme = WorkspacePanelTheme;

namespace {

// The delegate takes the 4 pixels off the bottom of each cell, so this value and that adjustment
// must change together.
constexpr int searchRowPitch = 48; // 44 of row and 4 between rows

// A match: its path, then "line: preview" in the monospaced font.
class SearchResultDelegate final : public QStyledItemDelegate {
public:
    // Holds references, so the model and the store must outlive the delegate.
    SearchResultDelegate(const SearchResultListModel& model, const SearchPanelStore& store, QObject* parent)
        : QStyledItemDelegate(parent)
        , model_(model)
        , store_(store)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const WorkspacePanelSearchResult& result = model_.row(index.row());
        const QWidget* widget = option.widget;
        const QRect row = option.rect.adjusted(0, 0, 0, -4);
        painter->save();
        // The highlight comes from the store's state, as the view's own selection is switched off.
        // A changed selection therefore needs a repaint of the viewport to show.
        if (store_.state().selectedResultID == result.id)
            painter->fillRect(row, Theme::withAlpha(Theme::accent(), 0.16));
        const QRect content = row.adjusted(10, 6, -10, -6);
        painter->setFont(Theme::font(12, QFont::DemiBold));
        painter->setPen(Theme::primary().resolved(widget));
        // Each line is as high as its own font, and the second starts 3 pixels under the first.
        // bottom() is the last pixel inside the rectangle, hence the + 1.
        const QRect first(content.left(), content.top(), content.width(), painter->fontMetrics().height());
        painter->drawText(first, Qt::AlignLeft | Qt::AlignVCenter, painter->fontMetrics().elidedText(result.path, Qt::ElideRight, first.width()));
        painter->setFont(Theme::font(11, QFont::Normal, true));
        painter->setPen(Theme::secondary().resolved(widget));
        const QRect second(content.left(), first.bottom() + 1 + 3, content.width(), painter->fontMetrics().height());
        const QString line = QObject::tr("%1: %2").arg(result.line).arg(result.preview);
        painter->drawText(second, Qt::AlignLeft | Qt::AlignVCenter, painter->fontMetrics().elidedText(line, Qt::ElideRight, second.width()));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return { 0, searchRowPitch }; }

private:
    const SearchResultListModel& model_;
    const SearchPanelStore& store_;
};

} // namespace

SearchPanelView::SearchPanelView(SearchPanelStore& store, WorkspacePanelFocus focus, WorkspacePanelViewServices services, QWidget* parent)
    : WorkspacePanelTabView(parent)
    , store_(store)
    , focus_(std::move(focus))
    , services_(std::move(services))
{
    // The input and the keyboard focus helper are both given this timer source, so it must be set.
    // The check runs in debug builds alone.
    Q_ASSERT(services_.timers);
    setObjectName(QStringLiteral("rightPanel.search"));
    Theme::followColorScheme(this);
    header_ = new WorkspacePanelHeader(tr("Search"), QStringLiteral("magnifyingglass"), {}, {}, this);
    field_ = new SearchPanelSearchField(services_.timers, this);
    auto* fieldFrame = new WorkspacePanelFieldFrame(field_, 5, 0.18, QMargins(6, 0, 2, 0), this);
    fieldFrame->setFixedHeight(24);
    field_->showText(store_.state().query.text);
    // The input also calls this on Return, just before it submits. The comparison keeps unchanged
    // text from setting the query again.
    field_->onTextChange = [this](const QString& text) {
        if (text != store_.state().query.text)
            store_.setQueryText(text, typingDelayNanoseconds);
    };
    field_->onSubmit = [this] { store_.openSelectedResult(); };
    field_->onMoveSelection = [this](int step) { store_.moveSelection(step); };

    model_ = new SearchResultListModel(store_, this);
    results_ = new QListView(this);
    results_->setObjectName(QStringLiteral("rightPanel.search.results"));
    results_->setAccessibleName(results_->objectName());
    results_->setModel(model_);
    results_->setItemDelegate(new SearchResultDelegate(*model_, store_, results_));
    // Lets the view ask for one size and use it for each row, which holds because sizeHint is
    // constant.
    results_->setUniformItemSizes(true);
    results_->setSelectionMode(QAbstractItemView::NoSelection);
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results_->setFrameShape(QFrame::NoFrame);
    results_->setFocusPolicy(Qt::StrongFocus);
    results_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    results_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    results_->viewport()->setAutoFillBackground(false);
    // Both need the filter: keys and focus changes arrive at the list itself, mouse events at its
    // viewport.
    results_->installEventFilter(this);
    results_->viewport()->installEventFilter(this);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("rightPanel.search.summary"));
    summary_->setAccessibleName(summary_->objectName());
    summary_->setFont(Theme::font(11));
    summary_->setWordWrap(true);
    // File names are shown as they are, never read as markup.
    summary_->setTextFormat(Qt::PlainText);
    summary_->setContentsMargins(10, 6, 10, 8);
    summary_->hide();

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(header_);
    auto* fieldBox = new QVBoxLayout;
    fieldBox->setContentsMargins(10, 10, 10, 10);
    fieldBox->addWidget(fieldFrame);
    layout_->addLayout(fieldBox);
    layout_->addWidget(results_, 1);
    layout_->addWidget(summary_);

    // The keyboard goes into the input, whether it arrives or is asked for again; the list itself
    // is not claimed.
    const auto focusInput = [this] {
        // The request is recorded first, so if the input is not ready yet it is kept for the
        // posted call below.
        pendingSearchInputFocus_ = true;
        applyPendingSearchInputFocus();
    };
    keyboardFocus_ = new WorkspacePanelKeyboardFocus(this, results_, focus_, services_.timers, { false, focusInput, focusInput });
    // Noting the selection at the start means the list scrolls just for later changes.
    shownSelection_ = store_.state().selectedResultID;
    connect(&store_, &SearchPanelStore::stateChanged, this, &SearchPanelView::stateChanged);
    // The input is ready for focus from the next turn of the event loop on; a request that
    // arrives before waits for it.
    AppMessaging::postToMainThread([self = QPointer<SearchPanelView>(this)] {
        // The panel may be destroyed before this posted call runs; the QPointer is null then.
        if (!self)
            return;
        self->fieldPublished_ = true;
        self->applyPendingSearchInputFocus();
    });
}

SearchPanelView::~SearchPanelView() = default;

// Returns whether the key was used. Keys with the command modifier are refused, which leaves them
// to whoever handles shortcuts.
bool SearchPanelView::handleKeyPress(const QKeyEvent& event)
{
    if (WorkspacePanelKeys::hasCommandModifier(event))
        return false;
    return WorkspacePanelKeys::handleListKey(event, { [this](int delta) { store_.moveSelection(delta); }, {}, [this] { store_.openSelectedResult(); } });
}

void SearchPanelView::applyPendingSearchInputFocus()
{
    // Runs on a pending request or when the panel already has the keyboard, but not before the
    // input is ready. Returning here leaves the pending flag set, so an early request is not lost.
    if (!(pendingSearchInputFocus_ || hasKeyboardFocus()) || !fieldPublished_)
        return;
    pendingSearchInputFocus_ = false;
    field_->focusSearchField();
}

void SearchPanelView::openRow(int row)
{
    // A row outside the model is ignored, and then the focus callback is not called either.
    if (row < 0 || row >= model_->rowCount())
        return;
    if (focus_.onFocus)
        focus_.onFocus();
    store_.openResult(model_->row(row));
}

// Returning true keeps an event from the watched widget; the rest goes on to it as usual.
bool SearchPanelView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == results_) {
        if (event->type() == QEvent::KeyPress) {
            if (handleKeyPress(*static_cast<QKeyEvent*>(event)))
                return true;
            // The list's own key handling, such as moving its current row, never runs. As the
            // event is ignored, Qt offers it to the parent widget next.
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::FocusOut)
            setHasKeyboardFocus(false);
    } else if (watched == results_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // A click on empty space still counts as a tap on the panel, but opens nothing.
            const QModelIndex index = results_->indexAt(mouse->position().toPoint());
            tapped();
            if (index.isValid())
                openRow(index.row());
        }
        return true;
    } else if (watched == results_->viewport() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        // Presses are swallowed too, so the view starts no selection or drag; a match opens on the
        // release.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QString SearchPanelView::summaryText(const WorkspacePanelDomain::SearchPanelState& state)
{
    // A running search hides the coverage of the one before. With neither a search nor coverage
    // the text is empty, and stateChanged hides the label.
    if (state.isSearching)
        return tr("Searching\u2026");
    if (!state.coverage)
        return {};
    const FileSystemDomain::FileSystemSearchCoverage& coverage = *state.coverage;
    // A fixed locale groups digits the same way on each system: 1234 is written "1,234".
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The first few paths, and how many more there are.
    const auto named = [&](const QStringList& paths, qint64 count) {
        // Five paths give "a, b, c and 2 more"; three or fewer are listed in full. The count is
        // passed separately because for large files it is the coverage's own total, not the length
        // of the list.
        constexpr qsizetype shown = 3;
        QString text = paths.mid(0, shown).join(QStringLiteral(", "));
        if (count > shown)
            text += tr(" and %1 more").arg(english.toString(count - shown));
        return text;
    };
    QStringList lines;
    if (state.results.isEmpty())
        lines << tr("No results");
    if (coverage.resultLimitReached)
        lines << tr("Showing the first %1 results").arg(english.toString(state.results.size()));
    lines << (coverage.searchedFiles == 1 ? tr("Searched 1 file") : tr("Searched %1 files").arg(english.toString(coverage.searchedFiles)));
    // The search's own size limit: 500,000 bytes.
    if (coverage.largeFiles == 1)
        lines << tr("1 file over 500 KB not searched: %1").arg(named(coverage.largeFilePaths, 1));
    else if (coverage.largeFiles > 1)
        lines << tr("%1 files over 500 KB not searched: %2").arg(english.toString(coverage.largeFiles), named(coverage.largeFilePaths, coverage.largeFiles));
    // A count of zero adds no line. The plural texts pass both values in one arg() call, which
    // replaces in a single pass, so a "%2" in a folder's name is left alone.
    const qint64 worktrees = coverage.leftOutWorktrees.size();
    if (worktrees == 1)
        lines << tr("Nested worktree not searched: %1").arg(named(coverage.leftOutWorktrees, 1));
    else if (worktrees > 1)
        lines << tr("%1 nested worktrees not searched: %2").arg(english.toString(worktrees), named(coverage.leftOutWorktrees, worktrees));
    // Folders the system would not list: not searched, and not taken for empty ones.
    const qint64 unreadable = coverage.unreadableFolders.size();
    if (unreadable == 1)
        lines << tr("Folder that cannot be read, not searched: %1").arg(named(coverage.unreadableFolders, 1));
    else if (unreadable > 1)
        lines << tr("%1 folders that cannot be read, not searched: %2").arg(english.toString(unreadable), named(coverage.unreadableFolders, unreadable));
    return lines.join(u'\n');
}

void SearchPanelView::stateChanged()
{
    // showText blocks the input's signals, so text coming from the store does not return to it as
    // a new query. Unchanged text is not set again, which leaves the caret where it is.
    field_->showText(store_.state().query.text);
    model_->update();
    // Needed even when the rows are the same, because the delegate reads the selected match from
    // the store.
    results_->viewport()->update();
    const bool hasResults = !store_.state().results.isEmpty();
    const QString summary = summaryText(store_.state());
    QPalette palette = summary_->palette();
    // The colour is resolved again on each change, so it matches the colour scheme in use at that
    // moment.
    palette.setColor(QPalette::WindowText, Theme::secondary().resolved(this));
    summary_->setPalette(palette);
    summary_->setText(summary);
    summary_->setVisible(!summary.isEmpty());
    // Under the matches; with none, right under the input rather than at the panel's foot.
    const bool above = layout_->indexOf(summary_) < layout_->indexOf(results_);
    // The label is misplaced when it is above the list with results or below it without. The
    // list's index is read after the removal: with header, input and list at 0, 1 and 2, the label
    // goes in at 3 with results and at 2 without, pushing the list down.
    if (above == hasResults) {
        layout_->removeWidget(summary_);
        layout_->insertWidget(layout_->indexOf(results_) + (hasResults ? 1 : 0), summary_);
    }
    // Scrolling just when the selection changes leaves the user's own scroll position alone during
    // other updates. The lookup comes after the model's update, and a selected match that is no
    // longer listed scrolls nothing.
    if (store_.state().selectedResultID != shownSelection_) {
        shownSelection_ = store_.state().selectedResultID;
        if (shownSelection_) {
            if (const int row = model_->rowOf(*shownSelection_); row >= 0)
                results_->scrollTo(model_->index(row), QAbstractItemView::EnsureVisible);
        }
    }
    refreshKeyboardFocus();
}

} // namespace WorkspacePanel
