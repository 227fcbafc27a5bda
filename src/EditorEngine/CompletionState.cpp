/*
 * Routes named keys to an open completion list and reports what became of each. The optional
 * session is the whole state: `open` fills it, and an empty answer, an acceptance or a closing key
 * clears it. Without a session, queries answer empty, moves do nothing and keys are reported as
 * ignored.
 */
#include "EditorEngine/CompletionState.h"

namespace EditorEngine {

std::optional<CompletionKey> completionKeyNamed(const QString& name)
{
    const QString key = name.toLower();
    if (key == u"up" || key == u"arrowup")
        return CompletionKey::up;
    if (key == u"down" || key == u"arrowdown")
        return CompletionKey::down;
    if (key == u"return" || key == u"enter")
        return CompletionKey::enter;
    if (key == u"tab")
        return CompletionKey::tab;
    if (key == u"escape" || key == u"esc")
        return CompletionKey::escape;
    return std::nullopt;
}

std::optional<CompletionKey> completionKeyNamed(const QString& name, const QSet<QString>& modifiers)
{
    // Any modifier at all makes the key unknown here, so Shift with Tab, for instance, doesn't
    // accept a proposal.
    if (!modifiers.isEmpty())
        return std::nullopt;
    return completionKeyNamed(name);
}

QList<CompletionItem> CompletionState::items() const
{
    return session ? session->items : QList<CompletionItem> {};
}

QList<CompletionItem> CompletionState::filteredItems() const
{
    return session ? session->filteredItems : QList<CompletionItem> {};
}

std::optional<qsizetype> CompletionState::selectedIndex() const
{
    return session ? session->selectedIndex : std::nullopt;
}

std::optional<CompletionItem> CompletionState::selectedItem() const
{
    return session ? session->selectedItem() : std::nullopt;
}

void CompletionState::open(const QList<CompletionItem>& items, EditorDomain::EditorPosition anchor, const QString& query,
    std::optional<EditorDomain::EditorRange> replacementRange)
{
    // An empty answer also closes a list that was open before.
    if (items.isEmpty()) {
        session.reset();
        return;
    }
    // The session opens even when the query filters out every item; a later query may match some
    // again.
    session = CompletionSession(anchor, replacementRange, query, items, 0);
}

void CompletionState::updateQuery(const QString& query, std::optional<EditorDomain::EditorRange> replacementRange)
{
    if (session)
        session->updateQuery(query, replacementRange);
}

void CompletionState::moveSelectionUp()
{
    if (session)
        session->moveSelectionUp();
}

void CompletionState::moveSelectionDown()
{
    if (session)
        session->moveSelectionDown();
}

std::optional<CompletionAcceptance> CompletionState::acceptSelection()
{
    if (!session)
        return std::nullopt;
    auto acceptance = session->acceptance();
    // The session is closed only once the acceptance has been copied out of it. With nothing
    // selected it stays open, and the caller decides what happens.
    if (acceptance)
        session.reset();
    return acceptance;
}

CompletionKeyHandlingResult CompletionState::handle(CompletionKey key)
{
    if (!session)
        return CompletionKeyHandlingResult::ignored();
    switch (key) {
    case CompletionKey::up:
        // The result is `moved` even when no item is left to move to, so an open list still claims
        // the arrow keys.
        moveSelectionUp();
        return CompletionKeyHandlingResult::moved();
    case CompletionKey::down:
        moveSelectionDown();
        return CompletionKeyHandlingResult::moved();
    case CompletionKey::enter:
    case CompletionKey::tab:
        // On success `acceptSelection` has already closed the session.
        if (auto acceptance = acceptSelection())
            return CompletionKeyHandlingResult::accepted(std::move(*acceptance));
        // Reached when the query has filtered everything out: the key then closes the list and
        // inserts nothing.
        session.reset();
        return CompletionKeyHandlingResult::closed();
    case CompletionKey::escape:
        session.reset();
        return CompletionKeyHandlingResult::closed();
    }
    return CompletionKeyHandlingResult::ignored();
}

CompletionKeyHandlingResult CompletionState::handleKey(const QString& name)
{
    const auto key = completionKeyNamed(name);
    // An unknown name is ignored and leaves an open session as it is.
    return key ? handle(*key) : CompletionKeyHandlingResult::ignored();
}

CompletionKeyHandlingResult CompletionState::handleKey(const QString& name, const QSet<QString>& modifiers)
{
    const auto key = completionKeyNamed(name, modifiers);
    return key ? handle(*key) : CompletionKeyHandlingResult::ignored();
}

} // namespace EditorEngine
