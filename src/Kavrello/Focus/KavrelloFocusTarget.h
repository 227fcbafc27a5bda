#pragma once

#include "TerminalDomain/TerminalPaneID.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace Kavrello {

using TerminalDomain::TerminalPaneID;

// A region of the window that can own keyboard focus: one terminal pane, the left panel, the
// editor, the right panel, or the command palette.
class KavrelloFocusTarget {
public:
    enum class Kind : std::uint8_t {
        terminalPane,
        leftPanel,
        editorPanel,
        rightPanel,
        commandPalette,
    };

    static KavrelloFocusTarget terminalPane(TerminalPaneID id) { return { Kind::terminalPane, std::move(id) }; }
    static KavrelloFocusTarget leftPanel() { return { Kind::leftPanel, {} }; }
    static KavrelloFocusTarget editorPanel() { return { Kind::editorPanel, {} }; }
    static KavrelloFocusTarget rightPanel() { return { Kind::rightPanel, {} }; }
    static KavrelloFocusTarget commandPalette() { return { Kind::commandPalette, {} }; }

    Kind kind() const { return kind_; }
    // The pane of a `terminalPane` target, else null.
    const TerminalPaneID* paneID() const { return kind_ == Kind::terminalPane ? &paneID_ : nullptr; }
    bool isTerminalPane(const TerminalPaneID& id) const { return kind_ == Kind::terminalPane && paneID_ == id; }
    // Terminal panes and the editor are where work happens; the panels and palette are not.
    bool isPrimary() const { return kind_ == Kind::terminalPane || kind_ == Kind::editorPanel; }

    bool operator==(const KavrelloFocusTarget&) const = default;

    // "terminalPane(<id>)", "leftPanel", ...: for logs and diagnostics.
    QString description() const;

private:
    KavrelloFocusTarget(Kind kind, TerminalPaneID paneID)
        : kind_(kind)
        , paneID_(std::move(paneID))
    {
    }

    Kind kind_;
    TerminalPaneID paneID_;
};

inline size_t qHash(const KavrelloFocusTarget& target, size_t seed = 0)
{
    const auto* pane = target.paneID();
    return qHashMulti(seed, static_cast<int>(target.kind()), pane ? pane->rawValue : QString());
}

} // namespace Kavrello
