#pragma once

#include "EditorEngine/CompletionItem.h"

#include "EditorDomain/EditorRange.h"

#include <QList>
#include <QString>

#include <optional>

namespace EditorEngine {

class TextBuffer;
struct CompletionEditApplication;

// Everything needed to apply an accepted proposal.
struct CompletionAcceptance {
    CompletionItem item;
    QString query;
    EditorDomain::EditorPosition anchor;
    std::optional<EditorDomain::EditorRange> replacementRange;

    // The accepted proposal applied to a text at a position (the anchor when none is given);
    // none when its edits overlap.
    std::optional<CompletionEditApplication> editApplication(const TextBuffer& buffer, const std::optional<EditorDomain::EditorPosition>& position = std::nullopt) const;

    bool operator==(const CompletionAcceptance&) const = default;
};

// One open completion list: what the provider answered and the part of it the query keeps.
struct CompletionSession {
    EditorDomain::EditorPosition anchor;
    std::optional<EditorDomain::EditorRange> replacementRange;
    QString query;
    QList<CompletionItem> items;
    QList<CompletionItem> filteredItems;
    // Absent exactly when nothing is filtered in.
    std::optional<qsizetype> selectedIndex;

    CompletionSession() = default;
    // Filters the items; the index is limited to the filtered list (0 when none is given).
    CompletionSession(EditorDomain::EditorPosition anchor, std::optional<EditorDomain::EditorRange> replacementRange, QString query,
        QList<CompletionItem> items, std::optional<qsizetype> selectedIndex = std::nullopt);

    // The items whose label, else filter text, else insert text starts with the query, lower-cased
    // (full Unicode lower-casing), in the provider's order; an empty query keeps all.
    static QList<CompletionItem> filter(const QList<CompletionItem>& items, const QString& query);

    std::optional<CompletionItem> selectedItem() const;
    std::optional<CompletionAcceptance> acceptance() const;

    // Filters the items again; the selected item stays selected while it still matches.
    void updateQuery(const QString& query, std::optional<EditorDomain::EditorRange> replacementRange = std::nullopt);
    // Both wrap around; with nothing filtered the selection is absent.
    void moveSelectionUp();
    void moveSelectionDown();

    bool operator==(const CompletionSession&) const = default;
};

} // namespace EditorEngine
