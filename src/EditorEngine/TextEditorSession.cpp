/*
 * Offers each key to a list of contributors until one takes it, and keeps the editor mode in step
 * with the answers. The list has to stay sorted for handle to ask in the right order, so the
 * constructor and registerContributor both sort it.
 */
#include "EditorEngine/TextEditorSession.h"

#include <algorithm>

namespace EditorEngine {

TextEditorSession::TextEditorSession(EditorMode mode, QList<std::shared_ptr<EditorContributor>> contributors)
    : mode(mode), contributors(std::move(contributors))
{
    // In this body the name contributors means the moved-from parameter; sort, being a member,
    // sees the field.
    sort();
}

void TextEditorSession::sort()
{
    std::stable_sort(contributors.begin(), contributors.end(), [](const auto& a, const auto& b) { return a->priority() > b->priority(); });
}

void TextEditorSession::registerContributor(std::shared_ptr<EditorContributor> contributor)
{
    contributors.append(std::move(contributor));
    sort();
}

EditorTransaction TextEditorSession::handle(const EditorKeyEvent& event, const QString& text, const EditorSelection& selection)
{
    const EditorContext context { text, selection, mode };
    // The loop walks the live list, so a contributor must not register another while handling a
    // key.
    for (const auto& contributor : contributors) {
        const EditorContributorResult result = contributor->handle(event, context);
        if (result.kind == EditorContributorResult::Kind::ignored)
            continue;
        if (result.kind == EditorContributorResult::Kind::handled)
            return EditorTransaction::empty();
        // The mode changes before the caller gets the transaction; its other commands are left to
        // the caller.
        apply(result.transaction);
        return result.transaction;
    }
    return EditorTransaction::empty();
}

void TextEditorSession::apply(const EditorTransaction& transaction)
{
    for (const EditorCommand& command : transaction.commands) {
        if (const auto* setMode = std::get_if<EditorCommand::SetMode>(&command.value))
            mode = setMode->mode;
    }
}

} // namespace EditorEngine
