#pragma once

#include <QObject>

#include "GitDomain/GitRepositoryWatchEvent.h"

namespace GitApplication {

// One consumer's stream of repository-change events. Events arrive as queued signals on the
// thread the stream lives in, none dropped; destroying the stream ends it and stops whatever
// produces its events.
class GitRepositoryEventStream : public QObject {
    Q_OBJECT
public:
    explicit GitRepositoryEventStream(QObject* parent = nullptr);
    ~GitRepositoryEventStream() override;

Q_SIGNALS:
    void eventArrived(const GitDomain::GitRepositoryWatchEvent& event);
    // Emitted from the destructor, before the stream is gone: the producer lets go here.
    void ending();
};

} // namespace GitApplication

Q_DECLARE_METATYPE(GitDomain::GitRepositoryWatchEvent)
