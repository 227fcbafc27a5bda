#pragma once

#include "LSPDomain/LSPClock.h"
#include "LSPDomain/LanguageServerRegistry.h"

#include <QFuture>
#include <QHash>
#include <QThreadPool>
#include <QUrl>

#include <memory>
#include <optional>

namespace LSPApplication {

struct WorkspaceRootResolution {
    enum class Kind { projectMarker, versionControl, standaloneDocument };
    QUrl root;
    Kind kind = Kind::projectMarker;
    bool operator==(const WorkspaceRootResolution&) const = default;
};

// Finds a file's project root for its language's server: the nearest folder holding one of the
// server's root markers (widened to the outermost folder above it with a workspace marker; for a
// server whose workspace markers need a repository, no higher than the file's repository), else
// the nearest ".git" or ".hg", else the file's own folder for servers that take single files.
// Never the home folder, "/" or anything above home; at most 64 folders. Answers are cached per
// server and folder for `entryLifetime`; a full cache is emptied at once.
//
// `resolve` runs on the resolver's own worker, one resolution at a time; the synchronous form is
// for callers already off the main thread.
class WorkspaceRootResolver {
public:
    static constexpr int maximumWalkDepth = 64;

    WorkspaceRootResolver(LSPDomain::LanguageServerRegistry registry, LSPDomain::LSPClock::Duration entryLifetime,
        qsizetype maximumCacheEntries, std::shared_ptr<LSPDomain::LSPClock> clock = LSPDomain::LSPClock::system(),
        std::optional<QString> homePath = std::nullopt);
    ~WorkspaceRootResolver();

    // 60 s entries, 2048 of them, over the default registry.
    static WorkspaceRootResolver& shared();

    QFuture<std::optional<WorkspaceRootResolution>> resolve(const QUrl& fileURL, EditorDomain::EditorLanguageIdentifier language);
    std::optional<WorkspaceRootResolution> resolveSync(const QUrl& fileURL, EditorDomain::EditorLanguageIdentifier language);
    void clearCache();
    qsizetype cacheSize() const;

    std::optional<WorkspaceRootResolution> resolveRoot(const QString& startDirectory, const LSPDomain::LanguageServerDescriptor& descriptor) const;
    QStringList ancestorDirectories(const QString& startDirectory) const;

private:
    struct CacheEntry {
        std::optional<WorkspaceRootResolution> resolution;
        LSPDomain::LSPClock::TimePoint storedAt;
    };

    LSPDomain::LanguageServerRegistry registry_;
    LSPDomain::LSPClock::Duration entryLifetime_;
    qsizetype maximumCacheEntries_;
    std::shared_ptr<LSPDomain::LSPClock> clock_;
    QString home_;
    QHash<QPair<QString, QString>, CacheEntry> cache_;
    mutable QMutex mutex_; // the worker and synchronous callers share the cache
    QThreadPool executor_;
};

} // namespace LSPApplication
