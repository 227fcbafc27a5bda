/*
 * Runs searches for a terminal view and manages its find bar. Typing, stepping and option changes
 * in the bar end in runFind, which turns a hit into the view's selection and clears the selection
 * on a miss. Since each search first hands the current selection to the search service, one hit
 * feeds into the next search. The term is also kept in the shared find pasteboard, which supplies
 * it when the bar is hidden or opened without a selection.
 */
#include "Marrowick/View/FindController.h"

#include "Marrowick/Core/SearchService.h"
#include "Marrowick/Core/SelectionService.h"
#include "Marrowick/View/TerminalFindBarView.h"
#include "GuiText/TerminalFindPasteboard.h"
#include "Marrowick/View/TerminalView.h"

#include <QLineEdit>
#include <QPointer>

#include <algorithm>

namespace Marrowick {

// ---- Search operations -----------------------------------------------------------------------------

bool FindController::findNext(const QString& term, const SearchOptions& options, bool scrollToResult)
{
    return runFind(true, term, options, scrollToResult);
}

bool FindController::findPrevious(const QString& term, const SearchOptions& options, bool scrollToResult)
{
    return runFind(false, term, options, scrollToResult);
}

bool FindController::runFind(bool forward, const QString& term, const SearchOptions& options, bool scrollToResult)
{
    SearchService* search = view_.search();
    SelectionService* selection = view_.selection();
    // Without both services nothing is searched, and the selection and the noted hit stay as they
    // were; a real miss below clears both.
    if (search == nullptr || selection == nullptr)
        return false;
    search->useSelection(selection->active(), selection->start(), selection->end());
    const std::string utf8 = term.toStdString();
    const auto result = forward ? search->findNext(utf8, options) : search->findPrevious(utf8, options);
    if (!result) {
        view_.forgetFindHit();
        view_.clearSelection();
        return false;
    }
    const SearchSelection hit = search->selectionForResult(*result);
    selection->setSelection(hit.start, hit.end);
    view_.noteFindHit();
    if (scrollToResult) {
        // No target row means the view stays where it is; the search still counts as a hit.
        if (const auto top = search->scrollTargetForRow(result->row))
            view_.scrollTo(*top);
    }
    return true;
}

// Resets the search and its visible result only. The bar's term, its options and the shared find
// text are kept.
void FindController::clearSearch()
{
    if (SearchService* search = view_.search())
        search->reset();
    view_.forgetFindHit();
    view_.clearSelection();
}

// ---- The find bar ----------------------------------------------------------------------------------

TerminalFindBarView* FindController::createFindBar()
{
    // Later calls return the same bar, so the callbacks are set up once.
    if (findBar_ != nullptr)
        return findBar_;
    auto* bar = new TerminalFindBarView(&view_);
    bar->hide();
    // The bar is the view's child, but its callbacks may still run from queued events while the
    // view is being torn down.
    QPointer<TerminalView> view(&view_);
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
    // Hide the bar before moving focus, so that the keyboard goes back to the terminal. The
    // callback belongs to the bar, so the plain `bar` pointer is valid while it runs.
    bar->onClose = [view, bar] {
        if (!view)
            return;
        bar->hide();
        view->setFocus(Qt::OtherFocusReason);
    };
    bar->onOptionsChanged = [view](const SearchOptions& options) {
        if (view && view->findController() != nullptr)
            view->findController()->findBarOptionsChanged(options);
    };
    // Must be set before layoutFindBar, which returns at once while this is null.
    findBar_ = bar;
    bar->raise();
    layoutFindBar();
    return bar;
}

void FindController::findBarOptionsChanged(const SearchOptions& options)
{
    // Stored even when there is no term, so the next typed search uses them; with a term, the
    // search runs again at once.
    findBarOptions_ = options;
    if (!findBarTerm_.isEmpty())
        findNext(findBarTerm_, options, true);
}

void FindController::showFindBar(bool useSelection)
{
    TerminalFindBarView* bar = createFindBar();
    bar->show();
    bar->raise();
    layoutFindBar();

    std::optional<QString> term;
    if (useSelection) {
        if (QString selected = view_.selectionRangeText(); !selected.isEmpty())
            term = std::move(selected);
    }
    // Falls back to the shared find text when no selection was asked for or it is empty. If that
    // is unset too, the field keeps its text and no search starts.
    if (!term)
        term = TerminalFindPasteboard::string();
    if (term) {
        bar->searchField()->setText(*term);
        // Typing replaces the term, as in any search field that opens with one.
        bar->searchField()->selectAll();
        findBarSearch(*term);
    }
    bar->searchField()->setFocus(Qt::OtherFocusReason);
}

// An empty term clears the search instead of running one. It is stored as well, so a later option
// change does not bring back the old term.
void FindController::findBarSearch(const QString& term)
{
    findBarTerm_ = term;
    if (!term.isEmpty()) {
        TerminalFindPasteboard::setString(term);
        findNext(term, findBarOptions_, true);
        return;
    }
    if (SearchService* search = view_.search())
        search->reset();
    view_.forgetFindHit();
    view_.clearSelection();
}

void FindController::findBarFind(bool forward)
{
    QString term;
    // isHidden, unlike isVisible, stays false for a shown bar whose window is not on screen, so
    // the field's text is still used then.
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

// Only stores the text, without searching; an empty selection leaves the earlier find text in
// place.
void FindController::useSelectionForFind()
{
    if (const QString selected = view_.selectionRangeText(); !selected.isEmpty())
        TerminalFindPasteboard::setString(selected);
}

// Works from the view's present width and the bar's size hint, so it must run again when either
// changes.
void FindController::layoutFindBar()
{
    if (findBar_ == nullptr)
        return;
    // Top-right corner; as wide as its contents want, at most 520 and never past the left
    // margin unless its contents cannot shrink further.
    const QSize wanted = findBar_->sizeHint();
    int barWidth = std::min({ wanted.width(), findBarMaximumWidth, view_.width() - 2 * findBarMargin });
    // The minimum is applied last and wins: in a view 200 wide with a minimum of 300, the bar is
    // 300 wide. Being placed from the right edge, it then starts left of the view.
    barWidth = std::max(barWidth, findBar_->minimumSizeHint().width());
    findBar_->setGeometry(view_.width() - findBarMargin - barWidth, findBarMargin, barWidth, wanted.height());
}

// The bar is the view's child too, so this must run before the view's QObject base deletes its
// children.
FindController::~FindController()
{
    delete findBar_;
}

} // namespace Marrowick
