#pragma once

#include <QString>

#include <array>
#include <optional>

namespace WorkspacePanel {

// The glyphs of the panel's icon font that have a name here, in the private-use area.
enum class Codicon {
    sourceControl,
    commit,
    merge,
    branch,
    compare,
    fetch,
    pull,
    push,
    sync,
    stash,
    stashPop,
    stashApply,
    pullRequest,
    discard,
    cloud,
    files,
    search,
    worktree,
    ellipsis,
};

inline constexpr std::array allCodicons { Codicon::sourceControl, Codicon::commit, Codicon::merge, Codicon::branch, Codicon::compare,
    Codicon::fetch, Codicon::pull, Codicon::push, Codicon::sync, Codicon::stash, Codicon::stashPop, Codicon::stashApply,
    Codicon::pullRequest, Codicon::discard, Codicon::cloud, Codicon::files, Codicon::search, Codicon::worktree, Codicon::ellipsis };

// The case name.
QString rawValue(Codicon icon);
// Exact, letter case included.
std::optional<Codicon> codiconFromRawValue(const QString& rawValue);
char32_t glyph(Codicon icon);

} // namespace WorkspacePanel
