#pragma once

#include <QString>
#include <Qt>

#include <optional>

namespace Kavrello {

// One key combination of the binding table, in the table's own modifiers (Command, Option,
// Control, Shift): a named key, or the character the key types with the modifiers other than
// Shift ignored (lower case for letters). Modifiers match exactly. Each chord has Linux forms
// (KavrelloLinuxChord) by one rule.
struct KavrelloKeyChord {
    std::optional<QString> character;
    // When present it alone names the key: arrows, Return, Tab, Backspace, Escape, Delete, and the
    // bracket keys, which mean their physical position.
    std::optional<Qt::Key> keyCode;
    bool command = false;
    bool option = false;
    bool control = false;
    bool shift = false;

    bool operator==(const KavrelloKeyChord&) const = default;

    // The Linux base form as shortcut text ("Ctrl+Meta+Left"), the key always named.
    QString displayString() const;
};

} // namespace Kavrello
