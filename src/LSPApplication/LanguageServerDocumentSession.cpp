/*
 * Keeps a language server's view of open documents in step with the editor: it initializes
 * sessions, opens documents, gathers edits and sends them after a pause, and closes documents.
 * Edits collect in pendingChanges_, one entry per document, and leave through scheduleChange or
 * flushPendingChange, then send and sendNow. Edits made before didOpen succeeds wait there until
 * openDocument's handler releases them. Documents are keyed by standardized URL, and versions
 * decide what still has to go. The state has no locks, and the handlers run through watchers on
 * this object, so calls belong on its thread.
 */
#include "LSPApplication/LanguageServerDocumentSession.h"

#include "DomainCoding/RawValues.h"
#include "LSPDomain/LSPFutures.h"

#include <QDir>
#include <QFutureWatcher>

namespace LSPApplication {

using namespace LSPDomain;
using EditorDomain::EditorLanguageIdentifier;

namespace {

// Runs action once on the context's event loop when the future ends, whether with a result or
// cancelled. The watcher is a child of context, so once that is destroyed the action no longer
// runs; this is why handlers may capture the session.
template <typename T, typename Action>
void onFinished(QObject* context, QFuture<T> future, Action action)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, action = std::move(action)]() mutable {
        // Deletion waits for the event loop, so the watcher can still be read on the next line.
        watcher->deleteLater();
        action(watcher->future());
    });
    // Set only after the connection is made, so that a future that has already finished is not
    // missed.
    watcher->setFuture(future);
}

// A future that ends as the source does; cancelling it leaves the shared source alone.
QFuture<LSPResult<void>> follow(QObject* context, QFuture<LSPResult<void>> source)
{
    auto promise = std::make_shared<QPromise<LSPResult<void>>>();
    promise->start();
    onFinished(context, source, [promise](QFuture<LSPResult<void>> finished) {
        // A cancelled or empty source becomes an ordinary cancelled error, so whoever waits can
        // read a result without checking for cancellation first.
        if (finished.isCanceled() || finished.resultCount() == 0)
            promise->addResult(std::unexpected(LSPClientError::cancelled()));
        else
            promise->addResult(finished.result());
        promise->finish();
    });
    return promise->future();
}

bool isCancellation(const LSPResult<void>& result) { return !result && result.error().kind == LSPClientError::Kind::cancelled; }

QString raw(EditorLanguageIdentifier language) { return DomainCoding::rawValue(language); }

} // namespace

LanguageServerDocumentSession::LanguageServerDocumentSession(ClientProvider clientProvider, LSPClock::Duration changeDebounce,
    std::function<bool(const QUrl&)> isDocumentCurrent, LogEvent logEvent, std::shared_ptr<LSPClock> clock, QObject* parent)
    : QObject(parent), clientProvider_(std::move(clientProvider)), changeDebounce_(changeDebounce),
      isDocumentCurrent_(std::move(isDocumentCurrent)), logEvent_(std::move(logEvent)), clock_(std::move(clock))
{
}

LanguageServerDocumentSession::~LanguageServerDocumentSession() { reset(); }

// Gives one key to different spellings of a path: /work/./a.cpp and /work/a.cpp become the same
// file URL. Without it a document could be opened under one key and changed or closed under
// another.
QUrl LanguageServerDocumentSession::standardized(const QUrl& url)
{
    if (url.isLocalFile())
        return QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
    return url.adjusted(QUrl::NormalizePathSegments);
}

std::optional<qint64> LanguageServerDocumentSession::sentVersion(const QUrl& document) const
{
    const auto it = sentVersions_.find(standardized(document));
    if (it == sentVersions_.end())
        return std::nullopt;
    return *it;
}

// Does nothing without a log sink; otherwise adds the time since start to the detail.
void LanguageServerDocumentSession::log(const QString& event, const QString& detail, LSPClock::TimePoint start) const
{
    if (!logEvent_)
        return;
    const double ms = elapsedMilliseconds(start, clock_->now());
    logEvent_(event, detail + QStringLiteral(" durationMs=") + QString::asprintf("%.2f", ms));
}

// Calls for the same key share one initialize: a finished one is answered at once, a running one
// is followed, and only otherwise is the client asked. A failure is not remembered, so the next
// call tries again.
QFuture<LSPResult<void>> LanguageServerDocumentSession::ensureInitialized(
    const SharedClient& client, const LanguageServerSessionKey& key, EditorLanguageIdentifier language, const QUrl& workspaceRoot)
{
    if (initializedSessions_.contains(key))
        return readyFuture<LSPResult<void>>({});
    if (const auto it = initializationTasks_.find(key); it != initializationTasks_.end())
        return follow(this, it->future);
    const auto start = clock_->now();
    QFuture<LSPResult<void>> task = client->initialize(workspaceRoot);
    // The id tells this task from a later one under the same key. If the session is invalidated
    // and initialized again, the old handler finds another id and leaves the new entry alone.
    const quint64 id = nextTaskID_++;
    initializationTasks_.insert(key, { id, task });
    const QString detail = QStringLiteral("language=%1 root=%2").arg(raw(language), workspaceRoot.toLocalFile());
    onFinished(this, task, [this, key, id, detail, start](QFuture<LSPResult<void>> finished) {
        const bool succeeded = !finished.isCanceled() && finished.resultCount() > 0 && finished.result().has_value();
        if (succeeded) {
            initializedSessions_.insert(key);
            log("lsp.initialize", detail, start);
        }
        if (const auto it = initializationTasks_.find(key); it != initializationTasks_.end() && it->id == id)
            initializationTasks_.erase(it);
    });
    // The caller gets a future of its own, so cancelling it does not cancel the initialize that
    // others may be waiting for.
    return follow(this, task);
}

// Shares a running didOpen as ensureInitialized shares an initialize, and answers at once for a
// document already open.
QFuture<LSPResult<void>> LanguageServerDocumentSession::openDocument(
    const SharedClient& client, const QUrl& document, EditorLanguageIdentifier language, const QString& text, qint64 version)
{
    const QUrl url = standardized(document);
    if (openedDocuments_.contains(url))
        return readyFuture<LSPResult<void>>({});
    if (const auto it = openDocumentTasks_.find(url); it != openDocumentTasks_.end())
        return follow(this, it->future);
    const auto start = clock_->now();
    const EditorDomain::OpenFileBuffer buffer(url, language, text, version, EditorDomain::EditorSelection {});
    QFuture<LSPResult<void>> task = client->didOpen(buffer);
    const quint64 id = nextTaskID_++;
    openDocumentTasks_.insert(url, { id, task });
    const QString detail = QStringLiteral("language=%1 path=%2").arg(raw(language), url.toLocalFile());
    onFinished(this, task, [this, url, id, version, detail, start](QFuture<LSPResult<void>> finished) {
        const bool succeeded = !finished.isCanceled() && finished.resultCount() > 0 && finished.result().has_value();
        if (succeeded) {
            log("lsp.didOpen", detail, start);
            // The editor may have moved on while the server answered, so the document counts as
            // open only if isDocumentCurrent_ is set and confirms it. Until then no change is sent
            // for it.
            if (isDocumentCurrent_ && isDocumentCurrent_(url)) {
                openedDocuments_.insert(url);
                sentVersions_.insert(url, version);
                if (const auto pending = pendingChanges_.find(url); pending != pendingChanges_.end()) {
                    // The didOpen carried the text of its version; only newer edits still go.
                    if (pending->version > version)
                        scheduleChange(url, LSPClock::Duration::zero());
                    else
                        pendingChanges_.erase(pending);
                }
            }
        }
        if (const auto it = openDocumentTasks_.find(url); it != openDocumentTasks_.end() && it->id == id)
            openDocumentTasks_.erase(it);
    });
    return follow(this, task);
}

void LanguageServerDocumentSession::documentDidChange(const QUrl& document, EditorLanguageIdentifier language, const QString& text,
    qint64 version, const QUrl& workspaceRoot, const std::optional<EditorDomain::TextChange>& change)
{
    documentDidChange(document, language, EditorEngine::TextBuffer(text), version, workspaceRoot, change);
}

// Folds an edit into the document's waiting entry: text and version are replaced by the newest,
// while single edits are added in order. An edit for an unopened document only waits here.
void LanguageServerDocumentSession::documentDidChange(const QUrl& document, EditorLanguageIdentifier language,
    const EditorEngine::TextBuffer& text, qint64 version, const QUrl& workspaceRoot, const std::optional<EditorDomain::TextChange>& change)
{
    const QUrl url = standardized(document);
    const QUrl root = standardized(workspaceRoot);
    if (auto it = pendingChanges_.find(url); it != pendingChanges_.end()) {
        it->language = language;
        it->workspaceRoot = root;
        it->version = version;
        it->text = text;
        // The list holds up to 256 edits. One more, or a change without a described edit, drops
        // it, and it stays dropped for the life of the entry, which then goes out as full text.
        if (!change || !it->changes || it->changes->size() > 255)
            it->changes.reset();
        else
            it->changes->append(*change);
    } else {
        // baseVersion is the version the recorded edits build on: the last one sent, or the one
        // just before this edit if none was.
        PendingChange pending { language, text, version, root, sentVersions_.value(url, version - 1), std::nullopt };
        if (change)
            pending.changes = QList<EditorDomain::TextChange> { *change };
        pendingChanges_.insert(url, std::move(pending));
    }
    if (openedDocuments_.contains(url))
        scheduleChange(url);
}

// Stops only a send that is still waiting for its time; one already running goes on.
void LanguageServerDocumentSession::cancelChangeTask(const QUrl& url)
{
    if (auto it = changeTasks_.find(url); it != changeTasks_.end()) {
        it->cancel();
        changeTasks_.erase(it);
    }
}

void LanguageServerDocumentSession::scheduleChange(const QUrl& url, std::optional<LSPClock::Duration> delay)
{
    // Each new edit starts the wait afresh, so during steady typing the change goes out only after
    // a pause of changeDebounce_.
    cancelChangeTask(url);
    const LSPClock::Duration wait = delay.value_or(changeDebounce_);
    auto action = [this, url] {
        changeTasks_.remove(url);
        send(url, true);
    };
    if (wait <= LSPClock::Duration::zero()) {
        // Without a wait the send is still queued, so it does not run inside the caller. The flag
        // is shared with the stored LSPTimer, which lets this send be held in changeTasks_ like a
        // timed one.
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        QMetaObject::invokeMethod(this, [cancelled, action] {
            if (!cancelled->load())
                action();
        }, Qt::QueuedConnection);
        changeTasks_.insert(url, LSPTimer(cancelled));
        return;
    }
    changeTasks_.insert(url, clock_->schedule(wait, this, action));
}

// Single edits go only to a server that takes incremental changes, and only if one is recorded for
// each version since baseVersion: base 3 and version 5 need exactly two. With any other count an
// edit is missing from the list, and the full text goes instead.
QList<LanguageServerContentChange> LanguageServerDocumentSession::makeContentChanges(
    const PendingChange& change, const LanguageServerClient& client) const
{
    if (client.syncKind() == LanguageServerSyncKind::incremental && change.changes && !change.changes->isEmpty()
        && change.changes->size() == change.version - change.baseVersion) {
        QList<LanguageServerContentChange> ranged;
        // The server applies the edits one after another, so they keep the order they were made
        // in. Positions become zero-based: 2:1 to 2:4 is sent as 1:0 to 1:3.
        for (const auto& edit : *change.changes) {
            const LSPRange range { { std::max<qint64>(0, edit.range.start.line - 1), std::max<qint64>(0, edit.range.start.column - 1) },
                { std::max<qint64>(0, edit.range.end.line - 1), std::max<qint64>(0, edit.range.end.column - 1) } };
            ranged.append(LanguageServerContentChange::ranged(range, edit.insertedText));
        }
        return ranged;
    }
    return { LanguageServerContentChange::full(change.text.storage()) };
}

// Sends what is waiting without the pause. The future ends when the send does and does not tell
// whether it succeeded.
QFuture<void> LanguageServerDocumentSession::flushPendingChange(const QUrl& document)
{
    const QUrl url = standardized(document);
    cancelChangeTask(url);
    return send(url, false);
}

QFuture<void> LanguageServerDocumentSession::send(const QUrl& url, bool debounced)
{
    // A call that finds a send still running for the document sends nothing yet. It waits for that
    // one to end and calls send again, which reads the pending change as it is by then.
    const auto running = runningSends_.find(url);
    if (running == runningSends_.end() || running->future.isFinished())
        return sendNow(url, debounced);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    const quint64 id = nextTaskID_++;
    onFinished(this, running->future, [this, url, debounced, promise, id](QFuture<void>) {
        if (const auto it = runningSends_.find(url); it != runningSends_.end() && it->id == id)
            runningSends_.erase(it);
        onFinished(this, send(url, debounced), [promise](QFuture<void>) { promise->finish(); });
    });
    runningSends_.insert(url, { id, future });
    return future;
}

// Has nothing to do, and gives a finished future, if the document is not open, no change waits, or
// the waiting version was already sent.
QFuture<void> LanguageServerDocumentSession::sendNow(const QUrl& url, bool debounced)
{
    const auto pending = pendingChanges_.find(url);
    if (!openedDocuments_.contains(url) || pending == pendingChanges_.end())
        return QtFuture::makeReadyFuture();
    if (const auto sent = sentVersions_.find(url); sent != sentVersions_.end() && *sent == pending->version) {
        pendingChanges_.erase(pending);
        return QtFuture::makeReadyFuture();
    }
    // The entry itself stays in pendingChanges_ while the send runs, so new edits can still join
    // it. The copy fixes what this send carries and is compared with the entry afterwards.
    const PendingChange copy = *pending;
    const auto start = clock_->now();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    const quint64 id = nextTaskID_++;
    runningSends_.insert(url, { id, future });

    struct Sent {
        bool ranged = true;
        qsizetype count = 0;
    };
    // Filled in when the changes are built and read again for the log line when the send has
    // ended.
    auto sent = std::make_shared<Sent>();
    const LSPDocumentIdentifier identifier { url, EditorDomain::lspLanguageID(copy.language) };
    QFuture<LSPResult<void>> done = chainFuture<LSPResult<void>>(this, clientProvider_(copy.language, copy.workspaceRoot),
        [this, copy, identifier, sent](const LSPResult<SharedClient>& client) -> QFuture<LSPResult<void>> {
            if (!client)
                return readyFuture<LSPResult<void>>(std::unexpected(client.error()));
            const auto changes = makeContentChanges(copy, **client);
            sent->count = changes.size();
            sent->ranged = std::all_of(changes.begin(), changes.end(), [](const auto& c) { return !c.isFull(); });
            return (*client)->didChange(identifier, copy.version, changes);
        });
    onFinished(this, done, [this, url, copy, debounced, sent, start, promise, id](QFuture<LSPResult<void>> finished) {
        const LSPResult<void> result = finished.isCanceled() || finished.resultCount() == 0
            ? LSPResult<void>(std::unexpected(LSPClientError::cancelled()))
            : finished.result();
        auto stored = pendingChanges_.find(url);
        if (result) {
            if (debounced)
                log("lsp.didChange",
                    QStringLiteral("language=%1 path=%2 version=%3 mode=%4 changes=%5")
                        .arg(raw(copy.language), url.toLocalFile(), QString::number(copy.version),
                            sent->ranged ? QStringLiteral("incremental") : QStringLiteral("full"), QString::number(sent->count)),
                    start);
            // No entry is left if the document was closed meanwhile; recording the version then
            // would bring back state that closeDocument removed.
            if (stored != pendingChanges_.end()) {
                sentVersions_.insert(url, copy.version);
                if (stored->version == copy.version) {
                    pendingChanges_.erase(stored);
                    changeTasks_.remove(url);
                } else {
                    // Overtaken: the server now holds the sent version, and only the edits made
                    // since remain to be sent on top of it.
                    stored->baseVersion = copy.version;
                    // Takes off the edits just sent. If two edits went as version 5 and the entry
                    // has grown to four at version 7, two remain on base 5, which again matches
                    // the count makeContentChanges asks for.
                    if (stored->changes && copy.changes)
                        stored->changes->remove(0, std::min(copy.changes->size(), stored->changes->size()));
                }
            }
        } else if (!isCancellation(result) && stored != pendingChanges_.end()) {
            // A failed send is not tried again, though a flush keeps an entry that newer edits
            // have joined, and a cancelled send leaves it alone. The next edit then falls back to
            // full text: with version 3 last sent, 4 lost and 5 new, one edit stands for two
            // versions.
            if (debounced || stored->version == copy.version) {
                pendingChanges_.erase(stored);
                if (debounced)
                    changeTasks_.remove(url);
            }
        }
        // Cleared before the promise finishes, so that whoever waits for it does not find this
        // send still listed.
        if (const auto it = runningSends_.find(url); it != runningSends_.end() && it->id == id)
            runningSends_.erase(it);
        promise->finish();
    });
    return future;
}

// Forgets the document at once, before the server has answered, so a later openDocument starts
// afresh. A didOpen still running is cancelled here, and its handler then does not mark the
// document as open.
void LanguageServerDocumentSession::closeDocument(
    const QUrl& document, EditorLanguageIdentifier language, const std::optional<QUrl>& workspaceRoot)
{
    const QUrl url = standardized(document);
    cancelChangeTask(url);
    if (auto it = openDocumentTasks_.find(url); it != openDocumentTasks_.end()) {
        it->future.cancel();
        openDocumentTasks_.erase(it);
    }
    pendingChanges_.remove(url);
    sentVersions_.remove(url);
    // The server is told only about a document that was marked open, and only if the workspace
    // root needed to find its client is given.
    if (!openedDocuments_.remove(url) || !workspaceRoot)
        return;
    const auto start = clock_->now();
    const QString detail = QStringLiteral("language=%1 path=%2").arg(raw(language), url.toLocalFile());
    const LSPDocumentIdentifier identifier { url, EditorDomain::lspLanguageID(language) };
    QFuture<LSPResult<void>> closed = chainFuture<LSPResult<void>>(this, clientProvider_(language, standardized(*workspaceRoot)),
        [identifier](const LSPResult<SharedClient>& client) -> QFuture<LSPResult<void>> {
            if (!client)
                return readyFuture<LSPResult<void>>(std::unexpected(client.error()));
            return (*client)->didClose(identifier);
        });
    onFinished(this, closed, [this, detail, start](QFuture<LSPResult<void>>) { log("lsp.didClose", detail, start); });
}

// Makes the next ensureInitialized for this key ask the client again. Documents stay marked as
// open; only closeDocument and reset take that away.
void LanguageServerDocumentSession::invalidateSession(const LanguageServerSessionKey& key)
{
    if (auto it = initializationTasks_.find(key); it != initializationTasks_.end()) {
        it->future.cancel();
        initializationTasks_.erase(it);
    }
    initializedSessions_.remove(key);
}

// Cancels what is running or waiting before dropping the entries, so late handlers see a cancelled
// future and mark nothing as initialized or open. runningSends_ is left alone, as each send
// removes its own entry when it ends. nextTaskID_ keeps counting, so an old handler cannot mistake
// a new entry for its own.
void LanguageServerDocumentSession::reset()
{
    for (auto& task : initializationTasks_)
        task.future.cancel();
    for (auto& task : openDocumentTasks_)
        task.future.cancel();
    for (auto& timer : changeTasks_)
        timer.cancel();
    initializationTasks_.clear();
    openDocumentTasks_.clear();
    changeTasks_.clear();
    initializedSessions_.clear();
    openedDocuments_.clear();
    pendingChanges_.clear();
    sentVersions_.clear();
}

} // namespace LSPApplication
