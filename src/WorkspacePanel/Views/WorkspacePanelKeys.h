#pragma once

#include <QKeyEvent>

namespace WorkspacePanel::WorkspacePanelKeys {

// Shift, Ctrl, Alt or Meta held: the key belongs to someone else (the keypad flag arrows carry on
// some keyboards does not count).
inline bool hasCommandModifier(const QKeyEvent& event)
{
    return (event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
}

} // namespace WorkspacePanel::WorkspacePanelKeys
