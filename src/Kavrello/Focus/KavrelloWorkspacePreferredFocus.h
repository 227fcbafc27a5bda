/*
 * Holds a focus target as one comparable value: a kind plus, for a terminal, the id of the pane.
 * The private constructor leaves the four factories as the way to build one from parts, so a panel
 * kind starts with a default id.
 */
#pragma once

#include "TerminalDomain/TerminalPaneID.h"

#include <QString>

#include <cstdint>

namespace Kavrello {

// Where focus goes when a workspace area becomes active.
class KavrelloWorkspacePreferredFocus {
public:
    enum class Kind : std::uint8_t {
        terminalPane,
        editorPanel,
        leftPanel,
        rightPanel,
    };

    static KavrelloWorkspacePreferredFocus terminalPane(TerminalDomain::TerminalPaneID id)
    {
        return { Kind::terminalPane, std::move(id) };
    }
    static KavrelloWorkspacePreferredFocus editorPanel() { return { Kind::editorPanel, {} }; }
    static KavrelloWorkspacePreferredFocus leftPanel() { return { Kind::leftPanel, {} }; }
    static KavrelloWorkspacePreferredFocus rightPanel() { return { Kind::rightPanel, {} }; }

    Kind kind() const { return kind_; }
    // Null for the panel kinds, so their placeholder id stays hidden. The pointer refers into this
    // object and must not outlive it.
    const TerminalDomain::TerminalPaneID* paneID() const { return kind_ == Kind::terminalPane ? &paneID_ : nullptr; }

    bool operator==(const KavrelloWorkspacePreferredFocus&) const = default;

private:
    KavrelloWorkspacePreferredFocus(Kind kind, TerminalDomain::TerminalPaneID paneID)
        : kind_(kind)
        , paneID_(std::move(paneID))
    {
    }

    Kind kind_;
    TerminalDomain::TerminalPaneID paneID_;
};

} // namespace Kavrello
