/*
 * Works out the two ends of a selection from positions and cell text. The selecting operations
 * store the ends through setStart and setEnd, which keep hasSelectionRange_ current, then mark the
 * selection active and notify last, so the delegate sees the finished state. Word selection grows
 * a run of matching cells or scans for the balancing bracket; later clicks and drags snap to the
 * same character classes for as long as the mode is word. Rows are absolute buffer rows, not
 * screen rows.
 */
#include "Marrowick/Core/SelectionService.h"

#include "Marrowick/Core/Terminal.h"
#include "Marrowick/Core/Utf8.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <functional>
#include <span>
#include <vector>

namespace Marrowick {

namespace {

// Gives the property lookups a code point for whatever a cell holds: 0 for an empty string and
// U+FFFD for bytes that do not decode to a scalar. Neither is alphabetic or numeric, so such cells
// count as neither letters nor numbers.
char32_t firstScalarOf(const std::string& character)
{
    if (character.empty())
        return 0;
    const auto decoded = Utf8::decode(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(character.data()), character.size()));
    return decoded.kind == Utf8::Decoded::Kind::scalar ? decoded.scalar : 0xFFFD;
}

bool before(const Position& a, const Position& b)
{
    return Position::compare(a, b) == Position::compareResult::before;
}

bool after(const Position& a, const Position& b)
{
    return Position::compare(a, b) == Position::compareResult::after;
}

} // namespace

bool SelectionService::isLetter(const std::string& character)
{
    return u_hasBinaryProperty(static_cast<UChar32>(firstScalarOf(character)), UCHAR_ALPHABETIC);
}

bool SelectionService::isNumber(const std::string& character)
{
    // Wider than 0 to 9: superscript digits and fractions such as ½ have a numeric type too.
    return u_getIntPropertyValue(static_cast<UChar32>(firstScalarOf(character)), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool SelectionService::isWordCharacter(const std::string& character)
{
    // The three marks keep a name such as my-file_1.txt together as one word.
    return character == "." || character == "_" || character == "-" || isLetter(character) || isNumber(character);
}

void SelectionService::notify()
{
    if (TerminalDelegate* delegate = terminal_.delegate())
        delegate->selectionChanged(terminal_);
}

void SelectionService::setActive(bool active)
{
    if (active != active_) {
        active_ = active;
        notify();
    }
    // Outside the change test, so deactivating twice still drops the pivot. On a real change the
    // delegate has already been called by now and could still see the old pivot.
    if (!active_)
        pivot_.reset();
}

void SelectionService::setStart(Position position)
{
    start_ = position;
    // Compares with the other end as currently stored. Between a setStart and the setEnd that
    // follows, the flag can therefore mix a new end with an old one; it is right once both are
    // stored, which is why notify comes after both.
    hasSelectionRange_ = start_ != end_;
}

void SelectionService::setEnd(Position position)
{
    end_ = position;
    hasSelectionRange_ = start_ != end_;
}

std::string SelectionService::characterAt(const Buffer& buffer, std::int64_t col, std::int64_t row) const
{
    return terminal_.stringForCharacterCode(buffer.getCharAtAbsoluteRow(col, row).code);
}

void SelectionService::setSelection(Position start, Position end)
{
    const Buffer& buffer = terminal_.displayBuffer();
    // Without lines, count - 1 would be -1; the limit then stays at row 0.
    const std::int64_t lastRow = std::max<std::int64_t>(buffer.lines().count() - 1, 0);
    const std::int64_t lastCol = buffer.cols() - 1;
    // With 80 columns and 100 lines, { 95, 120 } becomes { 79, 99 }.
    const auto clamp = [&](Position p) { return Position { std::min(p.col, lastCol), std::min(p.row, lastRow) }; };
    setStart(clamp(start));
    setEnd(clamp(end));
    markActive();
    notify();
}

void SelectionService::startSelection()
{
    setEnd(start_);
    selectingRows = false;
    selectionMode = SelectionMode::character;
    markActive();
    notify();
}

void SelectionService::startSelection(Position at)
{
    setStart(at);
    setEnd(at);
    markActive();
    notify();
}

// In word mode, moves a position to the edge of the run it lies in, on the side away from the
// anchor; the other modes return it unchanged. In "foo bar", column 5 becomes 7 when the anchor is
// at column 0, and 4 when the anchor is at column 6.
Position SelectionService::snap(Position position) const
{
    if (selectionMode != SelectionMode::word)
        return position;
    const Buffer& buffer = terminal_.displayBuffer();
    const std::int64_t row = position.row;
    const std::string character = characterAt(buffer, position.col, row);

    std::function<bool(const std::string&)> matches;
    // Blanks and never-written cells are separate runs: each matches only its own kind.
    if (character == nullChar || character == " ")
        matches = [character](const std::string& other) { return other == character; };
    else if (isLetter(character) || isNumber(character))
        matches = isWordCharacter;
    else
        return position;

    std::int64_t col = position.col;
    if (before(position, start_)) {
        while (col > 0 && matches(characterAt(buffer, col - 1, row)))
            --col;
    } else {
        // Stops at the column count, so the result may be one past the last column, as fits an
        // exclusive end.
        while (col < terminal_.cols() && matches(characterAt(buffer, col, row)))
            ++col;
    }
    return { col, row };
}

void SelectionService::extendSelectionOnClick(Position position)
{
    // Snapped against the old anchor, before the swap below. With start at column 10 and end at
    // 20, a click on 5 makes 20 the start and 5 the end, while a click on 15 keeps the start and
    // just shortens the selection.
    const Position p = snap(position);
    // Keep the end on the far side of the click as the anchor.
    if ((before(start_, end_) && before(p, start_)) || (after(start_, end_) && after(p, start_)))
        setStart(end_);
    setEnd(p);
    markActive();
    notify();
}

void SelectionService::extendSelectionOnDrag(Position position)
{
    setEnd(snap(position));
    markActive();
    notify();
}

void SelectionService::selectAll()
{
    setStart({ 0, 0 });
    setEnd({ terminal_.cols() - 1, terminal_.displayBuffer().lines().maxLength() - 1 });
    markActive();
    notify();
}

void SelectionService::selectRow(std::int64_t row)
{
    setStart({ 0, row });
    setEnd({ terminal_.cols() - 1, row });
    selectingRows = true;
    selectionMode = SelectionMode::row;
    markActive();
    notify();
}

void SelectionService::selectWord(Position position, const Buffer& buffer)
{
    const std::int64_t cols = terminal_.cols();
    const std::int64_t col = std::clamp<std::int64_t>(position.col, 0, cols);
    const std::int64_t row = std::max<std::int64_t>(position.row, 0);
    const std::string character = characterAt(buffer, col, row);

    // Grows from the clicked column both ways within one row. In "ls foo-bar", a click on column 5
    // moves first to 3 and last to 10, one past the final letter.
    const auto selectRun = [&](const std::function<bool(const std::string&)>& matches) {
        std::int64_t first = col;
        while (first > 0 && matches(characterAt(buffer, first - 1, row)))
            --first;
        std::int64_t last = col;
        while (last < cols && matches(characterAt(buffer, last, row)))
            ++last;
        setStart({ first, row });
        setEnd({ std::max(last, col), row });
    };

    // The clicked character picks the rule. A ".", "_" or "-" joins a word reached from a letter
    // or number, but clicked itself it falls to the last branch, which leaves an empty selection
    // at that cell.
    if (character == nullChar || character == " ") {
        selectRun([&](const std::string& other) { return other == character; });
    } else if (isLetter(character) || isNumber(character)) {
        selectRun(isWordCharacter);
    } else if (character == "{" || character == "(" || character == "[") {
        extendForwardBalanced({ col, row }, buffer);
    } else if (character == ")" || character == "]" || character == "}") {
        extendBackwardBalanced({ col, row }, buffer);
    } else {
        setStart({ col, row });
        setEnd({ col, row });
    }
    // Set for each branch, so a drag or shift-click after the double click snaps to whole runs.
    selectionMode = SelectionMode::word;
    markActive();
    notify();
}

namespace {

// An empty result means "not an opener"; the scan below uses it as its test.
std::string closerOf(const std::string& opener)
{
    return opener == "(" ? ")" : opener == "[" ? "]" : opener == "{" ? "}" : std::string();
}

std::string openerOf(const std::string& closer)
{
    return closer == ")" ? "(" : closer == "]" ? "[" : closer == "}" ? "{" : std::string();
}

} // namespace

// Keeps a stack of the closers still owed; a closer other than the one on top is skipped. In
// "(a[b)c])" the first ")" is passed over because "]" is expected, and the end lands at column 8,
// after the last ")".
void SelectionService::extendForwardBalanced(Position position, const Buffer& buffer)
{
    setStart(position);
    std::vector<std::string> expected;
    // The forward scan ends at the last displayed row, whereas the backward one climbs to the top
    // of the buffer.
    const std::int64_t lastRow = buffer.yDisp() + buffer.rows() - 1;
    const std::int64_t lastCol = terminal_.cols() - 1;
    for (std::int64_t row = position.row; row <= lastRow; ++row) {
        for (std::int64_t col = row == position.row ? position.col : 0; col <= lastCol; ++col) {
            const std::string character = characterAt(buffer, col, row);
            if (std::string closer = closerOf(character); !closer.empty()) {
                expected.push_back(std::move(closer));
            } else if (!expected.empty() && character == expected.back()) {
                expected.pop_back();
                if (expected.empty()) {
                    setEnd({ col + 1, row });
                    return;
                }
            }
        }
    }
    // No balance found: both ends collapse onto the bracket.
    setStart(position);
    setEnd(position);
}

// Mirror image of the forward scan: it reads right to left, and closers push the opener they need.
void SelectionService::extendBackwardBalanced(Position position, const Buffer& buffer)
{
    setEnd(position);
    std::vector<std::string> expected;
    const std::int64_t lastCol = terminal_.cols() - 1;
    for (std::int64_t row = position.row; row >= 0; --row) {
        for (std::int64_t col = row == position.row ? position.col : lastCol; col >= 0; --col) {
            const std::string character = characterAt(buffer, col, row);
            if (std::string opener = openerOf(character); !opener.empty()) {
                expected.push_back(std::move(opener));
            } else if (!expected.empty() && character == expected.back()) {
                expected.pop_back();
                if (expected.empty()) {
                    setStart({ col, row });
                    // The end moves one past the clicked closer, so that the closer is part of the
                    // selection.
                    setEnd({ position.col + 1, position.row });
                    return;
                }
            }
        }
    }
    setStart(position);
    setEnd(position);
}

std::string SelectionService::debugDescription() const
{
    return "[Selection (active=" + std::string(active_ ? "true" : "false") + ", start=" + start_.debugDescription()
        + " end=" + end_.debugDescription() + " hasSR=" + (hasSelectionRange_ ? "true" : "false")
        + " pivot=" + (pivot_ ? pivot_->debugDescription() : "nil") + "]";
}

} // namespace Marrowick
