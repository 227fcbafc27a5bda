/*
 * Decides when typing opens completion by itself, in two questions. First, trigger() looks only at
 * the change and the language and answers with the character that was typed; then allows() weighs
 * that trigger against the syntax around the caret. Both rest on one test for word characters, so
 * a letter that triggers in code is also what gets refused inside a string. Nothing is stored
 * between calls.
 */
#include "EditorEngine/CompletionTriggerPolicy.h"

#include "EditorEngine/TextBuffer.h"

#include "Unicode/CharacterProperties.h"
#include "Unicode/Graphemes.h"

namespace EditorEngine {

using EditorDomain::EditorLanguageIdentifier;

namespace {

// A character that continues an identifier: it triggers in every language.
bool isWordCharacter(const QString& c)
{
    // Only the first scalar is classified, so a letter followed by a combining mark still counts
    // as a letter. "_" and "$" must be the whole string.
    const char32_t scalar = Unicode::firstScalar(u16(c));
    return Unicode::isLetter(scalar) || Unicode::isNumber(scalar) || c == u"_" || c == u"$";
}

} // namespace

std::optional<CompletionTrigger> CompletionTriggerPolicy::trigger(const EditorDomain::TextChange& change, EditorLanguageIdentifier language) const
{
    // A change that removed text is a replacement or a deletion, not plain typing, so it is turned
    // away before its inserted text is looked at.
    if (language == EditorLanguageIdentifier::plaintext || !change.replacedText.isEmpty())
        return std::nullopt;
    const QString& c = change.insertedText;
    if (!Unicode::Graphemes::isSingleCluster(u16(c)))
        return std::nullopt;
    const char32_t scalar = Unicode::firstScalar(u16(c));
    // CR LF forms a single grapheme cluster and so passes the test above; its first scalar, CR,
    // gets it refused here.
    if (Unicode::isWhiteSpace(scalar) || c == u"\n" || c == u"\r")
        return std::nullopt;
    if (isWordCharacter(c) || triggerCharacters(language).contains(c))
        return CompletionTrigger { CompletionTriggerKind::triggerCharacter, c };
    return std::nullopt;
}

bool CompletionTriggerPolicy::allows(const CompletionTrigger& trigger, CompletionSyntaxContext context, EditorLanguageIdentifier language) const
{
    if (trigger.kind == CompletionTriggerKind::invoked)
        return true;
    switch (context) {
    case CompletionSyntaxContext::code:
        return true;
    case CompletionSyntaxContext::comment:
        return false;
    case CompletionSyntaxContext::string:
        if (language == EditorLanguageIdentifier::json || language == EditorLanguageIdentifier::yaml)
            return true;
        // A trigger without a character is refused in a string. In a C++ string "/" passes and "a"
        // does not.
        return trigger.character && !trigger.character->isEmpty() && !isWordCharacter(*trigger.character);
    }
    return true;
}

QSet<QString> CompletionTriggerPolicy::triggerCharacters(EditorLanguageIdentifier language) const
{
    switch (language) {
    case EditorLanguageIdentifier::javascript:
    case EditorLanguageIdentifier::javascriptReact:
    case EditorLanguageIdentifier::typescript:
    case EditorLanguageIdentifier::typescriptReact:
    case EditorLanguageIdentifier::python:
    case EditorLanguageIdentifier::kotlin:
    case EditorLanguageIdentifier::java:
    case EditorLanguageIdentifier::c:
    case EditorLanguageIdentifier::cpp:
    case EditorLanguageIdentifier::csharp:
    case EditorLanguageIdentifier::swift:
        return { QStringLiteral("."), QStringLiteral("("), QStringLiteral("<"), QStringLiteral("\""), QStringLiteral("'"), QStringLiteral("/"),
            QStringLiteral(":"), QStringLiteral("@") };
    case EditorLanguageIdentifier::markdown:
    case EditorLanguageIdentifier::shell:
        return { QStringLiteral("/"), QStringLiteral("$"), QStringLiteral("`") };
    case EditorLanguageIdentifier::json:
        return { QStringLiteral("\""), QStringLiteral(":") };
    case EditorLanguageIdentifier::css:
        return { QStringLiteral("."), QStringLiteral("#"), QStringLiteral(":"), QStringLiteral("-") };
    case EditorLanguageIdentifier::html:
        return { QStringLiteral("<"), QStringLiteral("/"), QStringLiteral("\""), QStringLiteral("'"), QStringLiteral(" ") };
    case EditorLanguageIdentifier::xml:
        return { QStringLiteral("<"), QStringLiteral("/"), QStringLiteral("\""), QStringLiteral("'") };
    case EditorLanguageIdentifier::yaml:
    case EditorLanguageIdentifier::toml:
    case EditorLanguageIdentifier::ini:
    case EditorLanguageIdentifier::dotenv:
    case EditorLanguageIdentifier::dockerfile:
    case EditorLanguageIdentifier::makefile:
    case EditorLanguageIdentifier::ignoreList:
    case EditorLanguageIdentifier::plaintext:
        // An empty set does not switch completion off: in YAML a letter still triggers through
        // isWordCharacter. Plain text stays silent because trigger() returns before asking for the
        // set.
        return {};
    }
    return {};
}

} // namespace EditorEngine
