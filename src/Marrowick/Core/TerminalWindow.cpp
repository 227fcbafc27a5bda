// Window manipulation: window actions handed to the host, size reports (title reports get no
// answer), and the title stacks.
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/Core/TextFormat.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace Marrowick {

namespace {

using Kind = WindowManipulationCommand::Kind;

// Length and values must both match, so { 14 } does not match 14;2, and a lone 9 matches none of
// the entries that begin with 9.
bool parametersAre(std::span<const std::int64_t> parameters, std::initializer_list<std::int64_t> values)
{
    return std::ranges::equal(parameters, values);
}


// An initializer_list refers to its elements without owning them. The tables below keep theirs for
// the life of the program; an entry assigned from a temporary list would be left dangling.
struct PlainCommand {
    std::initializer_list<std::int64_t> parameters;
    Kind kind;
};

// Window actions without a payload and without an answer.
const PlainCommand plainCommands[] = {
    { { 1 }, Kind::deiconifyWindow },
    { { 2 }, Kind::iconifyWindow },
    { { 5 }, Kind::bringToFront },
    { { 6 }, Kind::sendToBack },
    { { 7 }, Kind::refreshWindow },
    { { 9, 0 }, Kind::restoreMaximizedWindow },
    { { 9, 1 }, Kind::maximizeWindow },
    { { 9, 2 }, Kind::maximizeWindowVertically },
    { { 9, 3 }, Kind::maximizeWindowHorizontally },
    { { 10, 0 }, Kind::undoFullScreen },
    { { 10, 1 }, Kind::switchToFullScreen },
    { { 10, 2 }, Kind::toggleFullScreen },
};

// Requests that expect an answer. An entry added here also needs a case in answerSizeReport, or
// nothing is sent when the host gives no reply.
const PlainCommand sizeReports[] = {
    { { 14 }, Kind::reportTextAreaPixelDimension },
    { { 14, 2 }, Kind::reportTerminalWindowPixelDimension },
    { { 15 }, Kind::reportSizeOfScreenInPixels },
    { { 16 }, Kind::reportCellSizeInPixels },
    { { 18 }, Kind::reportTextAreaCharacters },
    { { 19 }, Kind::reportScreenSizeCharacters },
};

// The cell size a report assumes when the host cannot tell.
constexpr TerminalDelegate::CellPixelSize fallbackCellSize { .width = 10, .height = 16 };

} // namespace

// The oldest titles are dropped first, leaving room for one more. With a limit of 10 and 10 titles
// stored, 10 - 10 + 1 = 1 is erased and the push brings the stack back to 10. The limit must be at
// least 1, or the erase would run past the end.
void Terminal::pushTitle(std::vector<std::string>& stack, const std::string& title)
{
    // Bounded like other terminals' stacks: a program pushing in a loop cannot grow it.
    if (stack.size() >= titleStackLimit)
        stack.erase(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(stack.size() - titleStackLimit + 1));
    stack.push_back(title);
}

void Terminal::restoreWindowTitle()
{
    // A restore without a matching push keeps the present title and does not notify the host.
    if (terminalTitleStack.empty())
        return;
    // The title is moved out before its entry is removed, and stored before the host is told, so
    // the host sees the restored value if it asks the terminal.
    terminalTitle = std::move(terminalTitleStack.back());
    terminalTitleStack.pop_back();
    if (tdel_ != nullptr)
        tdel_->setTerminalTitle(*this, terminalTitle);
}

void Terminal::restoreIconTitle()
{
    if (terminalIconStack.empty())
        return;
    iconTitle = std::move(terminalIconStack.back());
    terminalIconStack.pop_back();
    if (tdel_ != nullptr)
        tdel_->setTerminalIconTitle(*this, iconTitle);
}

// Builds a reply from the terminal's own dimensions when the host supplied none. tdel_ is used
// unchecked, so the caller must have made sure it is set, as windowManipulation does.
void Terminal::answerSizeReport(Kind kind)
{
    // A function rather than a value, so that the host is asked only for the pixel reports and not
    // for those in characters.
    const auto cellSize = [&] {
        return tdel_->cellSizeInPixels(*this).value_or(fallbackCellSize);
    };
    const auto number = [](std::int64_t value) { return std::to_string(value); };
    switch (kind) {
    case Kind::reportTextAreaPixelDimension:
    case Kind::reportTerminalWindowPixelDimension: {
        const auto cell = cellSize();
        // Height comes before width in these replies. With 24 rows, 80 columns and the fallback
        // cell, 16 * 24 and 10 * 80 give "4;384;800t". Text area and window get the same answer,
        // as no window border is known here.
        sendResponse({ cc.csi(), "4;", number(cell.height * rows_), ";", number(cell.width * cols_), "t" });
        return;
    }
    case Kind::reportSizeOfScreenInPixels: {
        const auto cell = cellSize();
        // The screen's real size is not known here, so the text area's size stands in for it.
        sendResponse({ cc.csi(), "5;", number(cell.height * rows_), ";", number(cell.width * cols_), "t" });
        return;
    }
    case Kind::reportCellSizeInPixels: {
        const auto cell = cellSize();
        sendResponse({ cc.csi(), "6;", number(cell.height), ";", number(cell.width), "t" });
        return;
    }
    case Kind::reportTextAreaCharacters:
        sendResponse({ cc.csi(), "8;", number(rows_), ";", number(cols_), "t" });
        return;
    case Kind::reportScreenSizeCharacters:
        // For the same reason the screen is reported as having the terminal's own rows and
        // columns.
        sendResponse({ cc.csi(), "9;", number(rows_), ";", number(cols_), "t" });
        return;
    default:
        return;
    }
}

// The forms are tried in turn and the first match ends the call. Without a delegate nothing
// happens at all: even the title stacks stay unchanged.
void Terminal::windowManipulation(std::span<const std::int64_t> parameters)
{
    if (tdel_ == nullptr)
        return;
    const auto command = [](Kind kind) { return WindowManipulationCommand { .kind = kind }; };

    for (const PlainCommand& entry : plainCommands) {
        if (parametersAre(parameters, entry.parameters)) {
            // These commands expect no answer, so whatever the host returns is dropped.
            tdel_->windowCommand(*this, command(entry.kind));
            return;
        }
    }

    if (parameters.size() == 3) {
        switch (parameters[0]) {
        case 3:
            tdel_->windowCommand(*this, { .kind = Kind::moveWindowTo, .x = parameters[1], .y = parameters[2] });
            return;
        case 4:
            // Height comes before width in the sequence, and rows before columns in the next case:
            // 8;24;80 asks for 24 rows and 80 columns. Only the move takes x first.
            tdel_->windowCommand(*this, { .kind = Kind::resizeWindowTo, .width = parameters[2], .height = parameters[1] });
            return;
        case 8:
            tdel_->windowCommand(*this, { .kind = Kind::resizeTerminal, .cols = parameters[2], .rows = parameters[1] });
            return;
        // Other lists of three, such as 22;0;0, are matched further down.
        default:
            break;
        }
    }

    for (const PlainCommand& entry : sizeReports) {
        if (parametersAre(parameters, entry.parameters)) {
            // The host answers first, and its reply is sent exactly as given; a computed one is
            // used only when it returns nothing.
            if (const auto reply = tdel_->windowCommand(*this, command(entry.kind)))
                sendResponse({ *reply });
            else
                answerSizeReport(entry.kind);
            return;
        }
    }

    // Title reports are not answered: the reply, even an empty one, would reach whatever reads
    // the terminal next, a shell's command line left with a stray "l".
    if (parametersAre(parameters, { 20 }) || parametersAre(parameters, { 21 }))
        return;

    // Saves both titles, each on its own stack, so they can later be restored together or one at a
    // time.
    if (parametersAre(parameters, { 22, 0 }) || parametersAre(parameters, { 22, 0, 0 })) {
        pushTitle(terminalTitleStack, terminalTitle);
        pushTitle(terminalIconStack, iconTitle);
        return;
    }
    if (parametersAre(parameters, { 22, 1 })) {
        pushTitle(terminalIconStack, iconTitle);
        return;
    }
    if (parametersAre(parameters, { 22, 2 })) {
        pushTitle(terminalTitleStack, terminalTitle);
        return;
    }
    // The stacks are popped independently. After a lone 22;1 on empty stacks, 23;0 restores the
    // icon title and leaves the window title alone.
    if (parametersAre(parameters, { 23, 0 }) || parametersAre(parameters, { 23, 0, 0 })) {
        restoreWindowTitle();
        restoreIconTitle();
        return;
    }
    if (parametersAre(parameters, { 23, 1 })) {
        restoreIconTitle();
        return;
    }
    if (parametersAre(parameters, { 23, 2 })) {
        restoreWindowTitle();
        return;
    }

    // Reached by unmatched lists, including a bare 22 or 23 without its second parameter.
    log("Unhandled Window command: " + listText(parameters));
}

} // namespace Marrowick
