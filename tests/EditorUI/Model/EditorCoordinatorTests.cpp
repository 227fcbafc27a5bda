#include "CoordinatorTestSupport.h"

#include "EditorEngine/EditorMemoryPressure.h"

using namespace EditorUI;
using namespace EditorEngine;
using namespace EditorDomain;
using CoordinatorTesting::ControlledProvider;
using CoordinatorTesting::Fixture;
using CoordinatorTesting::item;


TEST(EditorCoordinatorTests, newCoordinatorStartsClean)
{
    Fixture f(QStringLiteral("abc"));
    EXPECT_EQ(f.coordinator.contentRevision(), 0);
    EXPECT_EQ(f.coordinator.renderRevision(), 0);
    EXPECT_EQ(f.coordinator.decorationRecomputeCount(), 1);
    EXPECT_TRUE(f.coordinator.localFocusTargetID().rawValue.startsWith(QStringLiteral("editor.local.")));
    EXPECT_EQ(f.coordinator.themeSelectionRaw(), QStringLiteral("dark"));
    EXPECT_EQ(f.coordinator.completionSourceStatus().label(), QStringLiteral("Completion off"));
    EXPECT_FALSE(f.coordinator.requestedSelection() || f.coordinator.requestedViewState() || f.coordinator.requestedFocus());
}

// How a run of view edits groups into undo steps, and what undo then restores.
TEST(EditorCoordinatorTests, viewEditsGroupIntoUndoStepsByPauseAndLineBreak)
{
    struct Case {
        const char* name;
        QList<std::pair<QString, double>> typed; // text, seconds after the previous edit
        qsizetype undoSteps;
    };
    const QList<Case> cases {
        { "quick letters", { { "a", 0.1 }, { "b", 0.1 }, { "c", 0.1 } }, 1 },
        { "a long pause", { { "a", 0.1 }, { "b", 0.8 } }, 2 },
        { "a line break", { { "a", 0.1 }, { "\n", 0.1 }, { "b", 0.1 } }, 3 },
    };
    for (const Case& c : cases) {
        Fixture f { QString() };
        qint64 at = 0;
        for (const auto& [text, delay] : c.typed) {
            f.type(at, text, delay);
            at += text.size();
        }
        EXPECT_EQ(f.coordinator.documentSession().undoManager().undoStack.size(), c.undoSteps) << c.name;
        EXPECT_EQ(f.coordinator.contentRevision(), c.typed.size()) << c.name;
        for (qsizetype i = 0; i < c.undoSteps; ++i)
            f.coordinator.undo();
        EXPECT_EQ(f.coordinator.text(), QString()) << c.name;
    }
}

TEST(EditorCoordinatorTests, undoRestoresTextAndAsksTheViewForTheSelection)
{
    Fixture f(QStringLiteral("let x"));
    int documentChanges = 0;
    f.coordinator.documentChangeHandler = [&](const EditorDocumentSessionChange&, const TextBuffer&) { ++documentChanges; };
    f.coordinator.updateScrollOffset(0, 40);
    f.coordinator.updateSelection(5, 0);
    f.type(5, QStringLiteral(" = 1"));
    const qint64 renderBefore = f.coordinator.renderRevision();
    f.coordinator.undo();
    EXPECT_EQ(f.coordinator.text(), QStringLiteral("let x"));
    EXPECT_EQ(f.coordinator.contentRevision(), 2);
    EXPECT_EQ(f.coordinator.renderRevision(), renderBefore);
    ASSERT_TRUE(f.coordinator.requestedViewState());
    EXPECT_EQ(f.coordinator.requestedViewState()->selection, EditorSelection(5, 0));
    EXPECT_EQ(f.coordinator.requestedViewState()->scrollVertical, 40);
    EXPECT_EQ(documentChanges, 2);
    f.coordinator.redo();
    EXPECT_EQ(f.coordinator.text(), QStringLiteral("let x = 1"));
}

// The view counts "a\n" as one line; its edit after the final break must land after it.
TEST(EditorCoordinatorTests, textTypedAfterAFinalLineBreakLandsAfterIt)
{
    Fixture f(QStringLiteral("a\n"));
    f.type(2, QStringLiteral("b"));
    EXPECT_EQ(f.coordinator.text(), QStringLiteral("a\nb"));
    f.coordinator.applyEdit(Utf16Range { 1, 2 }, QString(), EditorSelection(1, 0));
    EXPECT_EQ(f.coordinator.text(), QStringLiteral("a"));
}

TEST(EditorCoordinatorTests, writingTextRecordsOneTypingStepOnlyWhenItDiffers)
{
    Fixture f(QStringLiteral("one"));
    int applied = 0;
    f.coordinator.onAppliedEdit = [&](const EditorDocumentSessionChange&) { ++applied; };
    f.coordinator.setText(QStringLiteral("one"));
    EXPECT_EQ(f.coordinator.contentRevision(), 0);
    f.coordinator.setText(QStringLiteral("one two"));
    EXPECT_EQ(f.coordinator.contentRevision(), 1);
    EXPECT_EQ(f.coordinator.renderRevision(), 1);
    EXPECT_EQ(applied, 0);
}

// The view edits the shared store itself; the coordinator records the store's report, so undo
// in the all-changes buffer puts the text back instead of doing nothing.
TEST(EditorCoordinatorTests, multiFileViewEditsAreRecordedNotReappliedAndUndoWorks)
{
    Fixture f { QString() };
    auto store = std::make_shared<MultibufferTextStore>(QList<std::pair<QString, QString>> { { "a", "alpha\n" }, { "b", "beta" } });
    f.coordinator.setMultibufferTextStore(store);
    const QString before = store->text();
    std::optional<EditorDocumentSessionChange> reported;
    f.coordinator.onAppliedEdit = [&](const EditorDocumentSessionChange& change) { reported = change; };

    const TextChange typed = store->replaceCharacters(5, 0, QStringLiteral("X"));
    f.coordinator.recordStoreEdit(typed, Utf16Range { 5, 0 }, EditorSelection(6, 0));
    const TextChange deleted = store->replaceCharacters(0, 1, QString());
    f.coordinator.recordStoreEdit(deleted, Utf16Range { 0, 1 }, EditorSelection(0, 0));
    EXPECT_EQ(f.coordinator.text(), QStringLiteral("lphaX\n\nbeta"));
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->afterVersion, f.coordinator.contentRevision());

    const qint64 token = f.coordinator.multibufferReloadToken();
    f.coordinator.undo();
    f.coordinator.undo();
    EXPECT_EQ(store->text(), before);
    EXPECT_EQ(f.coordinator.text(), before);
    EXPECT_EQ(f.coordinator.multibufferReloadToken(), token + 2);
    f.coordinator.redo();
    EXPECT_EQ(store->text(), QStringLiteral("alphaX\n\nbeta"));
}

TEST(EditorCoordinatorTests, replaceDocumentDropsHistoryFoldsAndRunningCompletion)
{
    Fixture f(QStringLiteral("{\n  a\n}\n"));
    auto provider = std::make_shared<ControlledProvider>();
    f.coordinator.setCompletionProvider(provider);
    f.coordinator.toggleFold(1);
    f.type(0, QStringLiteral("x"));
    f.coordinator.requestCompletion(1, CompletionTriggerKind::invoked, std::nullopt);
    std::optional<EditorViewState> notified;
    f.coordinator.viewStateChangeHandler = [&](const EditorViewState& state) { notified = state; };

    f.coordinator.replaceDocument(TextBuffer(QStringLiteral("new")), EditorDocumentDescriptor::file(QStringLiteral("/tmp/b.ts")));
    provider->answer(0, { item(QStringLiteral("late")) });
    Testing::drainPostedEvents();

    EXPECT_EQ(f.coordinator.text(), QStringLiteral("new"));
    EXPECT_FALSE(f.coordinator.canUndo());
    EXPECT_TRUE(f.coordinator.state().foldedLineStarts.isEmpty());
    EXPECT_FALSE(f.coordinator.completionState().isActive());
    ASSERT_TRUE(notified);
    EXPECT_EQ(*notified, (EditorViewState { EditorSelection(0, 0), 0, 0 }));
}

TEST(EditorCoordinatorTests, completionClosedByAKeyStaysClosedWhenALateAnswerArrives)
{
    Fixture f(QStringLiteral("ab"));
    auto provider = std::make_shared<ControlledProvider>();
    f.coordinator.setCompletionProvider(provider);
    f.coordinator.requestCompletion(2, CompletionTriggerKind::invoked, std::nullopt);
    provider->answer(0, { item(QStringLiteral("abc")) });
    ASSERT_TRUE(Testing::processEventsUntil([&] { return f.coordinator.completionState().isActive(); }));

    // A typed trigger keeps the list up while its request runs; an explicit one closes it at once.
    f.coordinator.requestCompletion(2, CompletionTriggerKind::triggerCharacter, QStringLiteral("b"));
    EXPECT_EQ(f.coordinator.handleCompletionKey(QStringLiteral("escape")).result, EditorCoordinator::CompletionKeyResult::consumed);
    provider->answer(1, { item(QStringLiteral("abd")) });
    Testing::drainPostedEvents();
    EXPECT_FALSE(f.coordinator.completionState().isActive());

    // Acceptance applies the item and likewise outdates what is still running.
    f.coordinator.requestCompletion(2, CompletionTriggerKind::invoked, std::nullopt);
    provider->answer(2, { item(QStringLiteral("abc")) });
    ASSERT_TRUE(Testing::processEventsUntil([&] { return f.coordinator.completionState().isActive(); }));
    f.coordinator.requestCompletion(2, CompletionTriggerKind::triggerCharacter, QStringLiteral("b"));
    const auto outcome = f.coordinator.handleCompletionKey(QStringLiteral("enter"));
    ASSERT_TRUE(outcome.edit);
    EXPECT_EQ(f.coordinator.text(), QStringLiteral("abc"));
    provider->answer(3, { item(QStringLiteral("zzz")) });
    Testing::drainPostedEvents();
    EXPECT_FALSE(f.coordinator.completionState().isActive());
}

TEST(EditorCoordinatorTests, findNextNeverSelectsARangeOfAnOlderText)
{
    Fixture f(QStringLiteral("foo bar foo"));
    f.coordinator.openFind(QStringLiteral("foo"));
    ASSERT_EQ(f.coordinator.findState()->matches.size(), 2);
    // Text typed before the first match moves both matches.
    f.type(0, QStringLiteral("xx "));
    f.coordinator.findNext();
    ASSERT_TRUE(f.coordinator.requestedSelection());
    const EditorSelection selected = *f.coordinator.requestedSelection();
    EXPECT_EQ(f.coordinator.text().mid(selected.location, selected.length), QStringLiteral("foo"));
    EXPECT_EQ(selected.location, 11);
}

// In a large text a key in the find field only takes the query; the search runs elsewhere and
// each newer query gives up the one before, whose matches never land. A step asked for while
// it runs is taken on the new matches.
TEST(EditorCoordinatorTests, findInALargeTextSearchesAfterTheKeyAndOnlyTheNewestQueryLands)
{
    QString text;
    for (int line = 0; text.size() <= EditorCoordinator::synchronousFindLength; ++line)
        text += QStringLiteral("The quick brown fox jumps over the lazy dog %1\n").arg(line % 10);
    const qsizetype lines = text.count(u'\n');
    Fixture f(text);
    QList<qsizetype> published;
    QObject::connect(&f.coordinator, &EditorCoordinator::changed, [&] {
        if (f.coordinator.findState())
            published.append(f.coordinator.findState()->matches.size());
    });
    f.coordinator.openFind(std::nullopt);

    f.coordinator.updateFindQuery(QStringLiteral("lazy dog"));
    ASSERT_TRUE(f.coordinator.findState());
    EXPECT_EQ(f.coordinator.findState()->query, QStringLiteral("lazy dog"));
    EXPECT_TRUE(f.coordinator.findState()->matches.isEmpty()) << "the key's own turn searched the text";
    EXPECT_TRUE(f.coordinator.isFindSearching());
    f.coordinator.updateFindQuery(QStringLiteral("lazy dog 7"));
    f.coordinator.findNext();

    ASSERT_TRUE(Testing::processEventsUntil([&] { return !f.coordinator.isFindSearching(); }));
    const auto& state = *f.coordinator.findState();
    EXPECT_EQ(state.matches.size(), lines / 10 + (lines % 10 > 7 ? 1 : 0));
    EXPECT_EQ(state.activeMatchIndex, std::optional<qsizetype>(1));
    ASSERT_TRUE(f.coordinator.requestedSelection());
    EXPECT_EQ(f.coordinator.requestedSelection()->location, text.indexOf(QStringLiteral("lazy dog 7"), text.indexOf(QStringLiteral("lazy dog 7")) + 1));
    EXPECT_FALSE(published.contains(lines)) << "the matches of the query given up landed";

    // An edit finds the matches again in the new text, and the caret stays where it was typed.
    const qsizetype found = state.matches.size();
    f.coordinator.updateSelection(0, 0);
    f.type(0, QStringLiteral("lazy dog 7 "));
    ASSERT_TRUE(Testing::processEventsUntil([&] {
        return !f.coordinator.isFindSearching() && f.coordinator.findState()->matches.size() == found + 1;
    }, 20000));
    EXPECT_EQ(f.coordinator.documentSession().selection(), EditorSelection(11, 0));

    // Closing the bar gives up a running search: nothing lands after it.
    f.coordinator.updateFindQuery(QStringLiteral("fox"));
    f.coordinator.closeFind();
    Testing::drainPostedEvents();
    EXPECT_FALSE(f.coordinator.findState());
    EXPECT_FALSE(f.coordinator.isFindSearching());
}

TEST(EditorCoordinatorTests, goToLineEntries)
{
    const QString text = QStringLiteral("l1\nline2\nl3\nl4\nl5\n");
    struct Case {
        QString entry;
        bool accepted;
        qint64 offset;
    };
    const QList<Case> cases {
        { "3", true, 9 },
        { "2:4", true, 6 },
        { ":2", true, 3 },
        { "+3", true, 9 },
        { "0", true, 0 },
        { "99", true, 18 },
        { "2:zz", true, 3 },
        { "2:99", true, 8 },
        { " :2", false, 0 },
        { "abc", false, 0 },
        { "", false, 0 },
        { "9999999999999999999999", false, 0 },
    };
    for (const Case& c : cases) {
        Fixture f(text);
        f.coordinator.openGoToLine();
        EXPECT_EQ(f.coordinator.goToLine(c.entry), c.accepted) << c.entry.toStdString();
        EXPECT_EQ(f.coordinator.isGoToLineOpen(), !c.accepted) << c.entry.toStdString();
        if (c.accepted) {
            ASSERT_TRUE(f.coordinator.requestedSelection());
            EXPECT_EQ(f.coordinator.requestedSelection()->location, c.offset) << c.entry.toStdString();
            EXPECT_EQ(f.coordinator.requestedFocus()->reason, FocusManagement::FocusReason::navigation());
        }
    }
}

TEST(EditorCoordinatorTests, viewStateNotificationIsThrottled)
{
    Fixture f(QStringLiteral("0123456789abcdef"));
    QList<EditorViewState> notified;
    f.coordinator.viewStateChangeHandler = [&](const EditorViewState& state) { notified.append(state); };
    for (int i = 1; i <= 10; ++i)
        f.coordinator.updateSelection(i, 0);
    EXPECT_TRUE(notified.isEmpty());
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !notified.isEmpty(); }));
    EXPECT_EQ(notified.size(), 1);
    EXPECT_EQ(notified.last().selection, EditorSelection(10, 0));
    // Restoring a state notifies at once and clamps the scroll.
    f.coordinator.restoreViewState(EditorViewState { EditorSelection(2, 100), -5, 30 });
    EXPECT_EQ(notified.size(), 2);
    EXPECT_EQ(notified.last(), (EditorViewState { EditorSelection(2, 14), 0, 30 }));
}

TEST(EditorCoordinatorTests, memoryPressureTrimsUndoHistories)
{
    Fixture f { QString() };
    f.type(0, QString(6'000'000, u'x'));
    f.type(6'000'000, QStringLiteral("\n"));
    ASSERT_GT(f.coordinator.undoHistoryByteCount(), 5'242'880);
    EditorMemoryPressure::instance().post(1);
    EXPECT_GT(f.coordinator.undoHistoryByteCount(), 5'242'880);
    EditorMemoryPressure::instance().post(2);
    EXPECT_LE(f.coordinator.undoHistoryByteCount(), 5'242'880);
    EXPECT_EQ(f.coordinator.undoHistoryByteCount(), 1);
}

TEST(EditorCoordinatorTests, foldingRangesFollowTheTextFromAWorker)
{
    Fixture f(QStringLiteral("{\n  a\n}\n"));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !f.coordinator.foldingRanges().isEmpty(); }));
    EXPECT_EQ(f.coordinator.foldingRanges().first().startLine, 1);
    // A pass asked for while one runs is not lost, and a new document's ranges replace the old.
    f.coordinator.recomputeDecorations();
    f.coordinator.replaceDocument(TextBuffer(QStringLiteral("x\n{\n  b\n  c\n}\n")), EditorDocumentDescriptor::file(QStringLiteral("/tmp/b.ts")));
    EXPECT_TRUE(f.coordinator.foldingRanges().isEmpty());
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !f.coordinator.foldingRanges().isEmpty(); }));
    EXPECT_EQ(f.coordinator.foldingRanges().first().startLine, 2);
}

// The selected proposal is resolved once; accepting it uses the details when they came in time.
TEST(EditorCoordinatorTests, acceptingAProposalUsesItsResolvedDetailsOnceTheyArrive)
{
    Fixture f(QStringLiteral("ab"));
    auto provider = std::make_shared<ControlledProvider>();
    f.coordinator.setCompletionProvider(provider);
    const auto open = [&](std::size_t answer) {
        f.coordinator.requestCompletion(2, CompletionTriggerKind::invoked, std::nullopt);
        provider->answer(answer, { item(QStringLiteral("abc")), item(QStringLiteral("abd")) });
        return Testing::processEventsUntil([&] { return f.coordinator.completionState().isActive(); });
    };
    ASSERT_TRUE(open(0));
    ASSERT_EQ(provider->resolving, std::vector<QString> { QStringLiteral("abc") });
    // Moving to the next item resolves it; moving back asks nothing again once it is resolved.
    CompletionItem detailed = item(QStringLiteral("abc"));
    detailed.additionalTextEdits = { TextEdit { EditorRange(EditorPosition(1, 1), EditorPosition(1, 1)), QStringLiteral("// ") } };
    provider->resolved.answer(0, detailed);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return f.coordinator.resolvedCompletions().contains(QStringLiteral("abc")); }));
    f.coordinator.handleCompletionKey(QStringLiteral("down"));
    f.coordinator.handleCompletionKey(QStringLiteral("up"));
    EXPECT_EQ(provider->resolving, (std::vector<QString> { QStringLiteral("abc"), QStringLiteral("abd") }));

    const auto accepted = f.coordinator.handleCompletionKey(QStringLiteral("enter"));
    ASSERT_TRUE(accepted.edit);
    EXPECT_EQ(f.coordinator.text(), QStringLiteral("// abc"));
    EXPECT_FALSE(f.coordinator.completionState().isActive());

    // Accepted before its details arrive: the item as the list had it; a click past the end is nothing.
    Fixture g(QStringLiteral("ab"));
    auto second = std::make_shared<ControlledProvider>();
    g.coordinator.setCompletionProvider(second);
    g.coordinator.requestCompletion(2, CompletionTriggerKind::invoked, std::nullopt);
    second->answer(0, { item(QStringLiteral("abc")) });
    ASSERT_TRUE(Testing::processEventsUntil([&] { return g.coordinator.completionState().isActive(); }));
    EXPECT_FALSE(g.coordinator.acceptCompletion(1));
    const auto clicked = g.coordinator.acceptCompletion(0);
    ASSERT_TRUE(clicked);
    EXPECT_EQ(g.coordinator.text(), QStringLiteral("abc"));
    EXPECT_EQ(clicked->selection, EditorSelection(3, 0));
    // Its late details change nothing.
    second->resolved.answer(0, detailed);
    Testing::drainPostedEvents();
    EXPECT_EQ(g.coordinator.text(), QStringLiteral("abc"));
}

// A request made while a language server connects waits for it, and runs once, as it was made.
TEST(EditorCoordinatorTests, completionAskedWhileALanguageServerConnectsRunsOnceWhenItArrives)
{
    Fixture f(QStringLiteral("a."));
    f.coordinator.setCompletionSourceStatus(EditorCompletionSourceStatus::languageServer(QStringLiteral("tsserver"), false));
    f.coordinator.requestCompletion(1, CompletionTriggerKind::invoked, std::nullopt);
    f.coordinator.requestCompletion(2, CompletionTriggerKind::triggerCharacter, QStringLiteral("."));
    EXPECT_FALSE(f.coordinator.completionState().isActive());
    auto provider = std::make_shared<ControlledProvider>();
    f.coordinator.setCompletionProvider(provider, EditorCompletionSourceStatus::languageServer(QStringLiteral("tsserver"), true));
    EXPECT_EQ(f.coordinator.completionSourceStatus().label(), QStringLiteral("LSP: tsserver"));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return provider->requests.size() == 1; }));
    Testing::drainPostedEvents();
    ASSERT_EQ(provider->requests.size(), 1u);
    EXPECT_EQ(provider->requests[0].triggerKind, CompletionTriggerKind::triggerCharacter);
    EXPECT_EQ(provider->requests[0].position, EditorPosition(1, 3));

    // Without a server on its way the request is dropped, and a provider arriving later asks nothing.
    Fixture g(QStringLiteral("a"));
    g.coordinator.requestCompletion(1, CompletionTriggerKind::invoked, std::nullopt);
    auto late = std::make_shared<ControlledProvider>();
    g.coordinator.setCompletionProvider(late);
    EXPECT_EQ(g.coordinator.completionSourceStatus().label(), QStringLiteral("Completions"));
    Testing::drainPostedEvents();
    EXPECT_TRUE(late->requests.empty());
}

// The list completes the word it was opened for: typed past the word (a ")" and a ";" closing a
// call), it closes and Return is an ordinary key again; an answer that arrives after the caret
// left the word it was asked for shows nothing. (Plain text: nothing asks by itself meanwhile.)
TEST(EditorCoordinatorTests, aCompletionListClosesOnceItsWordIsBehindTheCaret)
{
    const QString before = QStringLiteral("int main(void) {\n    print_point(&");
    const QString after = QStringLiteral("\n}\n");
    // "p" typed and a list asked for it, its answer still to come.
    struct AskedAtP {
        Fixture f { QStringLiteral("int main(void) {\n    print_point(&\n}\n"), QStringLiteral("/tmp/a.txt") };
        std::shared_ptr<ControlledProvider> provider = std::make_shared<ControlledProvider>();
        qint64 at = 0;
        explicit AskedAtP(qint64 at) : at(at)
        {
            f.coordinator.setCompletionProvider(provider);
            f.type(at, QStringLiteral("p"));
            f.coordinator.requestCompletion(at + 1, CompletionTriggerKind::triggerCharacter, QStringLiteral("p"));
        }
        void answer() { provider->answer(0, { item(QStringLiteral("p")), item(QStringLiteral("print_point")), item(QStringLiteral("return 1;")) }); }
    };
    {
        AskedAtP asked(before.size());
        EditorCoordinator& coordinator = asked.f.coordinator;
        asked.answer();
        ASSERT_TRUE(Testing::processEventsUntil([&] { return coordinator.completionState().isActive(); }));
        EXPECT_EQ(coordinator.completionState().session->query, QStringLiteral("p"));
        asked.f.type(before.size() + 1, QStringLiteral(")"));
        EXPECT_FALSE(coordinator.completionState().isActive());
        asked.f.type(before.size() + 2, QStringLiteral(";"));
        EXPECT_FALSE(coordinator.completionState().isActive());
        EXPECT_EQ(coordinator.handleCompletionKey(QStringLiteral("return")).result, EditorCoordinator::CompletionKeyResult::ignored);
        EXPECT_EQ(coordinator.text(), before + QStringLiteral("p);") + after);
    }
    {
        // The answer comes once ");" is typed.
        AskedAtP asked(before.size());
        asked.f.type(before.size() + 1, QStringLiteral(");"));
        asked.answer();
        Testing::drainPostedEvents();
        EXPECT_FALSE(asked.f.coordinator.completionState().isActive());
        EXPECT_EQ(asked.f.coordinator.handleCompletionKey(QStringLiteral("return")).result, EditorCoordinator::CompletionKeyResult::ignored);
    }
    {
        // Typed on within the word meanwhile: the answer is filtered by what the word holds now.
        AskedAtP asked(before.size());
        EditorCoordinator& coordinator = asked.f.coordinator;
        asked.f.type(before.size() + 1, QStringLiteral("ri"));
        asked.answer();
        ASSERT_TRUE(Testing::processEventsUntil([&] { return coordinator.completionState().isActive(); }));
        EXPECT_EQ(coordinator.completionState().session->query, QStringLiteral("pri"));
        ASSERT_EQ(coordinator.completionState().filteredItems().size(), 1);
        EXPECT_EQ(coordinator.completionState().filteredItems().front().label, QStringLiteral("print_point"));
    }
}

// A character typed in a comment, or a word typed in a string, does not ask the provider once its
// delay is over; the same character typed in code does, a "/" in a string does, and the
// completion key asks anywhere.
TEST(EditorCoordinatorTests, typingInACommentOrAStringWordAsksForNoCompletions)
{
    struct Case {
        QString text; // "|" is where the character is typed
        QString typed;
        QString path;
        bool asks;
    };
    const Case cases[] = {
        { "int x;\n// the he|\n", "l", "/tmp/a.c", false },
        { "int x;\n/* the he|", "l", "/tmp/a.c", false },
        { "const char *s = \"the he|\";\n", "l", "/tmp/a.c", false },
        { "#include \"dir|\"\n", "/", "/tmp/a.c", true },
        { "int y = he|\n", "l", "/tmp/a.c", true },
        { "{ \"na|\": 1 }\n", "m", "/tmp/a.json", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const qsizetype at = c.text.indexOf(u'|');
        Fixture f(QString(c.text).remove(at, 1), c.path);
        auto provider = std::make_shared<ControlledProvider>();
        f.coordinator.setCompletionProvider(provider);
        f.coordinator.setAutomaticCompletionDelay(0);
        f.type(at, c.typed);
        ASSERT_TRUE(Testing::processEventsUntil([&] { return f.coordinator.automaticCompletionChecks() == 1; }));
        EXPECT_EQ(provider->requests.size(), c.asks ? 1u : 0u);

        f.coordinator.requestCompletion(at + 1, CompletionTriggerKind::invoked, std::nullopt);
        EXPECT_EQ(provider->requests.size(), c.asks ? 2u : 1u) << "the completion key asks wherever the caret is";
    }
}
