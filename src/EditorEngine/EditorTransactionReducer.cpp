/*
 * Turns a state and a command into a new state, leaving the input untouched. A transaction is
 * folded command by command, and std::visit picks the branch for the command's type. Line actions
 * are computed by a temporary TextDocument, whose resulting text and selection replace those of
 * the state. Replacing the text or moving the selection clamps the given selection instead.
 */
#include "EditorEngine/EditorTransactionReducer.h"

#include "EditorEngine/TextDocument.h"

namespace EditorEngine {

namespace {

using Action = EditorCommand::Action;

EditorState withResult(EditorState state, const TextEditResult& result)
{
    state.text = result.text;
    state.selection = result.selection;
    return state;
}

// Text and selection are taken together from the TextDocument result, so they belong to the same
// text. The mode stays as it was.
EditorState applyAction(EditorState state, Action action, const std::optional<QString>& pasteText)
{
    switch (action) {
    case Action::deleteLine:
        return withResult(state, TextDocument(state.text).deletingLine(state.selection.location));
    case Action::deleteSelection:
        if (state.selection.length < 1)
            return state;
        return withResult(state, TextDocument(state.text).replacing(state.selection.location, state.selection.length, QString(), 0));
    case Action::pasteAfter: {
        QString paste = pasteText.value_or(QString());
        if (paste.isEmpty())
            return state;
        // Pasted text is completed to whole lines: "abc" goes in as "abc\n", while "abc\n" is not
        // given a second break.
        if (!paste.endsWith(u'\n'))
            paste += u'\n';
        return withResult(state, TextDocument(state.text).inserting(paste, state.selection.location));
    }
    case Action::openLineBelow:
        return withResult(state, TextDocument(state.text).openingBelow(state.selection.location));
    case Action::openLineAbove:
        return withResult(state, TextDocument(state.text).openingAbove(state.selection.location));
    // These actions are listed instead of caught by a default, so a compiler with switch warnings
    // on can point out an action added later.
    case Action::yankLine:
    case Action::yankSelection:
    case Action::undo:
    case Action::redo:
    case Action::requestCompletion:
    case Action::acceptCompletion:
    case Action::closeCompletion:
    case Action::requestDefinition:
    case Action::requestReferences:
        return state;
    }
    return state;
}

} // namespace

EditorSelection EditorTransactionReducer::clamped(const EditorSelection& selection, qint64 length)
{
    // The location is limited first, so the room left for the length is not negative. For a text
    // of 10 units, (8, 5) becomes (8, 2) and (12, 3) becomes (10, 0).
    const qint64 location = std::clamp<qint64>(selection.location, 0, length);
    return EditorSelection(location, std::clamp<qint64>(selection.length, 0, length - location));
}

// Must stay in step with the actions that applyAction lets change the text. It judges the command
// alone: a paste counts even when there is nothing to paste.
bool EditorTransactionReducer::editsText(const EditorCommand& command)
{
    if (std::holds_alternative<EditorCommand::ReplaceText>(command.value))
        return true;
    const auto* action = std::get_if<Action>(&command.value);
    return action
        && (*action == Action::deleteLine || *action == Action::deleteSelection || *action == Action::pasteAfter || *action == Action::openLineBelow
            || *action == Action::openLineAbove);
}

EditorState EditorTransactionReducer::reduce(const EditorState& state, const EditorCommand& command, const std::optional<QString>& pasteText) const
{
    return std::visit(
        [&](const auto& c) -> EditorState {
            using C = std::decay_t<decltype(c)>;
            EditorState next = state;
            if constexpr (std::is_same_v<C, EditorCommand::SetMode>) {
                next.mode = c.mode;
            } else if constexpr (std::is_same_v<C, EditorCommand::ReplaceText>) {
                next.text = c.text;
                // The selection is measured against the new text, not the old one, which may have
                // another length.
                next.selection = clamped(c.selection, c.text.size());
            } else if constexpr (std::is_same_v<C, EditorCommand::MoveSelection>) {
                next.selection = clamped(c.selection, state.text.size());
            } else if constexpr (std::is_same_v<C, Action>) {
                next = applyAction(state, c, pasteText);
            }
            return next;
        },
        command.value);
}

EditorState EditorTransactionReducer::reduce(const EditorState& state, const EditorTransaction& transaction, const std::optional<QString>& pasteText) const
{
    EditorState next = state;
    // A command sees the text and selection left by the one before it, so order matters. The same
    // paste text serves them all.
    for (const EditorCommand& command : transaction.commands)
        next = reduce(next, command, pasteText);
    return next;
}

} // namespace EditorEngine
