/*
 * Looks up chords in the shortcut table on each call, giving them as text for the keyboard's
 * present context or, for the digits, as bare modifiers. A chord that is not found yields empty
 * text, or Ctrl for the digits.
 */
#include "Kavrello/Sidebar/LeftPanelChords.h"

#include "Kavrello/Keys/ChordContext.h"
#include "Kavrello/Keys/KavrelloShortcutTable.h"

namespace Kavrello::LeftPanelChords {

namespace {

const KavrelloShortcut* binding(const KavrelloCommand& command)
{
    // The first match in table order wins; entries without an action or a command are passed over
    // before anything is dereferenced.
    for (const KavrelloShortcut& shortcut : KavrelloShortcutTable::all()) {
        if (shortcut.source == KavrelloShortcut::Source::binding && shortcut.action && shortcut.action->command()
            && *shortcut.action->command() == command)
            return &shortcut;
    }
    return nullptr;
}

} // namespace

QString menuItem(QStringView title)
{
    const KavrelloShortcut* shortcut = KavrelloShortcutTable::menuItem(title);
    return shortcut ? shortcut->shownText(chordContextOfKeyboard()) : QString();
}

QString closeTab()
{
    const KavrelloShortcut* shortcut = binding(KavrelloCommand::CloseActiveSurface {});
    return shortcut ? shortcut->shownText(chordContextOfKeyboard()) : QString();
}

Qt::KeyboardModifiers digitModifiers()
{
    // Index 0 answers for the digits as a whole; no other index is consulted.
    const KavrelloShortcut* shortcut = binding(KavrelloCommand::FocusWorkspaceAreaAtIndex { 0 });
    return shortcut && shortcut->baseForm ? shortcut->baseForm->modifiers : Qt::KeyboardModifiers(Qt::ControlModifier);
}

} // namespace Kavrello::LeftPanelChords
