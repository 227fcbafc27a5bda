#pragma once

#include "Kavrello/Keys/KavrelloBoundAction.h"
#include "Kavrello/Keys/KavrelloKeyContext.h"
#include "Kavrello/Keys/KavrelloLinuxChord.h"

#include <QString>

#include <optional>

namespace Kavrello {

// One chord of the application with its Linux forms: a binding row, a chord of the shortcut
// handler, a menu item's, or the terminal or editor view's own. Menus, the palette and the cheat sheet show
// these forms.
struct KavrelloShortcut {
    enum class Source {
        binding,
        handler,
        menu,
        terminalView,
        editorView,
    };

    Source source = Source::binding;
    // A menu item's or the terminal view's title; a row's action; the handler step's name.
    QString title;
    // A binding's row number, from 1.
    int row = 0;
    KavrelloKeyChord chord;
    // Where the chord applies.
    KavrelloKeyContexts contexts;
    // A binding's action; for an editor view chord, the application's action it is the same as.
    std::optional<KavrelloBoundAction> action;
    // Every context but a terminal (and, where it has one, an editor); absent for the terminal
    // view's own chords.
    std::optional<KavrelloLinuxChord> baseForm;
    // In a terminal; absent where the chord does not apply there.
    std::optional<KavrelloLinuxChord> terminalForm;
    // In an editor, for an application chord whose base form the editor's own chords take there;
    // absent otherwise (the base form serves).
    std::optional<KavrelloLinuxChord> editorForm;
    // The forms' texts as menus show them ("Ctrl+Shift+P"); empty for an absent form.
    QString baseText;
    QString terminalText;
    QString editorText;

    const std::optional<KavrelloLinuxChord>& form(KavrelloKeyContext context) const
    {
        if (context == KavrelloKeyContext::terminal)
            return terminalForm;
        return context == KavrelloKeyContext::editor && editorForm ? editorForm : baseForm;
    }
    // What a menu or a hint shows in the context: the form that works there; a chord that does
    // not apply in a terminal shows its base form there too.
    const std::optional<KavrelloLinuxChord>& shownForm(KavrelloKeyContext context) const
    {
        const std::optional<KavrelloLinuxChord>& own = form(context);
        return own ? own : baseForm;
    }
    // Its text, empty when there is no form.
    QString shownText(KavrelloKeyContext context) const
    {
        if (context == KavrelloKeyContext::terminal && terminalForm)
            return terminalText;
        return context == KavrelloKeyContext::editor && editorForm ? editorText : baseText;
    }

    // Ctrl+Tab and Ctrl+Shift+Tab (the workspace switcher's) cycle the open palette's modes: in
    // the palette the window leaves them to it.
    bool isLeftToPalette(KavrelloKeyContext context) const
    {
        return context == KavrelloKeyContext::commandPalette && chord.control && !chord.command && !chord.option
            && chord.keyCode == Qt::Key_Tab;
    }
};

} // namespace Kavrello
