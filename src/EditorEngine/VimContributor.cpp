/*
 * Turns each key event into editor commands, chosen by the mode in the context; the text and
 * selection are only read here. Escape is dealt with before the mode is looked at, insert mode
 * lets other keys through, and normal and visual keys go to their own handlers. Between keys two
 * things are remembered: an operator waiting for its second key, and the fixed end of a visual
 * selection. Visual motions work out the moving end from the current selection and the anchor,
 * move it, and rebuild the selection in extendVisualSelection.
 */
#include "EditorEngine/VimContributor.h"

#include "EditorEngine/TextDocument.h"

namespace EditorEngine {

namespace {

using Action = EditorCommand::Action;

EditorCommand move(qint64 location, qint64 length = 0)
{
    return EditorCommand::MoveSelection { EditorSelection(location, length) };
}

EditorCommand move(const EditorSelection& selection)
{
    return EditorCommand::MoveSelection { selection };
}

EditorCommand setMode(EditorMode mode)
{
    return EditorCommand::SetMode { mode };
}

EditorContributorResult commands(std::vector<EditorCommand> list)
{
    return EditorContributorResult::with(EditorTransaction { std::move(list) });
}

} // namespace

EditorContributorResult VimContributor::handle(const EditorKeyEvent& event, const EditorContext& context)
{
    const QString& key = event.key;
    // Clears both remembered values in any mode, so a half-typed operator or an old anchor cannot
    // affect the keys that follow.
    if (key == u"escape") {
        pendingKey_.reset();
        visualAnchor_.reset();
        // The selection collapses to its start, whichever end was moving: location 4 with length 3
        // leaves the caret at 4.
        if (context.mode == EditorMode::visual)
            return commands({ move(std::max<qint64>(context.selection.location, 0)), setMode(EditorMode::normal) });
        return commands({ setMode(EditorMode::normal) });
    }
    switch (context.mode) {
    // Keys are reported as ignored here, whereas unknown keys in normal and visual mode are
    // reported as handled.
    case EditorMode::insert:
        return EditorContributorResult::ignored();
    case EditorMode::normal:
        return handleNormalKey(key, context);
    case EditorMode::visual:
        return handleVisualKey(key, context);
    }
    return EditorContributorResult::ignored();
}

EditorContributorResult VimContributor::handleNormalKey(const QString& key, const EditorContext& context)
{
    // The pending key is cleared before the comparison, so a mismatch uses up both keys: "d" then
    // "w" does nothing, and a further "w" moves as usual.
    if (pendingKey_) {
        const QString pending = *pendingKey_;
        pendingKey_.reset();
        if (key != pending)
            return EditorContributorResult::handled();
        // Only "d" and "y" are ever stored as pending, so whatever is not "d" here is "y".
        return commands({ pending == u"d" ? EditorCommand(Action::deleteLine) : EditorCommand(Action::yankLine) });
    }

    const TextDocument document(context.text);
    const qint64 loc = context.selection.location;
    const qint64 n = context.text.size();
    const LineInfo line = document.buffer().lineInfoContaining(loc);
    const qint64 lineStart = std::max<qint64>(line.range.location, 0);
    const qint64 contentEnd = std::max<qint64>(line.contentRange.location + line.contentRange.length, 0);

    if (key == u"i") {
        visualAnchor_.reset();
        return commands({ setMode(EditorMode::insert) });
    }
    if (key == u"a") {
        visualAnchor_.reset();
        // Capped at the text's end: in a text of 5 units a caret at 4 goes to 5, and one at 5
        // stays there.
        return commands({ move(std::max<qint64>(std::min(loc + 1, n), 0)), setMode(EditorMode::insert) });
    }
    if (key == u"I") {
        visualAnchor_.reset();
        return commands({ move(lineStart), setMode(EditorMode::insert) });
    }
    if (key == u"A") {
        visualAnchor_.reset();
        return commands({ move(contentEnd), setMode(EditorMode::insert) });
    }
    if (key == u"v") {
        visualAnchor_ = loc;
        // The selection starts with the unit at the caret already in it, as visual selections
        // include both ends; an empty text gets length 0.
        return commands({ move(std::max<qint64>(loc, 0), n > 0 ? 1 : 0), setMode(EditorMode::visual) });
    }
    if (key == u"V") {
        // With the anchor at the line start, handleVisualKey first finds the head on the last unit
        // of the line's range: a line at 10 with length 6 gives 15.
        visualAnchor_ = lineStart;
        return commands({ move(lineStart, std::max<qint64>(line.range.length, 0)), setMode(EditorMode::visual) });
    }
    if (key == u"d" || key == u"y") {
        // No command goes out yet; the next normal-mode key decides.
        pendingKey_ = key;
        return EditorContributorResult::handled();
    }
    if (key == u"p")
        return commands({ Action::pasteAfter });
    if (key == u"o")
        return commands({ Action::openLineBelow, setMode(EditorMode::insert) });
    if (key == u"O")
        return commands({ Action::openLineAbove, setMode(EditorMode::insert) });
    if (key == u"h")
        return commands({ move(std::max<qint64>(loc - 1, 0)) });
    if (key == u"l")
        return commands({ move(std::max<qint64>(std::min(loc + 1, n), 0)) });
    if (key == u"0")
        return commands({ move(lineStart) });
    if (key == u"$")
        return commands({ move(contentEnd) });
    if (key == u"j")
        return commands({ move(document.movingVertically(context.selection, 1)) });
    if (key == u"k")
        return commands({ move(document.movingVertically(context.selection, -1)) });
    if (key == u"w")
        return commands({ move(document.nextSubwordStart(context.selection)) });
    if (key == u"b")
        return commands({ move(document.previousSubwordStart(context.selection)) });
    if (key == u"e")
        return commands({ move(document.subwordEnd(context.selection)) });
    return EditorContributorResult::handled();
}

// Deleting and yanking end visual mode and drop the anchor; motions move only the head and keep
// the anchor.
EditorContributorResult VimContributor::handleVisualKey(const QString& key, const EditorContext& context)
{
    const qint64 loc = context.selection.location;
    const qint64 len = context.selection.length;
    const qint64 n = context.text.size();
    const qint64 anchor = visualAnchor_.value_or(loc);
    // The head is the selection's other end, itself included. With anchor 5, location 5 and length
    // 3 give head 7; location 3 and length 3 lie before the anchor and give head 3.
    const qint64 head = len > 0 && loc >= anchor ? loc + len - 1 : loc;

    if (key == u"d") {
        visualAnchor_.reset();
        return commands({ Action::deleteSelection, setMode(EditorMode::normal) });
    }
    if (key == u"y") {
        visualAnchor_.reset();
        // The yank comes before the move, because the move replaces the selection with an empty
        // one.
        return commands({ Action::yankSelection, move(std::max<qint64>(loc, 0)), setMode(EditorMode::normal) });
    }

    const TextDocument document(context.text);
    // Motions start from an empty selection at the head; starting from the whole selection would
    // lose track of which end is moving.
    const EditorSelection caret(std::max<qint64>(head, 0), 0);
    if (key == u"h")
        return extendVisualSelection(std::max<qint64>(head - 1, 0), context);
    // Stops at the last unit, not after it, since the head is part of the selection; for an empty
    // text both bounds are 0.
    if (key == u"l")
        return extendVisualSelection(std::min(head + 1, std::max<qint64>(n - 1, 0)), context);
    if (key == u"j")
        return extendVisualSelection(document.movingVertically(caret, 1).location, context);
    if (key == u"k")
        return extendVisualSelection(document.movingVertically(caret, -1).location, context);
    if (key == u"0" || key == u"$") {
        const LineInfo line = document.buffer().lineInfoContaining(head);
        const qint64 start = line.range.location;
        const qint64 contentEnd = line.contentRange.location + line.contentRange.length;
        // The last content unit is one before contentEnd. On an empty line at 10, contentEnd - 1
        // would be 9, on the line above, so the start is used.
        return extendVisualSelection(key == u"0" ? start : std::max(start, contentEnd - 1), context);
    }
    if (key == u"w")
        return extendVisualSelection(document.nextSubwordStart(caret).location, context);
    if (key == u"b")
        return extendVisualSelection(document.previousSubwordStart(caret).location, context);
    if (key == u"e")
        return extendVisualSelection(document.subwordEnd(caret).location, context);
    return EditorContributorResult::handled();
}

EditorContributorResult VimContributor::extendVisualSelection(qint64 head, const EditorContext& context)
{
    // Without an anchor the selection's start becomes one, and it is stored so that later motions
    // extend from the same place.
    const qint64 anchor = visualAnchor_.value_or(context.selection.location);
    visualAnchor_ = anchor;
    const qint64 h = std::clamp<qint64>(head, 0, context.text.size());
    // The extra 1 counts the unit at the far end: anchor 5 and head 2 give location 2 and length
    // 4, units 2 to 5. A head on the anchor still selects one unit.
    return commands({ move(std::max<qint64>(std::min(anchor, h), 0), std::abs(h - anchor) + 1) });
}

} // namespace EditorEngine
