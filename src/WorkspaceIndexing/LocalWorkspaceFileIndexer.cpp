/*
 * Builds a snapshot of a workspace's files of known languages and their symbols. index queues a
 * run on one pool and returns its future; indexNow does the run, first walking the tree on a
 * single thread, then scanning the files found on several. walk picks the files and notes size and
 * modification time, which symbolsOf hands to the shared cache so that symbols it holds need no
 * new scan. Cancellation is polled in both stages and drops partial results.
 */
#include "WorkspaceIndexing/LocalWorkspaceFileIndexer.h"

#include "Common/DrainedAtExit.h"
#include "EditorDomain/EditorLanguageRegistry.h"
#include "FileSystemInfrastructure/FileTreeWalk.h"
#include "FileSystemInfrastructure/LinkedWorktree.h"
#include "WorkspaceIndexing/WorkspaceIndexingError.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QRunnable>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace WorkspaceIndexing {

using namespace WorkspaceIndexingDomain;
using EditorDomain::EditorLanguageIdentifier;
using FileSystemInfrastructure::FileTreeWalk;

// What one walk collects. files and candidates run in parallel: the same file stands at the same
// index in both.
struct LocalWorkspaceFileIndexer::Walk {
    QList<WorkspaceIndexedFile> files;
    std::vector<WorkspaceSymbolScanCandidate> candidates;
    qint64 excludedDirectoryCount = 0;
};

namespace {

// Indexing runs wait on their own scans, never on each other, so the two stages keep pools of
// their own: a run can always make progress itself while its helpers queue. Neither pool is ever
// destroyed, so no pool thread can end up waiting for its own pool at exit; their work ends before
// the statics go.
QThreadPool& runPool()
{
    static QThreadPool* const pool = Common::makeDrainedPool(QStringLiteral("WorkspaceIndexingRuns"), -1, QThread::LowPriority);
    return *pool;
}

QThreadPool& scanPool()
{
    static QThreadPool* const pool
        = Common::makeDrainedPool(QStringLiteral("WorkspaceSymbolScans"), std::max(8, QThread::idealThreadCount()), QThread::LowPriority);
    return *pool;
}

// Widened to 64 bits before multiplying; 2 s and 5 ns give 2,000,000,005.
std::optional<qint64> nanoseconds(const struct timespec& time)
{
    return static_cast<qint64>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

LocalWorkspaceFileIndexer::LocalWorkspaceFileIndexer()
    : LocalWorkspaceFileIndexer(&LocalWorkspaceFileIndexer::regexSymbols, std::make_shared<WorkspaceSymbolScanCache>())
{
}

LocalWorkspaceFileIndexer::LocalWorkspaceFileIndexer(SymbolScanner symbolScanner, std::shared_ptr<WorkspaceSymbolScanCache> symbolCache)
    : symbolScanner_(std::move(symbolScanner))
    , symbolCache_(std::move(symbolCache))
{
}

QFuture<WorkspaceIndexingResult> LocalWorkspaceFileIndexer::index(const WorkspaceDescriptor& workspace,
    const WorkspaceIndexingConfiguration& configuration) const
{
    auto promise = std::make_shared<QPromise<WorkspaceIndexingResult>>();
    QFuture<WorkspaceIndexingResult> future = promise->future();
    promise->start();
    // The lambda holds a copy of the indexer, so the run does not need this object to live on;
    // copies share one symbol cache through the shared_ptr.
    runPool().start([indexer = *this, workspace, configuration, promise] {
        WorkspaceIndexingResult result = indexer.indexNow(workspace, configuration, [&] { return promise->isCanceled(); });
        // A cancelled run yields nothing.
        if (!promise->isCanceled())
            promise->addResult(std::move(result));
        // Finished either way, so a waiter hears of a cancelled run too: IndexingTask reads a
        // future without a result as cancelled.
        promise->finish();
    });
    return future;
}

WorkspaceIndexingResult LocalWorkspaceFileIndexer::indexNow(const WorkspaceDescriptor& workspace,
    const WorkspaceIndexingConfiguration& configuration, const std::function<bool()>& isCancelled) const
{
    const auto cancelled = [&] { return isCancelled && isCancelled(); };
    if (cancelled())
        return std::unexpected(WorkspaceIndexingFailure::cancellation());
    std::optional<Walk> walked = walk(workspace, configuration, cancelled);
    // walk answers nothing both for an invalid root and for a cancellation, so the flag is asked
    // again to tell them apart.
    if (!walked) {
        if (cancelled())
            return std::unexpected(WorkspaceIndexingFailure::cancellation());
        return std::unexpected(WorkspaceIndexingFailure::error(WorkspaceIndexingError::cannotEnumerateWorkspace(workspace.rootPath).description()));
    }
    std::optional<QList<WorkspaceIndexedSymbol>> symbols = scanSymbols(walked->candidates, configuration.maximumConcurrentSymbolScans, cancelled);
    // An empty optional here means only cancellation; a workspace without symbols gives an empty
    // list.
    if (!symbols)
        return std::unexpected(WorkspaceIndexingFailure::cancellation());
    return WorkspaceIndexSnapshot(workspace, std::move(walked->files), std::move(*symbols), walked->excludedDirectoryCount);
}

// Walks the tree and keeps, in walk order, regular files whose name has a language and whose size
// is at most the limit. An empty optional means an invalid root or a cancellation.
std::optional<LocalWorkspaceFileIndexer::Walk> LocalWorkspaceFileIndexer::walk(const WorkspaceDescriptor& workspace,
    const WorkspaceIndexingConfiguration& configuration, const std::function<bool()>& isCancelled) const
{
    const QString rootPath = QDir::cleanPath(workspace.rootPath);
    const QByteArray root = QFile::encodeName(rootPath);
    FileTreeWalk tree(root);
    if (!tree.isValid())
        return std::nullopt;
    const EditorDomain::EditorLanguageRegistry& registry = EditorDomain::EditorLanguageRegistry::shared();

    Walk result;
    while (const FileSystemInfrastructure::FileTreeEntry* entry = tree.next()) {
        if (isCancelled())
            return std::nullopt;
        const QString name = QFile::decodeName(entry->name().toByteArray());
        if (entry->isDirectory()) {
            // Compared by bare name, so a directory is excluded at whatever depth it lies. Only
            // these are counted, not the linked worktrees skipped below.
            if (configuration.excludedDirectoryNames.contains(name)) {
                ++result.excludedDirectoryCount;
                tree.skipDescendants();
            } else if (FileSystemInfrastructure::isLinkedWorktree(entry->path())) {
                // Indexed as its own workspace when it is opened as one.
                tree.skipDescendants();
            }
            continue;
        }
        // The language goes by the name alone, so a file of no language is passed over before its
        // attributes are read; the outcome is the same either way round.
        const EditorLanguageIdentifier language = registry.languageForFileName(name);
        if (language == EditorLanguageIdentifier::plaintext)
            continue;
        const struct stat* attributes = entry->attributes();
        if (!attributes || !S_ISREG(attributes->st_mode))
            continue;
        const qint64 size = std::max<qint64>(0, attributes->st_size);
        if (size > configuration.maximumFileSizeBytes)
            continue;
        // Checked after the filters, so passed-over files do not use up the limit. With a limit of
        // 2 the third fitting file ends the walk, and directories beyond it are not counted as
        // excluded.
        if (result.files.size() >= configuration.maximumIndexedFiles)
            break;
        const QString absolutePath = QFile::decodeName(entry->path().toByteArray());
        const QString relativePath = QFile::decodeName(entry->relativePath().toByteArray());
        WorkspaceIndexedFile file(absolutePath, relativePath, language, size);
        // Copies file into the candidate, so this must come before file is moved away.
        result.candidates.push_back({ file, WorkspaceSymbolFileSignature { size, nanoseconds(attributes->st_mtim) } });
        result.files.append(std::move(file));
    }
    if (isCancelled())
        return std::nullopt;
    return result;
}

// Runs on several threads at once during scanSymbols, so the scanner and the cache must both allow
// concurrent use.
QList<WorkspaceIndexedSymbol> LocalWorkspaceFileIndexer::symbolsOf(const WorkspaceSymbolScanCandidate& candidate) const
{
    const WorkspaceIndexedFile& file = candidate.file;
    if (auto cached = symbolCache_->symbols(file.absolutePath, candidate.signature, file.language))
        return std::move(*cached);
    QList<WorkspaceIndexedSymbol> symbols = symbolScanner_(file);
    symbolCache_->store(symbols, file.absolutePath, candidate.signature, file.language);
    return symbols;
}

std::optional<QList<WorkspaceIndexedSymbol>> LocalWorkspaceFileIndexer::scanSymbols(const std::vector<WorkspaceSymbolScanCandidate>& candidates,
    qint64 maximumConcurrentScans, const std::function<bool()>& isCancelled) const
{
    const size_t count = candidates.size();
    // At least 1 but no more than the candidates: 3 files with a maximum of 8 give 3, with a
    // maximum of 0 they give 1. Without candidates it is 0 and work returns at once.
    const size_t limit = std::min(count, static_cast<size_t>(std::max<qint64>(1, maximumConcurrentScans)));

    // One slot per candidate: the result keeps walk order whatever order the scans finish in.
    std::vector<QList<WorkspaceIndexedSymbol>> perCandidate(count);
    std::atomic<size_t> next = 0;
    std::atomic<bool> stopped = false;
    auto work = [&] {
        for (;;) {
            if (stopped.load() || isCancelled()) {
                stopped = true;
                return;
            }
            // The atomic increment gives each index to one thread alone, so the slots of
            // perCandidate need no lock.
            const size_t index = next++;
            if (index >= count)
                return;
            perCandidate[index] = symbolsOf(candidates[index]);
        }
    };

    // Helpers scan beside this thread, so at most `limit` scans run at once.
    struct Helper final : QRunnable {
        std::function<void()> work;
        std::mutex* mutex = nullptr;
        std::condition_variable* finished = nullptr;
        bool done = false;
        void run() override
        {
            work();
            // The notification stays inside the lock. Were it sent after unlocking, scanSymbols
            // could already see done, return and destroy the condition variable.
            std::lock_guard lock(*mutex);
            done = true;
            finished->notify_all();
        }
    };
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::unique_ptr<Helper>> helpers;
    // Counts from 1 because the calling thread is a scanner itself: a limit of 4 makes 3 helpers.
    for (size_t i = 1; i < limit; ++i) {
        auto helper = std::make_unique<Helper>();
        // The unique_ptr owns the helper, so the pool must not delete it after run.
        helper->setAutoDelete(false);
        helper->work = work;
        helper->mutex = &mutex;
        helper->finished = &finished;
        scanPool().start(helper.get());
        helpers.push_back(std::move(helper));
    }
    work();
    // A helper still queued has nothing left to do; one that started is waited for.
    std::vector<Helper*> started;
    for (const auto& helper : helpers) {
        // tryTake succeeds only before a helper has started. The work refers to locals of this
        // function, so each started helper must end before the return.
        if (!scanPool().tryTake(helper.get()))
            started.push_back(helper.get());
    }
    {
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return std::all_of(started.begin(), started.end(), [](const Helper* h) { return h->done; }); });
    }
    // Slots may be unfilled after a stop, so the partial result is dropped.
    if (stopped.load() || isCancelled())
        return std::nullopt;

    QList<WorkspaceIndexedSymbol> symbols;
    qsizetype total = 0;
    for (const auto& found : perCandidate)
        total += found.size();
    symbols.reserve(total);
    for (auto& found : perCandidate)
        symbols.append(std::move(found));
    return symbols;
}

} // namespace WorkspaceIndexing
