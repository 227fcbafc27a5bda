/*
 * Keeps the palette's state current with at most one fetch of the sources and one re-ranking of
 * cached entries at a time. Each answer of a fetch passes through takeAnswer to mergeNextAnswer,
 * which drops duplicates and has the rest prepared and ranked in the background; finishFetch ends
 * the fetch. A keystroke ranks the cached entries at once and restarts the debounce that leads to
 * the next fetch. Resetting the owned Fetch or Ranking cancels it, and handlers check that theirs
 * is still current. State changes go through publish, whose listeners may call back into the
 * store.
 */
#include "CommandPalette/CommandPaletteStore.h"

#include "AppMessaging/MainThread.h"
#include "CommandPalette/CommandPaletteRanker.h"

#include <QFutureWatcher>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <deque>

namespace CommandPalette {

namespace {

using CommandPaletteDomain::CommandPaletteItemList;
using CommandPaletteDomain::CommandPalettePreparedItems;
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// An answer merged: the entries prepared so far and, unless cancelled, their ranking.
struct Merged {
    CommandPalettePreparedItems prepared;
    std::optional<CommandPaletteItemList> ranked;
};

// Watchers go on a later turn: one may be dropped from inside its own signal.
template <typename T>
void release(QFutureWatcher<T>* watcher)
{
    // A fetch dropped before its first merge has no merging watcher.
    if (!watcher)
        return;
    watcher->disconnect();
    watcher->deleteLater();
}

} // namespace

// The running fetch of every source's answer. Dropping it cancels it: its watchers are
// disconnected and its rankings see the flag.
struct CommandPaletteStore::Fetch {
    // Handlers capture this number instead of the Fetch itself, so they can tell their own fetch
    // from a newer one.
    quint64 generation = 0;
    // A snapshot: every answer of this fetch is ranked against the same text and mode.
    CommandPaletteQuery query;
    CancelFlag cancelled = std::make_shared<std::atomic<bool>>(false);
    QList<QFutureWatcher<QList<CommandPaletteItem>>*> answers;
    // Sources yet to answer. Answers waiting or being merged are already counted off, so zero
    // alone does not mean the fetch is done.
    qsizetype outstanding = 0;
    // Answers that came while an earlier one was being merged, in the order they came.
    std::deque<QList<CommandPaletteItem>> waiting;
    // Set while a merge runs. Merges must run one after another, because each builds on the
    // `merged` the previous one left.
    QFutureWatcher<Merged>* merging = nullptr;
    QSet<QString> seen;
    CommandPalettePreparedItems merged;
    // A refresh of what the palette already shows: the shown entries and the chosen one stay until
    // every source has answered, so a key pressed meanwhile takes what the user saw.
    bool holdsShownEntries = false;
    // The latest ranking not yet shown, kept for finishFetch.
    std::optional<CommandPaletteItemList> ranked;

    ~Fetch()
    {
        // The background work shares ownership of the flag, so it can still read it after this
        // object is gone.
        cancelled->store(true);
        for (auto* answer : answers)
            release(answer);
        release(merging);
    }
};

// A re-ranking of the cached answers after a keystroke.
struct CommandPaletteStore::Ranking {
    CancelFlag cancelled = std::make_shared<std::atomic<bool>>(false);
    QFutureWatcher<std::optional<CommandPaletteItemList>>* watcher = nullptr;

    ~Ranking()
    {
        cancelled->store(true);
        release(watcher);
    }
};

// Without a timer source the event loop's is used. The debounce timer is made from `timers_`, so
// that member must stay declared before `debounce_`.
CommandPaletteStore::CommandPaletteStore(CommandPaletteState state, QList<Provider> providers, std::optional<ActionSink> actionSink,
    std::shared_ptr<AppMessaging::KavrelloTimerSource> timers, QObject* parent)
    : QObject(parent)
    , state_(std::move(state))
    , providers_(std::move(providers))
    , actionSink_(std::make_shared<std::optional<ActionSink>>(std::move(actionSink)))
    , timers_(timers ? std::move(timers) : AppMessaging::KavrelloTimerSource::eventLoop())
    , debounce_(timers_->makeTimer())
{
}

// Defined here because the unique pointers need the complete Fetch and Ranking types to destroy
// them.
CommandPaletteStore::~CommandPaletteStore() = default;

QString CommandPaletteStore::deduplicationKey(const CommandPaletteAction& action)
{
    if (const auto* file = action.asOpenFile())
        return QStringLiteral("file:") + file->path;
    if (const auto* location = action.asOpenLocation())
        return QStringLiteral("location:%1:%2:%3").arg(location->path).arg(location->line).arg(location->column);
    // Whatever is neither a file nor a location must be a command here; a new kind of action needs
    // its own branch above.
    const auto& invocation = action.asRunCommand()->invocation;
    return QStringLiteral("command:") + invocation.id.rawValue + u':' + invocation.payload.value_or(QString());
}

// Directly connected listeners run inside the emit and may replace the fetch or the ranking, so
// callers must not rely on references into either afterwards.
void CommandPaletteStore::publish(CommandPaletteState state)
{
    state_ = std::move(state);
    Q_EMIT stateChanged();
}

void CommandPaletteStore::setShouldClaimFieldFocus(bool claim)
{
    if (shouldClaimFieldFocus_ == claim)
        return;
    shouldClaimFieldFocus_ = claim;
    Q_EMIT shouldClaimFieldFocusChanged(claim);
}

// The sink is replaced inside its shared holder, so an activation already posted uses the new one.
// The cache is emptied first, so that no keystroke ranks entries of the former sources.
void CommandPaletteStore::configure(QList<Provider> providers, std::optional<ActionSink> actionSink)
{
    providers_ = std::move(providers);
    *actionSink_ = std::move(actionSink);
    sourceItems_ = {};
    sourceItemsMode_.reset();
    refreshSources();
}

void CommandPaletteStore::refreshSources()
{
    if (state_.isPresented) {
        reloadSources(true);
        return;
    }
    cancelSourceRefresh();
    cancelRanking();
    CommandPaletteState next = state_;
    // A cancelled fetch never reaches finishFetch, which would otherwise clear this.
    next.isSearching = false;
    publish(std::move(next));
}

void CommandPaletteStore::present(CommandPaletteMode mode)
{
    publish(navigation_.present(state_, mode));
    reloadSources();
}

void CommandPaletteStore::setMode(CommandPaletteMode mode)
{
    if (state_.query.mode == mode)
        return;
    CommandPaletteState next = state_;
    next.query.mode = mode;
    // The old mode's entries stay listed until the fetch brings others, with the first one
    // selected.
    next.selectedIndex = 0;
    publish(std::move(next));
    reloadSources();
}

void CommandPaletteStore::updateQueryText(const QString& text)
{
    // Must come first: both the ranking and the later fetch read the query from `state_`.
    publish(navigation_.updateQuery(state_, text));
    // After a change of mode the cache still holds the former mode's entries until the first
    // merge, and those must not be ranked for the new one.
    if (sourceItemsMode_ == state_.query.mode && sourceItems_.size() > 0)
        scheduleRanking();
    scheduleSourceRefresh();
}

void CommandPaletteStore::moveSelection(qint64 delta) { publish(navigation_.moveSelection(state_, delta)); }

bool CommandPaletteStore::selectItem(const CommandPaletteItemID& id, qint64 index)
{
    const CommandPaletteItemList& items = state_.items;
    qint64 found = -1;
    // The index settles which of several entries with the same id is meant. If a publication has
    // moved the entry from row 2 to row 5, the search below finds it at 5.
    if (index >= 0 && index < items.size() && items[index].id == id) {
        found = index;
    } else {
        for (qint64 i = 0; i < items.size(); ++i) {
            if (items[i].id == id) {
                found = i;
                break;
            }
        }
    }
    if (found < 0)
        return false;
    CommandPaletteState next = state_;
    next.selectedIndex = found;
    publish(std::move(next));
    return true;
}

void CommandPaletteStore::activate(ActivationVariant variant)
{
    // A copy, because dismissing replaces the state that holds the entry.
    const std::optional<CommandPaletteItem> item = state_.selectedItem();
    if (!item)
        return;
    CommandPaletteAction action = item->action;
    if (variant == ActivationVariant::secondary && item->secondaryAction)
        action = *item->secondaryAction;
    else if (variant == ActivationVariant::tertiary && item->tertiaryAction)
        action = *item->tertiaryAction;
    dismiss(false);
    // The sink is read when the action goes, which may be after this store is gone.
    AppMessaging::postToMainThread([sink = actionSink_, action = std::move(action)] {
        if (*sink)
            (*sink)->send(action);
    });
}

void CommandPaletteStore::dismiss(bool pure)
{
    cancelSourceRefresh();
    cancelRanking();
    ++searchGeneration_;
    // A reopened palette has nothing to re-rank until its first answer is merged.
    sourceItems_ = {};
    sourceItemsMode_.reset();
    publish(navigation_.dismiss(state_));
    if (pure && onPureDismiss_)
        onPureDismiss_();
}

// Stops a refresh at either stage: still waiting for the pause in typing, or already asking the
// sources.
void CommandPaletteStore::cancelSourceRefresh()
{
    debounce_->stop();
    fetch_.reset();
}

void CommandPaletteStore::cancelRanking() { ranking_.reset(); }

void CommandPaletteStore::scheduleRanking()
{
    cancelRanking();
    ranking_ = std::make_unique<Ranking>();
    Ranking* ranking = ranking_.get();
    ranking->watcher = new QFutureWatcher<std::optional<CommandPaletteItemList>>();
    // Connected before the future is set, so that the finish cannot be missed.
    connect(ranking->watcher, &QFutureWatcherBase::finished, this, [this, ranking] {
        if (ranking_.get() != ranking)
            return;
        const QFuture<std::optional<CommandPaletteItemList>> future = ranking->watcher->future();
        // A future that ended without a result is treated like a cancelled ranking: the shown
        // entries stay.
        std::optional<CommandPaletteItemList> ranked = future.resultCount() ? future.result() : std::nullopt;
        ranking_.reset();
        if (ranked)
            publish(navigation_.setItems(std::move(*ranked), state_));
    });
    ranking->watcher->setFuture(CommandPaletteRanker::rankInBackground(sourceItems_, state_.query, ranking->cancelled));
}

// Each call restarts the wait: keystrokes at 0, 50 and 100 ms lead to one fetch, at 180 ms. The
// state already says searching during the wait.
void CommandPaletteStore::scheduleSourceRefresh()
{
    cancelSourceRefresh();
    CommandPaletteState next = state_;
    next.isSearching = true;
    publish(std::move(next));
    debounce_->start(sourceRefreshDelayMs, [this] { reloadSources(); });
}

void CommandPaletteStore::reloadSources(bool holdShownEntries)
{
    cancelSourceRefresh();
    // A ranking of the older cache must not arrive later and replace this fetch's entries.
    cancelRanking();
    const quint64 generation = ++searchGeneration_;
    auto fetch = std::make_unique<Fetch>();
    fetch->generation = generation;
    fetch->query = state_.query;
    fetch->holdsShownEntries = holdShownEntries;
    CommandPaletteState next = state_;
    next.isSearching = true;
    publish(std::move(next));
    fetch_ = std::move(fetch);
    Fetch& current = *fetch_;
    // A copy keeps the loop valid should `providers_` be replaced meanwhile.
    const QList<Provider> providers = providers_;
    // Set in full before any source is asked, so an early answer cannot make the fetch look
    // complete.
    current.outstanding = providers.size();
    for (const Provider& provider : providers) {
        auto* watcher = new QFutureWatcher<QList<CommandPaletteItem>>();
        current.answers.append(watcher);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, generation, watcher] {
            if (!fetch_ || fetch_->generation != generation)
                return;
            const QFuture<QList<CommandPaletteItem>> future = watcher->future();
            // A source whose answer never came (a broken promise) adds nothing.
            takeAnswer(*fetch_, future.resultCount() ? future.result() : QList<CommandPaletteItem> {});
        });
        // The watcher reports even a ready future through the event loop, so takeAnswer does not
        // run inside this loop.
        watcher->setFuture(provider->items(current.query));
    }
    if (providers.isEmpty()) {
        // With no source the fetch still ends on a later turn, as it would after answers.
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (fetch_ && fetch_->generation == generation)
                    mergeNextAnswer(*fetch_);
            },
            Qt::QueuedConnection);
    }
}

void CommandPaletteStore::takeAnswer(Fetch& fetch, QList<CommandPaletteItem> answer)
{
    --fetch.outstanding;
    fetch.waiting.push_back(std::move(answer));
    if (!fetch.merging)
        mergeNextAnswer(fetch);
}

// Starts one merge and returns; its handler calls back here for the next. With two sources, the
// first answer lowers `outstanding` to 1 and starts a merge; the second, arriving meanwhile,
// lowers it to 0 and waits. Once that is merged too, the queue is empty and the fetch finishes.
void CommandPaletteStore::mergeNextAnswer(Fetch& fetch)
{
    while (!fetch.waiting.empty()) {
        const QList<CommandPaletteItem> answer = std::move(fetch.waiting.front());
        fetch.waiting.pop_front();
        QList<CommandPaletteItem> kept;
        for (const CommandPaletteItem& item : answer) {
            const QString key = deduplicationKey(item.action);
            if (fetch.seen.contains(key))
                continue;
            fetch.seen.insert(key);
            kept.append(item);
        }
        // An answer of nothing but duplicates needs no background work.
        if (kept.isEmpty())
            continue;
        const quint64 generation = fetch.generation;
        auto* watcher = new QFutureWatcher<Merged>();
        fetch.merging = watcher;
        connect(watcher, &QFutureWatcherBase::finished, this, [this, generation, watcher] {
            if (!fetch_ || fetch_->generation != generation)
                return;
            Merged merged = watcher->future().result();
            release(watcher);
            // Cleared so that the next answer can start a merge, and so that the destructor does
            // not release this watcher again.
            fetch_->merging = nullptr;
            fetch_->merged = merged.prepared;
            // Cached before the fetch ends, so a keystroke can already rank the answers that have
            // come.
            sourceItems_ = std::move(merged.prepared);
            sourceItemsMode_ = fetch_->query.mode;
            if (!merged.ranked || fetch_->cancelled->load())
                return;
            // An answer that leaves nothing to show, while others are still to come, does not
            // empty the list: what is shown stays what Return runs until the fetch ends.
            const bool answersToCome = fetch_->outstanding > 0 || !fetch_->waiting.empty();
            if (fetch_->holdsShownEntries || (merged.ranked->isEmpty() && !state_.items.isEmpty() && answersToCome)) {
                // Each ranking covers everything merged so far, so the newest replaces any held
                // before it.
                fetch_->ranked = std::move(merged.ranked);
            } else {
                fetch_->ranked.reset();
                publish(navigation_.setItems(std::move(*merged.ranked), state_));
            }
            // Publishing may have dropped or replaced the fetch.
            if (fetch_ && fetch_->generation == generation)
                mergeNextAnswer(*fetch_);
        });
        // The work gets copies, since the fetch may be destroyed while it runs.
        watcher->setFuture(QtConcurrent::run(
            [base = fetch.merged, kept = std::move(kept), query = fetch.query, cancelled = fetch.cancelled]() mutable {
                Merged merged { CommandPaletteRanker::prepare(base, std::move(kept)), std::nullopt };
                merged.ranked = CommandPaletteRanker::rank(merged.prepared, query, *cancelled);
                return merged;
            }));
        return;
    }
    if (fetch.outstanding == 0)
        finishFetch(fetch);
}

void CommandPaletteStore::finishFetch(Fetch& fetch)
{
    CommandPaletteState next = state_;
    // No source offered an entry, so the list empties even in a refresh that held the shown ones.
    if (fetch.merged.size() == 0) {
        sourceItems_ = {};
        sourceItemsMode_ = fetch.query.mode;
        next = navigation_.setItems({}, std::move(next));
    } else if (fetch.ranked) {
        // The chosen entry is followed by id to its new row; if it is gone, the selection stays as
        // setItems left it.
        const std::optional<CommandPaletteItem> chosen = state_.selectedItem();
        next = navigation_.setItems(std::move(*fetch.ranked), std::move(next));
        for (qint64 i = 0; chosen && i < next.items.size(); ++i) {
            if (next.items[i].id == chosen->id) {
                next.selectedIndex = i;
                break;
            }
        }
    }
    next.isSearching = false;
    // `fetch` is invalid from here on. Resetting before publishing also spares any new fetch a
    // listener starts.
    fetch_.reset();
    publish(std::move(next));
}

} // namespace CommandPalette
