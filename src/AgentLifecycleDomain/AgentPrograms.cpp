/*
 * Keeps the agents in a constant table and hands it out whole or one row at a time; both results
 * point into static storage, so callers never free them.
 */
#include "AgentLifecycleDomain/AgentPrograms.h"

#include <algorithm>

namespace AgentLifecycleDomain {

namespace {

// Flags left out are false, so only codex keeps turns across runs.
constexpr AgentProgram programs[] = {
    { u"claude", u"Claude", u"claude", { u"@anthropic-ai/claude-code", {} }, true },
    { u"codex", u"Codex", u"codex", { u"@openai/codex", {} }, true, true },
    { u"grok", u"Grok", u"grok", { u"@vibe-kit/grok-cli", {} }, true },
    { u"gemini", u"Gemini", u"gemini", { u"@google/gemini-cli", {} }, true },
    { u"cursor", u"Cursor", u"cursor-agent", {}, false },
    { u"kiro", u"Kiro", u"kiro", {}, false },
    { u"aider", u"Aider", u"aider", {}, true },
    { u"opencode", u"opencode", u"opencode", { u"opencode-ai", u"opencode" }, true },
    { u"copilot", u"Copilot", u"copilot", { u"@github/copilot", {} }, true },
};

} // namespace

std::span<const AgentProgram> agentPrograms()
{
    return programs;
}

const AgentProgram* agentProgram(QStringView name)
{
    // Searches by name, not command: "cursor" finds its row, "cursor-agent" finds none.
    const auto found = std::find_if(std::begin(programs), std::end(programs), [&](const AgentProgram& each) { return each.name == name; });
    return found == std::end(programs) ? nullptr : found;
}

} // namespace AgentLifecycleDomain
