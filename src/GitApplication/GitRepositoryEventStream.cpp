/*
 * Registers the event type as a stream is built and announces the end as it is destroyed.
 */
#include "GitApplication/GitRepositoryEventStream.h"

namespace GitApplication {

GitRepositoryEventStream::GitRepositoryEventStream(QObject* parent) : QObject(parent)
{
    // Queued delivery copies signal arguments through the meta-type system.
    qRegisterMetaType<GitDomain::GitRepositoryWatchEvent>();
}

GitRepositoryEventStream::~GitRepositoryEventStream() { emit ending(); }

} // namespace GitApplication
