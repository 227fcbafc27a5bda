/*
 * Keeps one optional string in a function-local static, so every caller in the process reads and
 * replaces the same value.
 */
#include "GuiText/TerminalFindPasteboard.h"

namespace Marrowick {

namespace {

std::optional<QString>& storedTerm()
{
    static std::optional<QString> term;
    return term;
}

} // namespace

const std::optional<QString>& TerminalFindPasteboard::string()
{
    return storedTerm();
}

void TerminalFindPasteboard::setString(const QString& term)
{
    storedTerm() = term;
}

void TerminalFindPasteboard::clear()
{
    storedTerm().reset();
}

} // namespace Marrowick
