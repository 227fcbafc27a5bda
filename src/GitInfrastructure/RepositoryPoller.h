#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QObject>
#include <QTimer>
#include <QUrl>

#include "GitApplication/GitRepositoryEventStream.h"
#include "GitInfrastructure/RepositorySignature.h"

namespace GitInfrastructure {

// One stream's polling on the monitor thread: captures a signature at once and then once per
// interval, and emits an event for each capture. It holds copies of what it needs, never the
// monitor, and is deleted when its stream ends.
class RepositoryPoller : public QObject {
    Q_OBJECT
public:
    RepositoryPoller(QUrl workspaceURL, std::chrono::nanoseconds interval, std::shared_ptr<const RepositoryFileSystem> fileSystem);

    // The thread every stream's poller lives on.
    static QThread& pollingThread();

    // Runs on the poller's thread.
    void start();

signals:
    void polled(const GitDomain::GitRepositoryWatchEvent& event);

private:
    void poll();

    QUrl workspaceURL_;
    QString folder_;
    std::shared_ptr<const RepositoryFileSystem> fileSystem_;
    std::optional<RepositorySignature> previous_;
    QTimer timer_;
};

} // namespace GitInfrastructure
