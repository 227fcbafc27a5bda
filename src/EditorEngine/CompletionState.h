#pragma once

#include "EditorEngine/CompletionSession.h"

#include <QSet>
#include <QString>

#include <optional>

namespace EditorEngine {

enum class CompletionKey { up, down, enter, tab, escape };

// The key of a name ("ArrowUp", "esc", any letter case); none for other names, and none for any
// name pressed with a modifier.
std::optional<CompletionKey> completionKeyNamed(const QString& name);
std::optional<CompletionKey> completionKeyNamed(const QString& name, const QSet<QString>& modifiers);

// What a key did to the list.
struct CompletionKeyHandlingResult {
    enum class Kind { accepted, ignored, moved, closed };
    Kind kind = Kind::ignored;
    std::optional<CompletionAcceptance> acceptance; // with `accepted`

    static CompletionKeyHandlingResult accepted(CompletionAcceptance acceptance) { return { Kind::accepted, std::move(acceptance) }; }
    static CompletionKeyHandlingResult ignored() { return { Kind::ignored, std::nullopt }; }
    static CompletionKeyHandlingResult moved() { return { Kind::moved, std::nullopt }; }
    static CompletionKeyHandlingResult closed() { return { Kind::closed, std::nullopt }; }

    bool operator==(const CompletionKeyHandlingResult&) const = default;
};

// One editor's completion list: closed (no session) or open.
struct CompletionState {
    std::optional<CompletionSession> session;

    bool isActive() const { return session.has_value(); }
    QList<CompletionItem> items() const;
    QList<CompletionItem> filteredItems() const;
    std::optional<qsizetype> selectedIndex() const;
    std::optional<CompletionItem> selectedItem() const;

    // Opens a list with the first filtered item selected; with no items the list closes.
    void open(const QList<CompletionItem>& items, EditorDomain::EditorPosition anchor, const QString& query,
        std::optional<EditorDomain::EditorRange> replacementRange);
    void close() { session.reset(); }
    void updateQuery(const QString& query, std::optional<EditorDomain::EditorRange> replacementRange = std::nullopt);
    void moveSelectionUp();
    void moveSelectionDown();
    // The selected proposal, closing the list; nothing (and no change) when none is selected.
    std::optional<CompletionAcceptance> acceptSelection();

    CompletionKeyHandlingResult handle(CompletionKey key);
    CompletionKeyHandlingResult handleKey(const QString& name);
    CompletionKeyHandlingResult handleKey(const QString& name, const QSet<QString>& modifiers);

    bool operator==(const CompletionState&) const = default;
};

} // namespace EditorEngine
