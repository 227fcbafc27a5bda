/*
 * Drives a CommandPaletteStore with sources whose answers the tests release by hand and a clock
 * they advance by hand, so any interleaving of typing, answers and dismissal can be replayed
 * exactly. StoreFixture turns each published state into one text line, and a test compares either
 * the current line or the whole recorded sequence. Answers reach the state through the event loop,
 * so a test waits with shows() or drains posted events before it looks. Each present, refresh or
 * settled keystroke opens one question per source, and answer() closes the oldest, so the calls to
 * answer() must follow the order of the questions.
 */
#include "CommandPalette/CommandPaletteStore.h"

#include "../EventLoopTestSupport.h"
#include "../FakeTimerSource.h"

#include <QPromise>

#include <gtest/gtest.h>

namespace CommandPalette {
namespace {

using CommandPaletteDomain::CommandPaletteItemKind;
using CommandPaletteDomain::CommandPaletteQuery;
using Variant = CommandPaletteStore::ActivationVariant;

// The title is the last path segment, so "/src/main.c" is listed as "main.c". The id is separate
// from the path so that two entries can share an action yet be told apart, as second-a and first-a
// do for /a.
CommandPaletteItem fileItem(const QString& id, const QString& path)
{
    CommandPaletteItem item;
    item.id = { id };
    item.title = path.section(u'/', -1);
    item.systemImage = QStringLiteral("doc.text");
    item.kind = CommandPaletteItemKind::file;
    item.action = CommandPaletteAction::openFile(path);
    return item;
}

// The command id is always "run", so two of these entries have equal ids and payloads exactly when
// their payload arguments are equal; the title is free to differ.
CommandPaletteItem commandItem(const QString& id, const QString& title, std::optional<QString> payload)
{
    CommandPaletteItem item;
    item.id = { id };
    item.title = title;
    item.systemImage = QStringLiteral("terminal");
    item.kind = CommandPaletteItemKind::command;
    item.action = CommandPaletteAction::runCommand({ { QStringLiteral("run") }, title, std::move(payload) });
    return item;
}

// A source whose answers the test releases, one promise per question.
class FakeProvider final : public CommandPaletteItemProvider {
public:
    // Records the question and returns a future that stays unfinished until answer() completes it.
    // A question the store has given up on still sits in the queue and has to be answered before a
    // later one can be.
    QFuture<QList<CommandPaletteItem>> items(const CommandPaletteQuery& query) override
    {
        asked.append(query);
        auto promise = std::make_shared<QPromise<QList<CommandPaletteItem>>>();
        promise->start();
        pending.append(promise);
        return promise->future();
    }
    // Answers the oldest open question.
    void answer(const QList<CommandPaletteItem>& items)
    {
        // A failed ASSERT returns from this helper only; the calling test records the failure and
        // goes on.
        ASSERT_FALSE(pending.isEmpty());
        // The local pointer keeps the promise alive until finish() has run, since the queue no
        // longer holds it.
        const auto promise = pending.takeFirst();
        promise->addResult(items);
        promise->finish();
    }

    QList<CommandPaletteQuery> asked;
    // Open questions, oldest first. QPromise can only be moved while QList needs copyable
    // elements, hence the shared pointers, which also let items() keep one promise in both places.
    QList<std::shared_ptr<QPromise<QList<CommandPaletteItem>>>> pending;
};

// A store over fake sources and a fake clock that records every publication as a line.
struct StoreFixture {
    // The callbacks below capture this, so a fixture has to stay where it was constructed.
    explicit StoreFixture(int providerCount = 2)
    {
        QList<CommandPaletteStore::Provider> list;
        for (int i = 0; i < providerCount; ++i) {
            providers.append(std::make_shared<FakeProvider>());
            // The store and the fixture share the same source objects, which is how a test can
            // answer what the store asked.
            list.append(providers.last());
        }
        CommandPaletteStore::ActionSink sink { [this](CommandPaletteAction action) {
            sent.append(action);
            // Reads the state at the moment of sending, so "sent presented=0" proves that the
            // palette had closed before the action went out.
            events.append(QStringLiteral("sent presented=%1").arg(store->state().isPresented));
            return QtFuture::makeReadyFuture();
        } };
        store = std::make_unique<CommandPaletteStore>(CommandPaletteState(), list, sink, timers);
        // The line is built while the signal is being delivered, so it shows the state as
        // published and not a later one. The connection ends with the store, its sender.
        QObject::connect(store.get(), &CommandPaletteStore::stateChanged, [this] { events.append(line()); });
        store->setOnPureDismiss([this] { events.append(QStringLiteral("pure dismiss")); });
    }

    // Gives for example "open 'ma' [main,mask] searching". Mode and selection are left out, so
    // tests that care about those read the state itself. It dereferences the store and can't be
    // called once that has been reset.
    QString line() const
    {
        const CommandPaletteState& state = store->state();
        QStringList ids;
        for (const CommandPaletteItem& item : state.items)
            ids.append(item.id.rawValue);
        return QStringLiteral("%1 '%2' [%3]%4").arg(state.isPresented ? "open" : "closed", state.query.text, ids.join(u','),
            state.isSearching ? " searching" : "");
    }
    // Runs the loop until the shown state reads `expected`.
    bool shows(const QString& expected)
    {
        // Returns at the first match, so states passed on the way go unnoticed; a test that cares
        // about them compares events.
        return Testing::processEventsUntil([&] { return line() == expected; }, 5000);
    }
    // Sums over the sources, answered or not: one round of questions to two sources counts as 2.
    // The total never falls, so tests compare it before and after a step.
    int askedCount() const
    {
        int count = 0;
        for (const auto& provider : providers)
            count += int(provider->asked.size());
        return count;
    }

    std::shared_ptr<Testing::FakeTimerSource> timers = std::make_shared<Testing::FakeTimerSource>();
    QList<std::shared_ptr<FakeProvider>> providers;
    QList<CommandPaletteAction> sent;
    QStringList events;
    // Declared last and so destroyed first: its callbacks write to sent and events, which must
    // still exist while it goes away.
    std::unique_ptr<CommandPaletteStore> store;
};

// Both sources are asked as soon as the palette is presented, without advancing the clock.
TEST(CommandPaletteStore, PublishesEachAnswerInTheOrderAnswersComeAndTheFirstEntryOfAnActionWins)
{
    StoreFixture palette;
    palette.store->present(CommandPaletteMode::files);
    ASSERT_EQ(palette.askedCount(), 2);
    // The second source answers first: its entry for /a wins over the first source's.
    palette.providers[1]->answer({ fileItem("second-a", "/a"), fileItem("second-a-again", "/a") });
    // Waiting here fixes the order: the other source answers only once this answer has been
    // published. The second entry for /a in the same answer is dropped too.
    ASSERT_TRUE(palette.shows("open '' [second-a] searching"));
    palette.providers[0]->answer({ fileItem("first-a", "/a"), fileItem("first-b", "/b") });
    ASSERT_TRUE(palette.shows("open '' [second-a,first-b]"));
    // Opening publishes twice, first open and then searching. The last answer also publishes
    // twice: its rows appear while the search still counts as running, and a separate publication
    // ends it.
    EXPECT_EQ(palette.events,
        QStringList({ "open '' []", "open '' [] searching", "open '' [second-a] searching", "open '' [second-a,first-b] searching",
            "open '' [second-a,first-b]" }));

    // Commands are the same action when id and payload are, whatever their titles.
    palette.store->setMode(CommandPaletteMode::commands);
    // The mode change asked both sources again, and these answers go to those new questions. x2
    // repeats the payload "p" of x1 and is dropped, x3 differs by "q", and x4 without a payload
    // equals neither.
    palette.providers[0]->answer({ commandItem("x1", "Run", "p"), commandItem("x2", "Run again", "p"), commandItem("x3", "Run", "q") });
    palette.providers[1]->answer({ commandItem("x4", "Run", std::nullopt) });
    ASSERT_TRUE(palette.shows("open '' [x1,x3,x4]"));
}

// On the fake clock the keys fall at 0, 30 and 60 ms. Each one restarts the wait, so the question
// goes out at 140 ms, not at 80.
TEST(CommandPaletteStore, TypingReranksTheCacheAtOnceAndAsksTheSourcesOnce80msAfterTheLastKey)
{
    StoreFixture palette(1);
    palette.store->present(CommandPaletteMode::files);
    palette.providers[0]->answer({ fileItem("main", "/src/main.c"), fileItem("maze", "/src/maze.c"), fileItem("other", "/src/other.c") });
    ASSERT_TRUE(palette.shows("open '' [main,maze,other]"));

    palette.store->updateQueryText("m");
    // These rows come from the cached answer: other.c has no "m" and drops out. The state already
    // reads searching although no source has been asked about the new text.
    ASSERT_TRUE(palette.shows("open 'm' [main,maze] searching"));
    palette.timers->advance(30);
    palette.store->updateQueryText("ma");
    palette.timers->advance(30);
    palette.store->updateQueryText("mai");
    ASSERT_TRUE(palette.shows("open 'mai' [main] searching"));
    palette.timers->advance(79);
    // Still only the question from present(), 79 ms after the last key.
    EXPECT_EQ(palette.askedCount(), 1);
    palette.timers->advance(1);
    ASSERT_EQ(palette.askedCount(), 2);
    EXPECT_EQ(palette.providers[0]->asked.last().text, "mai");
    palette.providers[0]->answer({ fileItem("main", "/src/main.c") });
    ASSERT_TRUE(palette.shows("open 'mai' [main]"));
}

TEST(CommandPaletteStore, AKeystrokeDuringAFetchDropsItWithoutEmptyingTheShownList)
{
    StoreFixture palette(1);
    palette.store->present(CommandPaletteMode::files);
    palette.providers[0]->answer({ fileItem("main", "/main.c") });
    ASSERT_TRUE(palette.shows("open '' [main]"));
    palette.store->refreshSources();
    palette.store->updateQueryText("ma");
    // Answers the question of refreshSources(), which the keystroke has already made obsolete; it
    // is the only one open, as the clock hasn't moved since.
    palette.providers[0]->answer({ fileItem("late", "/late.c") });
    Testing::drainPostedEvents();
    // The dropped fetch neither adds its answer nor clears what is shown.
    ASSERT_TRUE(palette.shows("open 'ma' [main] searching"));
    // Reaching 80 ms opens the question that the next answer belongs to; without it the queue
    // would be empty.
    palette.timers->advance(80);
    palette.providers[0]->answer({ fileItem("main", "/main.c"), fileItem("mask", "/mask.c") });
    ASSERT_TRUE(palette.shows("open 'ma' [main,mask]"));
}

// A source that answers first with nothing for the typed text leaves the shown row, which Return
// runs, until the others answer: the list went empty meanwhile, and a Return then ran nothing.
TEST(CommandPaletteStore, AnAnswerWithNothingForTheQueryLeavesTheShownRowsUntilTheLastAnswer)
{
    StoreFixture palette;
    palette.store->present(CommandPaletteMode::files);
    palette.providers[0]->answer({ fileItem("main", "/main.c") });
    palette.providers[1]->answer({ fileItem("other", "/other.c") });
    ASSERT_TRUE(palette.shows("open '' [main,other]"));
    palette.store->updateQueryText("mai");
    ASSERT_TRUE(palette.shows("open 'mai' [main] searching"));
    palette.timers->advance(80);
    // Nothing in this answer matches "mai", yet the other source is still open, so the cached row
    // has to stay.
    palette.providers[1]->answer({ fileItem("other", "/other.c") });
    Testing::drainPostedEvents();
    ASSERT_TRUE(palette.shows("open 'mai' [main] searching"));
    // The kept row must also stay selected, because Return acts on the selection.
    ASSERT_TRUE(palette.store->state().selectedItem().has_value());
    EXPECT_EQ(palette.store->state().selectedItem()->id.rawValue, "main");
    palette.providers[0]->answer({ fileItem("main", "/main.c") });
    ASSERT_TRUE(palette.shows("open 'mai' [main]"));

    // When no source has anything for the text, the list does end empty.
    palette.store->updateQueryText("zzz");
    // Lets the question for "zzz" go out to both sources, so that each has one to answer.
    palette.timers->advance(80);
    palette.providers[0]->answer({ fileItem("main", "/main.c") });
    palette.providers[1]->answer({ fileItem("other", "/other.c") });
    ASSERT_TRUE(palette.shows("open 'zzz' []"));
}

TEST(CommandPaletteStore, ADismissalEndsTheFetchAndLateAnswersChangeNothing)
{
    StoreFixture palette;
    palette.store->present(CommandPaletteMode::files);
    palette.providers[0]->answer({ fileItem("a", "/a") });
    ASSERT_TRUE(palette.shows("open '' [a] searching"));
    // With true the pure-dismiss callback runs. Closing also clears the text and the rows.
    palette.store->dismiss(true);
    // This question is still open on the source's side, so its answer arrives at a closed palette.
    palette.providers[1]->answer({ fileItem("b", "/b") });
    Testing::drainPostedEvents();
    EXPECT_EQ(palette.line(), "closed '' []");
    EXPECT_EQ(palette.events.count("pure dismiss"), 1);

    // Closed, a refresh asks nobody; the same mode asks nothing; a second present asks again.
    const int asked = palette.askedCount();
    palette.store->refreshSources();
    EXPECT_EQ(palette.askedCount(), asked);
    EXPECT_EQ(palette.line(), "closed '' []");
    palette.store->present(CommandPaletteMode::files);
    palette.store->setMode(CommandPaletteMode::files);
    palette.store->present(CommandPaletteMode::files);
    // Two presents times two sources makes 4; the refresh while closed and the change to the same
    // mode add nothing.
    EXPECT_EQ(palette.askedCount(), asked + 4);
}

TEST(CommandPaletteStore, NoAnswersEndsWithNoEntriesAndNotSearching)
{
    StoreFixture palette;
    palette.store->present(CommandPaletteMode::agents);
    palette.providers[0]->answer({});
    // The entry is a file, which the agents mode doesn't list, so an answer that isn't empty can
    // still leave no rows.
    palette.providers[1]->answer({ fileItem("f", "/f") });
    ASSERT_TRUE(palette.shows("open '' []"));
    // Without sources no answer will ever arrive to end the search, so presenting has to end it by
    // itself.
    StoreFixture none(0);
    none.store->present(CommandPaletteMode::files);
    ASSERT_TRUE(none.shows("open '' []"));
}

TEST(CommandPaletteStore, ActivationClosesFirstThenSendsTheChosenActionOnALaterTurn)
{
    StoreFixture palette(1);
    palette.store->present(CommandPaletteMode::files);
    // Each of the three actions opens a different path, so the path that arrives tells which
    // variant ran.
    CommandPaletteItem both = fileItem("both", "/both");
    both.secondaryAction = CommandPaletteAction::openFile("/secondary");
    both.tertiaryAction = CommandPaletteAction::openFile("/tertiary");
    palette.providers[0]->answer({ fileItem("plain", "/plain"), both });
    ASSERT_TRUE(palette.shows("open '' [plain,both]"));

    // Without a secondary action the primary one goes.
    palette.store->activate(Variant::secondary);
    // Checked before the loop runs: activate() has closed the palette on return, but the action is
    // still to come.
    EXPECT_EQ(palette.line(), "closed '' []");
    EXPECT_TRUE(palette.sent.isEmpty());
    ASSERT_TRUE(Testing::processEventsUntil([&] { return palette.sent.size() == 1; }));
    EXPECT_EQ(palette.sent[0], CommandPaletteAction::openFile("/plain"));
    EXPECT_EQ(palette.events.last(), "sent presented=0");
    EXPECT_FALSE(palette.events.contains("pure dismiss"));

    const struct {
        Variant variant;
        const char* path;
    } variants[] = { { Variant::primary, "/both" }, { Variant::secondary, "/secondary" }, { Variant::tertiary, "/tertiary" } };
    for (const auto& each : variants) {
        palette.store->present(CommandPaletteMode::files);
        palette.providers[0]->answer({ fileItem("plain", "/plain"), both });
        ASSERT_TRUE(palette.shows("open '' [plain,both]"));
        // Presenting selects the first row, so one step reaches "both".
        palette.store->moveSelection(1);
        palette.store->activate(each.variant);
        // Comparing the last action is enough because each round expects another path than the one
        // sent before it. The list isn't empty here, as /plain was sent above.
        ASSERT_TRUE(Testing::processEventsUntil([&] { return palette.sent.last() == CommandPaletteAction::openFile(each.path); }));
    }

    // Nothing selected: nothing happens and the palette stays open.
    palette.store->present(CommandPaletteMode::files);
    palette.providers[0]->answer({});
    ASSERT_TRUE(palette.shows("open '' []"));
    palette.store->activate(Variant::primary);
    EXPECT_EQ(palette.line(), "open '' []");
}

// The sources' data changed while the palette is open: what it shows, and the entry Return would
// take, stay as they are until every source has answered, then the same entry stays chosen.
TEST(CommandPaletteStore, ARefreshKeepsTheShownEntriesAndTheChoiceUntilEverySourceHasAnswered)
{
    StoreFixture palette;
    palette.store->present(CommandPaletteMode::files);
    palette.providers[0]->answer({ fileItem("a", "/a") });
    palette.providers[1]->answer({ fileItem("b", "/b"), fileItem("c", "/c") });
    ASSERT_TRUE(palette.shows("open '' [a,b,c]"));
    ASSERT_TRUE(palette.store->selectItem({ "c" }, 2));

    // Leaves only what the refresh publishes for the comparison below.
    palette.events.clear();
    palette.store->refreshSources();
    palette.providers[0]->answer({ fileItem("a", "/a") });
    // "new" comes in ahead of "c" and moves it from index 2 to 3, so a selection kept by index
    // would end on "b".
    palette.providers[1]->answer({ fileItem("new", "/new"), fileItem("b", "/b"), fileItem("c", "/c") });
    ASSERT_TRUE(palette.shows("open '' [a,new,b,c]"));
    // Just two publications: the first source's answer alone shows nothing.
    EXPECT_EQ(palette.events, QStringList({ "open '' [a,b,c] searching", "open '' [a,new,b,c]" }));
    ASSERT_TRUE(palette.store->state().selectedItem());
    EXPECT_EQ(palette.store->state().selectedItem()->id.rawValue, "c");
    palette.store->activate(Variant::primary);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return palette.sent.size() == 1; }));
    EXPECT_EQ(palette.sent[0], CommandPaletteAction::openFile("/c"));
}

TEST(CommandPaletteStore, SelectingByIdFollowsTheCurrentEntriesAndIgnoresOnesNoLongerListed)
{
    StoreFixture palette(1);
    palette.store->present(CommandPaletteMode::files);
    palette.providers[0]->answer({ fileItem("a", "/a"), fileItem("b", "/b"), fileItem("c", "/c") });
    ASSERT_TRUE(palette.shows("open '' [a,b,c]"));
    EXPECT_TRUE(palette.store->selectItem({ "c" }, 2));
    EXPECT_EQ(palette.store->state().selectedIndex, 2);
    // Drawn at an index that moved: found by id.
    EXPECT_TRUE(palette.store->selectItem({ "a" }, 7));
    EXPECT_EQ(palette.store->state().selectedIndex, 0);
    // An unknown id returns false and leaves the selection where it was, rather than clamping the
    // index 9 to the last row.
    EXPECT_FALSE(palette.store->selectItem({ "gone" }, 9));
    EXPECT_EQ(palette.store->state().selectedIndex, 0);
}

TEST(CommandPaletteStore, AStoreDestroyedWhileAnswersAndRankingsAreOutGetsNothing)
{
    StoreFixture palette(2);
    palette.store->present(CommandPaletteMode::files);
    palette.providers[0]->answer({ fileItem("a", "/a") });
    palette.store->updateQueryText("a");
    // At this point one question is open, the typing delay is running and a ranking may be under
    // way.
    palette.store.reset();
    palette.providers[1]->answer({ fileItem("b", "/b") });
    // Goes past the 80 ms typing delay, so a timer that outlived the store would fire here.
    palette.timers->advance(100);
    Testing::drainPostedEvents();
    // A ranking still on the pool may post its result as it ends, so the posted events are drained
    // once more after waiting for it.
    QThreadPool::globalInstance()->waitForDone();
    Testing::drainPostedEvents();
    EXPECT_TRUE(palette.sent.isEmpty());
}

} // namespace
} // namespace CommandPalette
