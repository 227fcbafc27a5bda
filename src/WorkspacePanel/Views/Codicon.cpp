/*
 * Maps each icon to its name and font code point through one table indexed by the enum value, and
 * finds an icon by name with a linear search over the same table.
 */
#include "WorkspacePanel/Views/Codicon.h"

namespace WorkspacePanel {

namespace {

struct Entry {
    const char* name;
    char32_t glyph;
};

// Rows must stand in the order of the enum and of allCodicons. A row out of place gives an icon
// another's glyph, and a missing one still compiles, leaving a null name at the end.
constexpr std::array<Entry, allCodicons.size()> entries { {
    { "sourceControl", 0xEA68 },
    { "commit", 0xEAFC },
    { "merge", 0xEAFE },
    { "branch", 0xEC6F },
    { "compare", 0xEAFD },
    { "fetch", 0xECB2 },
    { "pull", 0xEB40 },
    { "push", 0xEB41 },
    { "sync", 0xEA77 },
    { "stash", 0xEC26 },
    { "stashPop", 0xEC28 },
    { "stashApply", 0xEC27 },
    { "pullRequest", 0xEA64 },
    { "discard", 0xEAE2 },
    { "cloud", 0xEBAA },
    { "files", 0xEAF0 },
    { "search", 0xEA6D },
    { "worktree", 0xEC7E },
    { "ellipsis", 0xEA7C },
} };

} // namespace

QString rawValue(Codicon icon) { return QString::fromLatin1(entries[std::size_t(icon)].name); }

std::optional<Codicon> codiconFromRawValue(const QString& rawValue)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (rawValue == QLatin1StringView(entries[i].name))
            return allCodicons[i];
    }
    return std::nullopt;
}

char32_t glyph(Codicon icon) { return entries[std::size_t(icon)].glyph; }

} // namespace WorkspacePanel
