// Finding text in the scrollback: the view's search operations and its find bar.
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/Core/SearchService.h"
#include "Marrowick/Core/SelectionService.h"
#include "Marrowick/View/TerminalFindBarView.h"
#include "Marrowick/View/TerminalFindPasteboard.h"
#include "Marrowick/View/TerminalProgressBarView.h"

#include <QLineEdit>
#include <QPointer>

#include <algorithm>

namespace Marrowick {

namespace {

// Searches the scrollback and shows a hit by making it the view's selection, so the search
// position and the selection are one piece of shared state. The find bar's callbacks go through
// findBarSearch and findBarFind, which share the term through the find pasteboard and end in
// runFind. The bar is made on first use and then kept; closing it just hides it, and its options
// and term stay in the view.
constexpr int findBarMargin = 8;
constexpr int findBarMaximumWidth = 520;

} // namespace

// ---- Search operations -----------------------------------------------------------------------------

bool TerminalView::findNext(const QString& term, const SearchOptions& options, bool scrollToResult)
{
    return runFind(true, term, options, scrollToResult);
}

bool TerminalView::findPrevious(const QString& term, const SearchOptions& options, bool scrollToResult)
{
    return runFind(false, term, options, scrollToResult);
}

// Returns true on a hit. Without a search or selection service it returns false and changes
// nothing.
bool TerminalView::runFind(bool forward, const QString& term, const SearchOptions& options, bool scrollToResult)
{
    if (!search_ || !selection_)
        return false;
    // The hit of the previous call was stored as the selection, so this hands the service the
    // place where the last search ended, or whatever the user has selected since.
    search_->useSelection(selection_->active(), selection_->start(), selection_->end());
    const std::string utf8 = term.toStdString();
    const auto result = forward ? search_->findNext(utf8, options) : search_->findPrevious(utf8, options);
    if (!result) {
        // A miss also drops the previous hit, so no stale match stays marked.
        clearSelection();
        return false;
    }
    const SearchSelection hit = search_->selectionForResult(*result);
    selection_->setSelection(hit.start, hit.end);
    if (scrollToResult) {
        // An empty target leaves the scroll position as it is.
        if (const auto top = search_->scrollTargetForRow(result->row))
            scrollTo(*top);
    }
    return true;
}

void TerminalView::clearSearch()
{
    if (search_)
        search_->reset();
    clearSelection();
}

// ---- The find bar ----------------------------------------------------------------------------------

TerminalFindBarView* TerminalView::createFindBar()
{
    // Makes the bar once; later calls return the same widget, with its text and boxes as they
    // were.
    if (findBar_ != nullptr)
        return findBar_;
    auto* bar = new TerminalFindBarView(this);
    bar->hide();
    // The bar is the view's child, but its callbacks may still run from queued events while the
    // view is being torn down.
    QPointer<TerminalView> view(this);
    bar->onSearchChanged = [view](const QString& text) {
        if (view)
            view->findBarSearch(text);
    };
    bar->onFindNext = [view] {
        if (view)
            view->findBarFind(true);
    };
    bar->onFindPrevious = [view] {
        if (view)
            view->findBarFind(false);
    };
    bar->onClose = [view] {
        if (!view)
            return;
        if (view->findBar_ != nullptr)
            view->findBar_->hide();
        view->setFocus(Qt::OtherFocusReason);
    };
    bar->onOptionsChanged = [view](const SearchOptions& options) {
        if (!view)
            return;
        view->findBarOptions_ = options;
        if (!view->findBarTerm_.isEmpty())
            view->findNext(view->findBarTerm_, options, true);
    };
    // Must be set before layoutOverlayBars, which skips the bar while findBar_ is null.
    findBar_ = bar;
    bar->raise();
    layoutOverlayBars();
    return bar;
}

void TerminalView::showFindBar(bool useSelection)
{
    TerminalFindBarView* bar = createFindBar();
    bar->show();
    bar->raise();
    layoutOverlayBars();

    std::optional<QString> term;
    if (useSelection) {
        if (QString selected = selectionRangeText(); !selected.isEmpty())
            term = std::move(selected);
    }
    // Selected text wins over the pasteboard; an empty selection counts as none. With neither, the
    // field keeps its old text and no search runs.
    if (!term)
        term = TerminalFindPasteboard::string();
    if (term) {
        bar->searchField()->setText(*term);
        // Called directly, so the search does not rely on the field's change callback.
        findBarSearch(*term);
    }
    bar->searchField()->setFocus(Qt::OtherFocusReason);
}

void TerminalView::findBarSearch(const QString& term)
{
    // Stored even when empty, so that a later change of options does not search again for an
    // erased term.
    findBarTerm_ = term;
    if (!term.isEmpty()) {
        TerminalFindPasteboard::setString(term);
        findNext(term, findBarOptions_, true);
        return;
    }
    if (search_)
        search_->reset();
    clearSelection();
}

void TerminalView::findBarFind(bool forward)
{
    QString term;
    // isHidden asks whether the bar itself was hidden, not whether it can be seen now, so a shown
    // bar in a hidden window still supplies the term.
    if (findBar_ != nullptr && !findBar_->isHidden()) {
        term = findBar_->searchField()->text();
    } else {
        const auto& shared = TerminalFindPasteboard::string();
        if (!shared)
            return;
        term = *shared;
    }
    if (term.isEmpty())
        return;
    TerminalFindPasteboard::setString(term);
    // The bar's boxes, not the stored options: they are what the user sees.
    const SearchOptions options = findBar_ != nullptr ? findBar_->options() : SearchOptions {};
    if (forward)
        findNext(term, options, true);
    else
        findPrevious(term, options, true);
}

void TerminalView::useSelectionForFind()
{
    if (const QString selected = selectionRangeText(); !selected.isEmpty())
        TerminalFindPasteboard::setString(selected);
}

QString TerminalView::selectionRangeText() const
{
    if (!selection_)
        return {};
    if (const auto text = selectedText())
        return QString::fromStdString(*text);
    // An inactive selection still names the range it last covered.
    Position first = selection_->start();
    Position last = selection_->end();
    // A selection dragged upwards has its start after its end, such as rows 5 to 2; the swap gives
    // textInRange 2 to 5.
    if (Position::compare(first, last) == Position::compareResult::after)
        std::swap(first, last);
    return QString::fromStdString(terminal_->textInRange(first, last));
}

void TerminalView::layoutOverlayBars()
{
    if (progressBarView_ != nullptr)
        progressBarView_->setGeometry(0, 0, width(), 2);
    if (findBar_ == nullptr)
        return;
    // Top-right corner; as wide as its contents want, at most 520 and never past the left
    // margin unless its contents cannot shrink further.
    const QSize wanted = findBar_->sizeHint();
    // In a view 1000 wide, a bar that wants 600 gets 520 and starts at 1000 - 8 - 520 = 472. In a
    // view 300 wide the limit is 284.
    int barWidth = std::min({ wanted.width(), findBarMaximumWidth, width() - 2 * findBarMargin });
    barWidth = std::max(barWidth, findBar_->minimumSizeHint().width());
    findBar_->setGeometry(width() - findBarMargin - barWidth, findBarMargin, barWidth, wanted.height());
}

} // namespace Marrowick
