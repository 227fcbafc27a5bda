/*
 * Pins the completion model up to the point where text would be edited: filtering items by a typed
 * prefix, moving through the list, and deciding when typing should ask for completions at all. The
 * state test is one long run on a single CompletionState, so each expectation rests on the calls
 * above it. The trigger tests look at two separate decisions of the policy: trigger() judges the
 * text change and the language, and allows() then weighs the resulting trigger against the syntax
 * around the caret.
 */
#include "EditorEngine/CompletionState.h"
#include "EditorEngine/CompletionTriggerPolicy.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

using namespace EditorEngine;
using EditorDomain::EditorLanguageIdentifier;
using KeyResultKind = CompletionKeyHandlingResult::Kind;

namespace {

// When insertText is left out it is null and the label is used for it, so item("a", "alpha") both
// shows and inserts alpha. Tests that need the two to differ must pass both.
CompletionItem item(const QString& id, const QString& label, const QString& insertText = QString(), std::optional<QString> filterText = std::nullopt)
{
    CompletionItem i;
    i.id = id;
    i.label = label;
    i.insertText = insertText.isNull() ? label : insertText;
    i.filterText = std::move(filterText);
    return i;
}

// Keeps the order of the list, so comparing the result checks which items passed and in what
// order.
QStringList ids(const QList<CompletionItem>& items)
{
    QStringList out;
    for (const auto& i : items)
        out.append(i.id);
    return out;
}

} // namespace

TEST(CompletionModel, FiltersByLowerCasedPrefixInProviderOrder)
{
    // Each item can match through a different field: "1" by its label, "2" only by its filter text
    // "Private", "4" only by its insert text "prefix". Item "3" has "other" in both its label and
    // insert text, so "PR" must drop it.
    const QList<CompletionItem> items { item("1", "print"), item("2", "zzz", "zzz", QStringLiteral("Private")), item("3", "other"),
        item("4", "x", "prefix"), item("5", "", "") };
    EXPECT_EQ(ids(CompletionSession::filter(items, QStringLiteral("PR"))), (QStringList { "1", "2", "4" }));
    // An empty query is a prefix of everything, so the whole list comes back, the item with an
    // empty label included.
    EXPECT_EQ(ids(CompletionSession::filter(items, QString())), (QStringList { "1", "2", "3", "4", "5" }));
    // Full lower-casing: the dotted capital I lower-cases to two units.
    EXPECT_EQ(ids(CompletionSession::filter({ item("6", "i\u0307nit") }, QStringLiteral("\u0130N"))), (QStringList { "6" }));
    // A leading U+FEFF is part of the text typed, not a byte order mark.
    EXPECT_EQ(ids(CompletionSession::filter({ item("7", QStringLiteral("\uFEFFpr")), item("8", "print") }, QStringLiteral("\uFEFFP"))), (QStringList { "7" }));
}

TEST(CompletionModel, OpensMovesAcceptsAndCloses)
{
    CompletionState state;
    const EditorPosition anchor(3, 4);
    // "al" keeps alpha and alps and leaves out beta, so the list starts with two entries and index
    // 0 selected.
    state.open({ item("a", "alpha"), item("b", "beta"), item("c", "alps") }, anchor, QStringLiteral("al"), EditorRange(3, 2, 3, 6));
    ASSERT_TRUE(state.isActive());
    EXPECT_EQ(ids(state.filteredItems()), (QStringList { "a", "c" }));
    EXPECT_EQ(state.selectedIndex(), 0);

    EXPECT_EQ(state.handle(CompletionKey::up).kind, KeyResultKind::moved); // wraps to the last
    EXPECT_EQ(state.selectedItem()->id, QStringLiteral("c"));
    EXPECT_EQ(state.handle(CompletionKey::down).kind, KeyResultKind::moved); // and back to the first
    EXPECT_EQ(state.selectedIndex(), 0);
    // Selects c at index 1, so that the narrowing below has to carry the selection to index 0 by
    // following the item and not its number.
    state.moveSelectionDown();

    // The selected item stays selected at its new index; the old range stays without a new one.
    state.updateQuery(QStringLiteral("alps"));
    EXPECT_EQ(ids(state.filteredItems()), (QStringList { "c" }));
    EXPECT_EQ(state.selectedIndex(), 0);
    EXPECT_EQ(state.session->replacementRange, EditorRange(3, 2, 3, 6));
    // Both alpha and alps begin with "a". The check reads the id of the selected item, since an
    // index alone would not show that c is still the one chosen.
    state.updateQuery(QStringLiteral("a"), EditorRange(3, 2, 3, 3));
    EXPECT_EQ(state.selectedItem()->id, QStringLiteral("c"));
    EXPECT_EQ(state.session->replacementRange, EditorRange(3, 2, 3, 3));

    // The acceptance must carry the latest query "a" and the latest range, not those given to
    // open(), while the anchor is still the one from open(). The key name is written with a
    // capital here and "enter" in lower case below: case does not matter.
    const auto result = state.handleKey(QStringLiteral("Tab"));
    ASSERT_EQ(result.kind, KeyResultKind::accepted);
    EXPECT_EQ(*result.acceptance, (CompletionAcceptance { item("c", "alps"), QStringLiteral("a"), anchor, EditorRange(3, 2, 3, 3) }));
    EXPECT_FALSE(state.isActive());
    // Accepting ended the session, so even escape is left for someone else to handle.
    EXPECT_EQ(state.handle(CompletionKey::escape).kind, KeyResultKind::ignored);

    // A list where nothing matches stays open without a selection; enter closes it.
    state.open({ item("a", "alpha") }, anchor, QStringLiteral("zz"), std::nullopt);
    EXPECT_TRUE(state.isActive());
    EXPECT_EQ(state.selectedIndex(), std::nullopt);
    // The key counts as moved although there is nothing to select, so it does not fall through to
    // the editor while the list is open.
    EXPECT_EQ(state.handle(CompletionKey::down).kind, KeyResultKind::moved);
    EXPECT_EQ(state.selectedIndex(), std::nullopt);
    // Asking for the selection directly gives nothing and leaves the list open; it is the enter
    // key that closes it.
    EXPECT_EQ(state.acceptSelection(), std::nullopt);
    EXPECT_TRUE(state.isActive());
    EXPECT_EQ(state.handleKey(QStringLiteral("enter")).kind, KeyResultKind::closed);
    EXPECT_FALSE(state.isActive());

    // No items at all never opens a list, in contrast to the case above, where items exist but the
    // query matches none.
    state.open({}, anchor, QString(), std::nullopt);
    EXPECT_FALSE(state.isActive());
}

TEST(CompletionModel, NamesKeysWithoutModifiers)
{
    // Several names lead to one key, and a name outside the list's own keys gives none.
    EXPECT_EQ(completionKeyNamed(QStringLiteral("ArrowDown")), CompletionKey::down);
    EXPECT_EQ(completionKeyNamed(QStringLiteral("ESC")), CompletionKey::escape);
    EXPECT_EQ(completionKeyNamed(QStringLiteral("Return")), CompletionKey::enter);
    EXPECT_EQ(completionKeyNamed(QStringLiteral("left")), std::nullopt);
    EXPECT_EQ(completionKeyNamed(QStringLiteral("space")), std::nullopt);
    // A known name with a modifier is no completion key, so shortcuts such as shift+up keep their
    // own meaning while a list is open.
    EXPECT_EQ(completionKeyNamed(QStringLiteral("up"), { QStringLiteral("shift") }), std::nullopt);
    CompletionState state;
    state.open({ item("a", "a") }, EditorPosition(1, 1), QString(), std::nullopt);
    EXPECT_EQ(state.handleKey(QStringLiteral("tab"), { QStringLiteral("command") }).kind, KeyResultKind::ignored);
    EXPECT_TRUE(state.isActive());
}

TEST(CompletionModel, TriggersOnSingleTypedCharacters)
{
    // A change triggers only as a pure insertion: in the case where "a" replaces "x" the letter
    // alone would do, but the replaced text rules it out.
    struct Case {
        QString replaced;
        QString inserted;
        EditorLanguageIdentifier language;
        bool triggers;
    };
    // The same character can count in one language and not in another: "." asks in typescript but
    // not in yaml, and in plaintext not even a letter does. Length is measured in graphemes, so
    // "ab" is too long while "e" with a combining accent passes.
    const Case cases[] = {
        { "", "a", EditorLanguageIdentifier::typescript, true },
        { "", "\u00e9", EditorLanguageIdentifier::yaml, true },
        { "", "7", EditorLanguageIdentifier::yaml, true },
        { "", "$", EditorLanguageIdentifier::yaml, true },
        { "", ".", EditorLanguageIdentifier::typescript, true },
        { "", ".", EditorLanguageIdentifier::yaml, false },
        { "", "-", EditorLanguageIdentifier::css, true },
        { "", " ", EditorLanguageIdentifier::html, false }, // white space never, even in the html set
        { "", "\n", EditorLanguageIdentifier::typescript, false },
        { "", "\r\n", EditorLanguageIdentifier::typescript, false },
        { "", "a", EditorLanguageIdentifier::plaintext, false },
        { "", "ab", EditorLanguageIdentifier::typescript, false },
        { "x", "a", EditorLanguageIdentifier::typescript, false },
        { "", "e\u0301", EditorLanguageIdentifier::typescript, true }, // one grapheme
    };
    const CompletionTriggerPolicy policy;
    for (const auto& c : cases) {
        // The range and the two numbers are the same in every case, so only the texts and the
        // language can make the outcomes differ.
        const auto trigger = policy.trigger(EditorDomain::TextChange { EditorRange(), c.replaced, c.inserted, 0, 0 }, c.language);
        EXPECT_EQ(trigger.has_value(), c.triggers) << c.inserted.toStdString();
        if (trigger) {
            EXPECT_EQ(*trigger, (CompletionTrigger { CompletionTriggerKind::triggerCharacter, c.inserted }));
        }
    }
}

// Typing in a comment asks for nothing; in a string only a character that is no part of a word
// does, except where strings are the document's keys and values. An explicit request always asks.
TEST(CompletionModel, TypedTriggersWeighWhereTheCaretStands)
{
    using Context = CompletionSyntaxContext;
    struct Case {
        CompletionTrigger trigger;
        Context context;
        EditorLanguageIdentifier language;
        bool asks;
    };
    const CompletionTrigger letter { CompletionTriggerKind::triggerCharacter, QStringLiteral("h") };
    const CompletionTrigger slash { CompletionTriggerKind::triggerCharacter, QStringLiteral("/") };
    // An explicit request has no character, which is why the failure message below needs a
    // fallback word.
    const CompletionTrigger invoked { CompletionTriggerKind::invoked, std::nullopt };
    const Case cases[] = {
        { letter, Context::code, EditorLanguageIdentifier::c, true },
        { letter, Context::comment, EditorLanguageIdentifier::c, false },
        { slash, Context::comment, EditorLanguageIdentifier::typescript, false },
        { letter, Context::string, EditorLanguageIdentifier::c, false },
        { CompletionTrigger { CompletionTriggerKind::triggerCharacter, QStringLiteral("_") }, Context::string, EditorLanguageIdentifier::python, false },
        { slash, Context::string, EditorLanguageIdentifier::typescript, true },
        { CompletionTrigger { CompletionTriggerKind::triggerCharacter, QStringLiteral("\"") }, Context::string, EditorLanguageIdentifier::c, true },
        { letter, Context::string, EditorLanguageIdentifier::json, true },
        { letter, Context::string, EditorLanguageIdentifier::yaml, true },
        { invoked, Context::comment, EditorLanguageIdentifier::c, true },
        { invoked, Context::string, EditorLanguageIdentifier::c, true },
    };
    const CompletionTriggerPolicy policy;
    for (const Case& c : cases) {
        EXPECT_EQ(policy.allows(c.trigger, c.context, c.language), c.asks)
            << c.trigger.character.value_or(QStringLiteral("invoked")).toStdString() << " in " << int(c.context) << " of "
            << lspLanguageID(c.language).toStdString();
    }
}
