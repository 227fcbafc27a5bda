// The view's selection and search services and the selection operations on them.
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/Core/SearchService.h"
#include "Marrowick/Core/SelectionService.h"

#include <utility>

namespace Marrowick {

void TerminalView::setupSelectionAndMouse()
{
    // Both services are built on *terminal_, so it has to be set before this runs. Until then
    // selection_ and search_ are null, and the other methods here act as if nothing were selected
    // or searched.
    selection_ = std::make_shared<SelectionService>(*terminal_);
    search_ = std::make_shared<SearchService>(*terminal_);
    watchLinkModifier();
}

bool TerminalView::selectionActive() const
{
    return selection_ && selection_->active();
}

std::optional<std::string> TerminalView::selectedText() const
{
    if (!selectionActive())
        return std::nullopt;
    Position first = selection_->start();
    Position last = selection_->end();
    // The two ends may be stored in either order, so they are sorted before the last column is
    // judged.
    if (Position::compare(first, last) == Position::compareResult::after)
        std::swap(first, last);
    // Copy what is drawn: a whole-row selection covers the last column it ends on.
    if (selectionCoversWholeRows() && last.col == terminal_->cols() - 1 && first != last)
        last.col = terminal_->cols();
    // With 80 columns, a whole-row selection ending at column 79 is passed on as 80; one whose two
    // ends coincide is left as it is.
    return terminal_->textInRange(first, last);
}

bool TerminalView::selectionCoversWholeRows() const
{
    if (!selectionActive())
        return false;
    if (selection_->selectionMode == SelectionService::SelectionMode::row)
        return true;
    const Position start = selection_->start();
    const Position end = selection_->end();
    return start == Position { 0, 0 } && end.col == terminal_->cols() - 1
        && end.row == terminal_->displayBuffer().lines().maxLength() - 1;
}

void TerminalView::selectAll()
{
    if (selection_)
        selection_->selectAll();
}

void TerminalView::clearSelection()
{
    if (!selectionActive())
        return;
    selection_->setActive(false);
    // The mode is reset as well, since selectionCoversWholeRows() takes row mode alone as proof of
    // whole rows.
    selection_->selectionMode = SelectionService::SelectionMode::character;
}

void TerminalView::deactivateSelection()
{
    clearSelection();
}

void TerminalView::invalidateSearch()
{
    if (search_)
        search_->invalidate();
}

} // namespace Marrowick
