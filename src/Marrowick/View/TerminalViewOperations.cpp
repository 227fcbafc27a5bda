// The selection operations on the view's selection service, and the view's operations that its
// clipboard, edit-command and find collaborators carry out.
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/Core/SearchService.h"
#include "Marrowick/Core/SelectionService.h"
#include "Marrowick/View/FindController.h"
#include "Marrowick/View/TerminalKeyboard.h"
#include "Marrowick/View/TerminalPainter.h"
#include "Marrowick/View/TextAttributeCache.h"

#include <utility>

namespace Marrowick {

// A true result also means selection_ is not null, so the methods below use it without a further
// test.
bool TerminalView::selectionActive() const
{
    return selection_ && selection_->active();
}

// Returns nullopt, not an empty string, when nothing is selected or there is no terminal;
// selectionRangeText() relies on that to choose its fallback.
std::optional<std::string> TerminalView::selectedText() const
{
    if (!selectionActive() || !terminal_)
        return std::nullopt;
    Position first = selection_->start();
    Position last = selection_->end();
    // The end may lie before the start, so the two are put in order before the text is read.
    if (Position::compare(first, last) == Position::compareResult::after)
        std::swap(first, last);
    // Copy what is drawn: a whole-row selection covers the last column it ends on.
    if (selectionCoversWholeRows() && last.col == terminal_->cols() - 1 && first != last)
        last.col = terminal_->cols();
    // With 80 columns, a row selection from column 0 of row 2 to column 79 of row 4 is read up to
    // column 80 of row 4. A selection that starts and ends on the same cell is not widened.
    return terminal_->textInRange(first, last);
}

// Row mode counts at once. Otherwise the selection must span the display buffer from corner to
// corner: with 80 columns and a maxLength() of 500, from column 0, row 0 to column 79, row 499.
// The ends are compared as stored, so the same span held in reverse does not count.
bool TerminalView::selectionCoversWholeRows() const
{
    if (!selectionActive() || !terminal_)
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

// The mode goes back to character along with the active flag. Left on row, it would make
// selectionCoversWholeRows() answer true for the next active selection whatever its columns.
void TerminalView::clearSelection()
{
    if (!selectionActive())
        return;
    selection_->setActive(false);
    selection_->selectionMode = SelectionService::SelectionMode::character;
}

void TerminalView::deactivateSelection()
{
    clearSelection();
}

// Remembers the current selection as the find hit, with the buffer it lies in and that buffer's
// linesTop, from which followFindHit() later works out how far the text has moved. With nothing
// selected, an earlier hit is forgotten.
void TerminalView::noteFindHit()
{
    if (!selectionActive() || !terminal_) {
        findHit_.reset();
        return;
    }
    const Buffer& buffer = terminal_->buffer();
    findHit_ = FindHit { selection_->start(), selection_->end(), &buffer, buffer.linesTop };
}

// The hit is recognised by its ends alone, so a selection changed in any other way stops matching
// without having to be reported here. A selection made by hand over exactly the same cells counts
// as the hit.
bool TerminalView::selectionIsFindHit() const
{
    return findHit_ && selectionActive() && selection_->start() == findHit_->start && selection_->end() == findHit_->end;
}

// New output drops an ordinary selection but leaves a find hit marked.
void TerminalView::deactivateSelectionForOutput()
{
    if (!selectionIsFindHit())
        deactivateSelection();
}

// Compares columnsBefore with the terminal's present width, so it has to run after the new size is
// applied. Going from 80x24 to 80x30 keeps a find hit; going to 100x24 drops it like any other
// selection.
void TerminalView::deactivateSelectionForResize(std::int64_t columnsBefore)
{
    if (terminal_ && terminal_->cols() == columnsBefore && selectionIsFindHit()) {
        // Rows that left a full scrollback take the hit up with them.
        followFindHit();
        return;
    }
    deactivateSelection();
}

// Moves the hit's selection along with its text after rows have left the top of the buffer.
void TerminalView::followFindHit()
{
    if (!findHit_)
        return;
    // The selection has changed since the hit was noted: only the record is dropped, and the
    // selection stays.
    if (!selectionIsFindHit()) {
        findHit_.reset();
        return;
    }
    const Buffer& buffer = terminal_->buffer();
    // The other screen is shown now: the hit's text is not.
    if (&buffer != findHit_->buffer) {
        findHit_.reset();
        clearSelection();
        return;
    }
    // If linesTop went from 100 to 103, a hit on row 12 is now on row 9.
    const std::int64_t dropped = buffer.linesTop - findHit_->linesTop;
    if (dropped == 0)
        return;
    // A hit with either end above row 0 has lost text, so it is cleared whole and not cut short.
    // With 3 rows dropped, a hit starting on row 2 would land on row -1.
    if (findHit_->start.row - dropped < 0 || findHit_->end.row - dropped < 0) {
        findHit_.reset();
        clearSelection();
        return;
    }
    const Position start { findHit_->start.col, findHit_->start.row - dropped };
    const Position end { findHit_->end.col, findHit_->end.row - dropped };
    selection_->setSelection(start, end);
    // Stores the moved ends and the new linesTop together. Without this the selection would no
    // longer match the record, and the next call would forget the hit.
    noteFindHit();
}

void TerminalView::invalidateSearch()
{
    if (search_)
        search_->invalidate();
}

QString TerminalView::selectionRangeText() const
{
    if (!selection_ || !terminal_)
        return {};
    if (const auto text = selectedText())
        return QString::fromStdString(*text);
    // An inactive selection still names the range it last covered.
    Position first = selection_->start();
    Position last = selection_->end();
    if (Position::compare(first, last) == Position::compareResult::after)
        std::swap(first, last);
    // The last column is not widened as in selectedText(), because an inactive selection does not
    // count as covering whole rows.
    return QString::fromStdString(terminal_->textInRange(first, last));
}

// The ends are given in stored order, which may be reversed; buildRowText() and selectionColumns()
// hand them on unsorted.
std::optional<std::pair<Position, Position>> TerminalView::selectionEnds() const
{
    if (!selection_ || !selection_->active())
        return std::nullopt;
    return std::pair { selection_->start(), selection_->end() };
}

// ---- Copy, paste and edit commands -----------------------------------------------------------------

void TerminalView::copy()
{
    clipboard_->copy();
}

void TerminalView::paste()
{
    clipboard_->paste();
}

bool TerminalView::validateUserInterfaceItem(const UserInterfaceItem& item) const
{
    return editCommands_->validateUserInterfaceItem(item);
}

void TerminalView::performFindPanelAction(QObject* sender)
{
    editCommands_->performFindPanelAction(sender);
}

void TerminalView::performTextFinderAction(QObject* sender)
{
    editCommands_->performTextFinderAction(sender);
}

void TerminalView::updateEditActions()
{
    // Unlike the two actions above, this can be called while there is no editCommands_, and then
    // does nothing.
    if (editCommands_)
        editCommands_->updateEditActions();
}

// ---- Find ------------------------------------------------------------------------------------------

bool TerminalView::findNext(const QString& term, const SearchOptions& options, bool scrollToResult)
{
    return find_->findNext(term, options, scrollToResult);
}

bool TerminalView::findPrevious(const QString& term, const SearchOptions& options, bool scrollToResult)
{
    return find_->findPrevious(term, options, scrollToResult);
}

void TerminalView::clearSearch()
{
    find_->clearSearch();
}

TerminalFindBarView* TerminalView::createFindBar()
{
    return find_->createFindBar();
}

TerminalFindBarView* TerminalView::findBar() const
{
    return find_ ? find_->findBar() : nullptr;
}

void TerminalView::showFindBar(bool useSelection)
{
    find_->showFindBar(useSelection);
}

void TerminalView::findBarSearch(const QString& term)
{
    // Without a find controller the request is dropped, here and in findBarFind().
    if (find_)
        find_->findBarSearch(term);
}

void TerminalView::findBarFind(bool forward)
{
    if (find_)
        find_->findBarFind(forward);
}

void TerminalView::useSelectionForFind()
{
    find_->useSelectionForFind();
}

const QString& TerminalView::findBarTerm() const
{
    return find_->findBarTerm();
}

const SearchOptions& TerminalView::findBarOptions() const
{
    return find_->findBarOptions();
}

// ---- Keyboard --------------------------------------------------------------------------------------

bool TerminalView::isModifierKey(int key)
{
    return TerminalKeyboard::isModifierKey(key);
}

std::optional<LegacyKeyEncoder::KeyPress> TerminalView::keyPressFor(const QKeyEvent& event)
{
    return TerminalKeyboard::keyPressFor(event);
}

void TerminalView::doCommandBySelector(LegacyKeyEncoder::Selector selector)
{
    keyboard_->doCommandBySelector(selector);
}

// ---- Drawing -----------------------------------------------------------------------------------------

QColor TerminalView::mapColor(const Attribute::Color& color, bool isFg, bool isBold, bool useBrightColors)
{
    return attributeCache_->mapColor(color, isFg, isBold, useBrightColors);
}

std::shared_ptr<const TextAttributes> TerminalView::getAttributes(const Attribute& attribute, bool withUrl)
{
    return attributeCache_->attributes(attribute, withUrl);
}

TextAttributes TerminalView::textAttributes(const Attribute& style, const QColor& fg, const QColor& bg)
{
    return attributeCache_->uncached(style, fg, bg);
}

void TerminalView::installColors(std::span<const Color> colors)
{
    // The terminal takes exactly 16 colours and ignores any other count.
    if (terminal_)
        terminal_->installPalette(colors);
    // The cached palette entries go after the new palette is in and before colorsChanged(), so
    // later lookups do not return the old colours. This also happens when the terminal is absent
    // or ignored the count.
    attributeCache_->forgetPaletteEntries();
    colorsChanged();
}

RowTextLayout TerminalView::buildRowText(std::int64_t row, const BufferLine& line, std::int64_t cols)
{
    if (!terminal_)
        return {};
    // Built anew for each row, so a row is laid out with the selection, link highlight and colours
    // of that moment. Both selection fields come from the methods that selectionColumns() uses
    // too, which keeps the two in agreement.
    const RowTextBuilder::Context context {
        .terminal = *terminal_,
        .attributes = *attributeCache_,
        .selection = selectionEnds(),
        .selectionCoversWholeRows = selectionCoversWholeRows(),
        .linkHighlightRange = mouse_->linkHighlightRange(),
        .linkHighlightMode = linkHighlightMode_,
        .commandActive = mouse_->commandActive(),
        .customBlockGlyphs = customBlockGlyphs_,
        .selectedTextBackgroundColor = selectedTextBackgroundColor_,
        .selectedTextColor = selectedTextColor_,
    };
    return RowTextBuilder::build(context, row, line, cols);
}

std::optional<TerminalView::ColumnRange> TerminalView::selectionColumns(std::int64_t row, std::int64_t cols) const
{
    const auto ends = selectionEnds();
    if (!ends || !terminal_)
        return std::nullopt;
    // The caller's cols and the terminal's own width are passed separately, as they need not be
    // equal.
    return RowTextBuilder::selectionColumns(ends->first, ends->second, row, cols, terminal_->cols(),
        selectionCoversWholeRows());
}

} // namespace Marrowick
