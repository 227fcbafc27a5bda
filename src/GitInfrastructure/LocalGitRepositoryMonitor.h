#pragma once

#include <memory>

#include <QUrl>

#include "GitApplication/GitRepositoryMonitor.h"
#include "GitInfrastructure/RepositorySignature.h"

namespace GitInfrastructure {

// Tells when a folder's git metadata may have changed by polling its `RepositorySignature`:
// every stream polls on the shared monitor thread, first at once (`initial`), then once per
// interval, one event per poll: `repositoryCreated` when ".git" appeared, else
// `repositoryMetadataChanged` when the signature differs, else `periodicRefresh`. A stream stops
// polling when its consumer destroys it; the monitor itself only holds configuration, so
// releasing it leaves running streams alone.
class LocalGitRepositoryMonitor final : public GitApplication::GitRepositoryMonitor {
public:
    static constexpr quint64 defaultIntervalNanoseconds = 1'000'000'000;

    explicit LocalGitRepositoryMonitor(const QUrl& workspaceURL, quint64 intervalNanoseconds = defaultIntervalNanoseconds,
                                       std::shared_ptr<const RepositoryFileSystem> fileSystem = RepositoryFileSystem::local());

    const QUrl& workspaceURL() const { return workspaceURL_; }
    quint64 intervalNanoseconds() const { return intervalNanoseconds_; }

    std::unique_ptr<GitApplication::GitRepositoryEventStream> events() override;

private:
    QUrl workspaceURL_;
    quint64 intervalNanoseconds_;
    std::shared_ptr<const RepositoryFileSystem> fileSystem_;
};

} // namespace GitInfrastructure
