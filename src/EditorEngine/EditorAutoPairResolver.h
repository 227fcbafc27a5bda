#pragma once

#include "EditorEngine/EditableTextModel.h"

#include "EditorDomain/EditorSelection.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace EditorEngine {

// What typing one character does to brackets and quotes: insert the closing partner with the
// opening one, wrap a selection in a pair, step over a closing character already there, or
// nothing special; and whether Backspace deletes an empty pair whole. Stateless; the caller
// applies what it answers. A unit that is half of a surrogate pair reads as a space.
struct EditorAutoPairResolver {
    struct Edit {
        QString replacement; // replaces the selection
        qint64 anchor = 0;   // the new selection's ends, in the text after the replacement
        qint64 head = 0;
        bool operator==(const Edit&) const = default;
    };
    struct Resolution {
        enum class Kind { edit, skipOver, none };
        Kind kind = Kind::none;
        std::optional<Edit> edit;

        static Resolution editing(Edit e) { return { Kind::edit, std::move(e) }; }
        static Resolution skipOver() { return { Kind::skipOver, std::nullopt }; }
        static Resolution none() { return { Kind::none, std::nullopt }; }
        bool operator==(const Resolution&) const = default;
    };

    // Opening character -> closing character; created once.
    static const QHash<char16_t, char16_t>& pairs();
    static const QSet<char16_t>& closingCharacters();

    Resolution resolve(const QString& typed, QStringView text, const EditorDomain::EditorSelection& selection) const;
    Resolution resolve(const QString& typed, const EditableTextModel& text, const EditorDomain::EditorSelection& selection) const;
    // The empty pair around the caret, (caret - 1, 2); none otherwise.
    std::optional<Utf16Range> backspaceRange(QStringView text, qint64 caret) const;
    std::optional<Utf16Range> backspaceRange(const EditableTextModel& text, qint64 caret) const;
};

} // namespace EditorEngine
