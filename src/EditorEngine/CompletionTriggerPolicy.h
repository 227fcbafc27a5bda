#pragma once

#include "EditorEngine/CompletionRequest.h"

#include "EditorDomain/EditorLanguageIdentifier.h"
#include "EditorDomain/TextChange.h"

#include <QSet>
#include <QString>

#include <optional>

namespace EditorEngine {

// A reason to ask for completions without being asked.
struct CompletionTrigger {
    CompletionTriggerKind kind = CompletionTriggerKind::triggerCharacter;
    std::optional<QString> character;

    bool operator==(const CompletionTrigger&) const = default;
};

// What the caret stands in, as the document's syntax colouring sees it.
enum class CompletionSyntaxContext {
    code,
    comment,
    string,
};

// When typing opens completion by itself.
struct CompletionTriggerPolicy {
    // A change that inserted one character (one grapheme) and replaced nothing triggers when the
    // character is a letter, a number, "_" or "$", or one of the language's trigger characters;
    // never white space, and never in plain text.
    std::optional<CompletionTrigger> trigger(const EditorDomain::TextChange& change, EditorDomain::EditorLanguageIdentifier language) const;
    QSet<QString> triggerCharacters(EditorDomain::EditorLanguageIdentifier language) const;
    // Whether a typed trigger still asks where the caret stands: never in a comment; in a string
    // only for a character that is no part of a word (a path's "/", an include's quote), except
    // in JSON and YAML, whose keys and values are strings. An explicit request always asks.
    bool allows(const CompletionTrigger& trigger, CompletionSyntaxContext context, EditorDomain::EditorLanguageIdentifier language) const;

    bool operator==(const CompletionTriggerPolicy&) const = default;
};

} // namespace EditorEngine
