/*
 * Maps tool names to kinds and back through one table. Parsing searches its accepted spellings;
 * naming and verbs index it by the enum's value, and a tool outside the table carries its own
 * name.
 */
#include "AgentLifecycleDomain/AgentToolKind.h"

#include <array>

namespace AgentLifecycleDomain {

namespace {

using Known = AgentToolKind::Known;

struct KnownTool {
    Known kind;
    const char* toolName;
    const char* verb;
    std::array<const char*, 2> parsedFrom;
};

// Rows must follow the order of Known, since known() uses the enum value as the index; parsedFrom
// must be lower-case to match the lowered input.
constexpr std::array<KnownTool, 8> knownTools { {
    { Known::bash, "Bash", "Running", { "bash", nullptr } },
    { Known::edit, "Edit", "Editing", { "edit", nullptr } },
    { Known::multiEdit, "MultiEdit", "Editing", { "multiedit", "multi_edit" } },
    { Known::read, "Read", "Reading", { "read", nullptr } },
    { Known::write, "Write", "Writing", { "write", nullptr } },
    { Known::webFetch, "WebFetch", "Fetching", { "webfetch", "web_fetch" } },
    { Known::webSearch, "WebSearch", "Searching", { "websearch", "web_search" } },
    { Known::todoWrite, "TodoWrite", "Updating tasks", { "todowrite", "todo_write" } },
} };

const KnownTool& known(Known kind)
{
    return knownTools[std::size_t(kind)];
}

} // namespace

AgentToolKind AgentToolKind::fromToolName(const QString& toolName)
{
    // "MULTI_EDIT" becomes "multi_edit", matches the second spelling and is from then on named
    // "MultiEdit".
    const QString lowered = toolName.toLower();
    for (const KnownTool& tool : knownTools) {
        for (const char* name : tool.parsedFrom) {
            // The null test skips the unused second spelling.
            if (name && lowered == QLatin1String(name))
                return tool.kind;
        }
    }
    return Other { toolName };
}

QString AgentToolKind::toolName() const
{
    if (const Other* other = std::get_if<Other>(&value))
        return other->name;
    return QLatin1String(known(std::get<Known>(value)).toolName);
}

QString AgentToolKind::verb() const
{
    if (std::holds_alternative<Other>(value))
        return QStringLiteral("Working");
    return QLatin1String(known(std::get<Known>(value)).verb);
}

} // namespace AgentLifecycleDomain
