#pragma once

#include "Kavrello/Keys/KavrelloBoundAction.h"
#include "Kavrello/Keys/KavrelloKeyChord.h"
#include "Kavrello/Keys/KavrelloKeyContext.h"
#include "Kavrello/Keys/KavrelloKeyPress.h"

#include <optional>
#include <vector>

namespace Kavrello {

// One row of the key-binding table: a chord, the contexts it applies in (all, `none` included,
// when absent) and its action. Rows match in table order and the first match wins.
struct KavrelloKeyBinding {
    KavrelloKeyChord chord;
    std::optional<KavrelloKeyContexts> when;
    KavrelloBoundAction action;

    bool appliesIn(KavrelloKeyContext context) const { return !when || when->contains(context); }

    // The panels whose lists the arrow keys navigate (not search).
    static constexpr KavrelloKeyContexts listNavigationContexts { KavrelloKeyContext::explorer,
        KavrelloKeyContext::sourceControl, KavrelloKeyContext::worktrees };
    static constexpr KavrelloKeyContexts panelContexts { KavrelloKeyContext::explorer, KavrelloKeyContext::search,
        KavrelloKeyContext::sourceControl, KavrelloKeyContext::worktrees, KavrelloKeyContext::workspaceTabs };

    // The 69 rows, built once.
    static const std::vector<KavrelloKeyBinding>& defaultBindings();

    // The action of the first row that applies in the context and whose Linux form for it (the
    // terminal form in a terminal, the base form elsewhere) matches the press.
    static std::optional<KavrelloBoundAction> actionFor(const KavrelloKeyPress& press, KavrelloKeyContext context);

    // The base form's text of the first command row binding exactly this command (contexts
    // ignored); none when no row binds it.
    static std::optional<QString> shortcutDisplay(const KavrelloCommand& command);
    // The same in a context: a terminal shows the terminal form.
    static std::optional<QString> shortcutDisplay(const KavrelloCommand& command, KavrelloKeyContext context);
};

} // namespace Kavrello
