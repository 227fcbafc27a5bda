/*
 * Turns a file and its language into a workspace root by walking up the parent folders and testing
 * their entries against the server's markers. The asynchronous entry queues the synchronous one on
 * a single worker thread. That one finds the server's descriptor, then checks the cache under the
 * mutex and walks the disk on a miss. The walk itself touches neither cache nor mutex.
 */
#include "LSPApplication/WorkspaceRootResolver.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPromise>

namespace LSPApplication {

using namespace LSPDomain;

WorkspaceRootResolver::WorkspaceRootResolver(LanguageServerRegistry registry, LSPClock::Duration entryLifetime,
    qsizetype maximumCacheEntries, std::shared_ptr<LSPClock> clock, std::optional<QString> homePath)
    : registry_(std::move(registry)), entryLifetime_(entryLifetime), maximumCacheEntries_(maximumCacheEntries),
      clock_(std::move(clock)), home_(QDir::cleanPath(homePath.value_or(QDir::homePath())))
{
    executor_.setMaxThreadCount(1);
}

// Queued jobs hold a raw this and use the cache and mutex, so they must finish before the members
// go.
WorkspaceRootResolver::~WorkspaceRootResolver() { executor_.waitForDone(); }

WorkspaceRootResolver& WorkspaceRootResolver::shared()
{
    static WorkspaceRootResolver resolver(LanguageServerRegistry::defaultRegistry(), std::chrono::seconds(60), 2048);
    return resolver;
}

QFuture<std::optional<WorkspaceRootResolution>> WorkspaceRootResolver::resolve(const QUrl& fileURL, EditorDomain::EditorLanguageIdentifier language)
{
    // QPromise can only be moved; sharing it keeps the job's lambda copyable and the promise alive
    // until the job ends.
    auto promise = std::make_shared<QPromise<std::optional<WorkspaceRootResolution>>>();
    promise->start();
    auto future = promise->future();
    executor_.start([this, promise, fileURL, language] {
        promise->addResult(resolveSync(fileURL, language));
        promise->finish();
    });
    return future;
}

std::optional<WorkspaceRootResolution> WorkspaceRootResolver::resolveSync(const QUrl& fileURL, EditorDomain::EditorLanguageIdentifier language)
{
    const auto descriptor = registry_.descriptor(language);
    if (!descriptor)
        return std::nullopt;
    // Cleaning first lets "/p/src/../src/x.cpp" and "/p/src/x.cpp" share the entry for "/p/src".
    const QString directory = QFileInfo(QDir::cleanPath(fileURL.toLocalFile())).path();
    // Returns before the cache is touched, so a folder created later is found on the next call.
    if (!QFileInfo::exists(directory))
        return std::nullopt;
    const auto key = qMakePair(descriptor->id, directory);
    // Held through the disk walk as well, so a second caller for the same folder waits and then
    // reads the first one's answer.
    QMutexLocker lock(&mutex_);
    const auto now = clock_->now();
    // With a 60 s lifetime an entry is used at 59 s and resolved again at 60 s. A stored "no root"
    // answer is a hit too.
    if (const auto it = cache_.find(key); it != cache_.end() && now - it->storedAt < entryLifetime_)
        return it->resolution;
    auto answer = resolveRoot(directory, *descriptor);
    // Expired entries still count towards the limit. At 2048 entries any miss, even one for an
    // expired key, leaves just the new entry.
    if (cache_.size() >= maximumCacheEntries_)
        cache_.clear();
    cache_.insert(key, { answer, now });
    return answer;
}

void WorkspaceRootResolver::clearCache()
{
    // Waits for a walk in progress, so the answer it stores is cleared too.
    QMutexLocker lock(&mutex_);
    cache_.clear();
}

qsizetype WorkspaceRootResolver::cacheSize() const
{
    QMutexLocker lock(&mutex_);
    return cache_.size();
}

// Nearest folder first, so a higher index means further out. With home "/home/u", "/home/u/p/src"
// gives "/home/u/p/src" and "/home/u/p"; starting at home gives an empty list.
QStringList WorkspaceRootResolver::ancestorDirectories(const QString& startDirectory) const
{
    QStringList list;
    QString current = QDir::cleanPath(startDirectory);
    while (list.size() < maximumWalkDepth) {
        if (current == home_ || current == u"/")
            break;
        list.append(current);
        const QString parent = QDir::cleanPath(current + QStringLiteral("/.."));
        if (parent == current)
            break;
        current = parent;
    }
    return list;
}

std::optional<WorkspaceRootResolution> WorkspaceRootResolver::resolveRoot(
    const QString& startDirectory, const LanguageServerDescriptor& descriptor) const
{
    const QStringList folders = ancestorDirectories(startDirectory);
    QHash<QString, QStringList> listings; // suffix patterns list each folder once per walk
    const auto present = [&](const QString& marker, const QString& folder) {
        // A leading "*" means a suffix match on entry names: "*.abc" matches "x.abc",
        // case-sensitively.
        if (marker.startsWith(u'*')) {
            auto it = listings.find(folder);
            if (it == listings.end())
                it = listings.insert(folder, QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
            const QString suffix = marker.mid(1);
            return std::any_of(it->begin(), it->end(), [&](const QString& name) { return name.endsWith(suffix); });
        }
        // exists() follows links and is false for a dangling one, so isSymLink lets that count as
        // present.
        return QFileInfo::exists(folder + u'/' + marker) || QFileInfo(folder + u'/' + marker).isSymLink();
    };
    const auto repositoryIndex = [&]() -> std::optional<qsizetype> {
        for (qsizetype i = 0; i < folders.size(); ++i)
            if (present(".git", folders[i]) || present(".hg", folders[i]))
                return i;
        return std::nullopt;
    };
    if (!descriptor.rootMarkers.isEmpty()) {
        for (qsizetype i = 0; i < folders.size(); ++i) {
            const bool hit = std::any_of(descriptor.rootMarkers.begin(), descriptor.rootMarkers.end(),
                [&](const QString& marker) { return present(marker, folders[i]); });
            if (!hit)
                continue;
            QString root = folders[i];
            if (!descriptor.workspaceMarkers.isEmpty()) {
                // The outermost folder with a workspace marker, no higher than the file's
                // repository (a submodule's ".git" file ends its own); without a repository,
                // markers every module folder carries say nothing.
                qsizetype outermost = folders.size() - 1;
                // Without a repository the -1 keeps the loop below from running, and the marker
                // folder stays the root.
                if (descriptor.workspaceMarkersNeedRepository)
                    outermost = repositoryIndex().value_or(-1);
                // Goes from the outside in and stops at the first hit. For folders a/src, a and
                // the one above, with the root marker in a (i = 1), only index 2 is tested; a
                // repository at index 1 leaves a as the root.
                for (qsizetype j = outermost; j > i; --j) {
                    const bool workspace = std::any_of(descriptor.workspaceMarkers.begin(), descriptor.workspaceMarkers.end(),
                        [&](const QString& marker) { return present(marker, folders[j]); });
                    if (workspace) {
                        root = folders[j];
                        break;
                    }
                }
            }
            return WorkspaceRootResolution { QUrl::fromLocalFile(root), WorkspaceRootResolution::Kind::projectMarker };
        }
    }
    // Reached when the server has no root markers or no folder holds one; the nearest repository
    // wins.
    for (const QString& folder : folders)
        if (present(".git", folder) || present(".hg", folder))
            return WorkspaceRootResolution { QUrl::fromLocalFile(folder), WorkspaceRootResolution::Kind::versionControl };
    if (descriptor.singleFileSupport)
        return WorkspaceRootResolution { QUrl::fromLocalFile(QDir::cleanPath(startDirectory)), WorkspaceRootResolution::Kind::standaloneDocument };
    return std::nullopt;
}

} // namespace LSPApplication
