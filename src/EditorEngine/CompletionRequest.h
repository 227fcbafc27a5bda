#pragma once

#include "EditorDomain/EditorPosition.h"

#include <QString>

#include <optional>

namespace EditorEngine {

enum class CompletionTriggerKind { invoked, triggerCharacter, triggerForIncompleteCompletions };

// A request for proposals at a position of a text.
struct CompletionRequest {
    EditorDomain::EditorPosition position;
    CompletionTriggerKind triggerKind = CompletionTriggerKind::invoked;
    std::optional<QString> triggerCharacter;

    bool operator==(const CompletionRequest&) const = default;
};

} // namespace EditorEngine
