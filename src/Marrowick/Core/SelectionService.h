#pragma once

#include "Marrowick/Core/Position.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Marrowick {

class Buffer;
class Terminal;

// The text selection of one terminal: which run of cells the user marked by dragging, shift-click,
// double click (a word, a run of blanks or a bracketed expression), triple click (a row),
// select-all or a search hit. Pure model state: it draws and copies nothing. Every change tells the
// terminal's delegate (`selectionChanged`) so the view can redraw; the view copies the text with
// `Terminal::textInRange` over the two ends.
//
// `start` is the anchor, `end` where the selection was extended to; either may come first in the
// document. Word, bracket and search selections put `end` one column past the last selected cell;
// row selection and select-all put it on the last column.
class SelectionService {
public:
    enum class SelectionMode : std::uint8_t { character, word, row };

    // The view that owns this service owns the terminal too and outlives neither.
    explicit SelectionService(Terminal& terminal) : terminal_(terminal) { }

    Terminal& terminal() const { return terminal_; }

    bool active() const { return active_; }
    // Notifies only on a change; setting false also drops `pivot`.
    void setActive(bool active);

    const Position& start() const { return start_; }
    const Position& end() const { return end_; }
    // Assigning either end recomputes `hasSelectionRange`.
    void setStart(Position position);
    void setEnd(Position position);
    bool hasSelectionRange() const { return hasSelectionRange_; }
    const std::optional<Position>& pivot() const { return pivot_; }

    bool selectingRows = false;
    SelectionMode selectionMode = SelectionMode::character;
    // The character of an empty cell.
    static constexpr std::string_view nullChar { "\0", 1 };

    // Clamps both ends into the displayed buffer (upper bounds only), stores them, activates.
    void setSelection(Position start, Position end);
    // Collapses the selection onto `start` in character mode.
    void startSelection();
    // An empty selection at the position; mode and row flag unchanged.
    void startSelection(Position at);
    // Shift-click: extends from the far end to the position.
    void extendSelectionOnClick(Position position);
    // Drag: moves `end` to the position.
    void extendSelectionOnDrag(Position position);
    void selectAll();
    void selectRow(std::int64_t row);
    // Double click: the word, blank run, empty run or bracketed expression at the position.
    void selectWord(Position position, const Buffer& buffer);
    // Bracket scans used by `selectWord`.
    void extendForwardBalanced(Position position, const Buffer& buffer);
    void extendBackwardBalanced(Position position, const Buffer& buffer);

    // "[Selection (active=true, start=col=0 row=5 end=col=12 row=5 hasSR=true pivot=nil]".
    std::string debugDescription() const;

    // Word selection's classes: Alphabetic, and a numeric type other than None, of the first
    // scalar of a character (UTF-8).
    static bool isLetter(const std::string& character);
    static bool isNumber(const std::string& character);
    static bool isWordCharacter(const std::string& character);

private:
    void notify();
    void markActive() { active_ = true; }
    std::string characterAt(const Buffer& buffer, std::int64_t col, std::int64_t row) const;
    Position snap(Position position) const;

    Terminal& terminal_;
    bool active_ = false;
    bool hasSelectionRange_ = false;
    Position start_;
    std::optional<Position> pivot_ = Position {};
    Position end_;
};

} // namespace Marrowick
