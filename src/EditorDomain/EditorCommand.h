#pragma once

#include "EditorDomain/EditorMode.h"
#include "EditorDomain/EditorSelection.h"

#include <QString>

#include <variant>
#include <vector>

namespace EditorDomain {

// One editing command, as contributors and key handling produce it; the engine's reducer carries
// it out.
struct EditorCommand {
    struct SetMode {
        EditorMode mode;
        bool operator==(const SetMode&) const = default;
    };
    // The whole text becomes `text`, and the selection the given one, clamped to it.
    struct ReplaceText {
        QString text;
        EditorSelection selection;
        bool operator==(const ReplaceText&) const = default;
    };
    struct MoveSelection {
        EditorSelection selection;
        bool operator==(const MoveSelection&) const = default;
    };
    struct ToggleFold {
        qint64 line = 1;
        bool operator==(const ToggleFold&) const = default;
    };
    struct SetLineLayout {
        EditorLineLayoutPreference layout;
        bool operator==(const SetLineLayout&) const = default;
    };
    // The cases without payload.
    enum class Action {
        deleteLine,
        yankLine,
        deleteSelection,
        yankSelection,
        pasteAfter,
        openLineBelow,
        openLineAbove,
        undo,
        redo,
        requestCompletion,
        acceptCompletion,
        closeCompletion,
        requestDefinition,
        requestReferences,
    };

    std::variant<SetMode, ReplaceText, MoveSelection, ToggleFold, SetLineLayout, Action> value;

    EditorCommand(Action action) : value(action) { }
    EditorCommand(SetMode command) : value(command) { }
    EditorCommand(ReplaceText command) : value(std::move(command)) { }
    EditorCommand(MoveSelection command) : value(command) { }
    EditorCommand(ToggleFold command) : value(command) { }
    EditorCommand(SetLineLayout command) : value(command) { }

    bool operator==(const EditorCommand&) const = default;
};

// Commands applied together, in order.
struct EditorTransaction {
    std::vector<EditorCommand> commands;

    // The shared transaction without commands, for input handled without producing any.
    static const EditorTransaction& empty();

    bool operator==(const EditorTransaction&) const = default;
};

} // namespace EditorDomain
