/*
 * Makes a pane identifier from a new UUID, without braces and in upper case.
 */
#include "TerminalDomain/UUIDTerminalPaneIDGenerator.h"

#include <QUuid>

namespace TerminalDomain {

TerminalPaneID UUIDTerminalPaneIDGenerator::makePaneID()
{
    return TerminalPaneID(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

} // namespace TerminalDomain
