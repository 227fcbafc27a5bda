#pragma once

#include <QKeyEvent>

#include <functional>

namespace WorkspacePanel::WorkspacePanelKeys {

// Shift, Ctrl, Alt or Meta held: the key belongs to someone else (the keypad flag arrows carry on
// some keyboards does not count).
inline bool hasCommandModifier(const QKeyEvent& event)
{
    return (event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
}

// What a tab's list does with the keys every tab's list shares.
struct ListKeyActions {
    // Up and Down: a row up (-1) or down (1).
    std::function<void(int delta)> moveSelection;
    // Left and Right: close (false) or open (true) what is selected; none leaves them to others.
    std::function<void(bool expand)> expand;
    // Return and Enter.
    std::function<void()> activate;
};

// Carries out a list key; false for any other key.
inline bool handleListKey(const QKeyEvent& event, const ListKeyActions& actions)
{
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        actions.moveSelection(event.key() == Qt::Key_Up ? -1 : 1);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!actions.expand)
            return false;
        actions.expand(event.key() == Qt::Key_Right);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        actions.activate();
        return true;
    default:
        return false;
    }
}

} // namespace WorkspacePanel::WorkspacePanelKeys
