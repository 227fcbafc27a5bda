/*
 * Polls a folder's git metadata on one shared thread and delivers what it finds to streams living
 * on other threads. events() builds a poller, moves it to that thread, connects it to a new stream
 * and queues its start; from then on each poll emits an event and arms the timer for the next. The
 * last signature belongs to the poller, so streams of the same monitor compare independently.
 */
#include "GitInfrastructure/LocalGitRepositoryMonitor.h"

#include <QDir>
#include <QThread>

#include "Common/DrainedAtExit.h"
#include "GitInfrastructure/RepositoryPoller.h"

namespace GitInfrastructure {

using namespace GitDomain;

// The folder is read from the member because the parameter has already been moved from. The timer
// is a child of the poller, so moveToThread takes it along.
RepositoryPoller::RepositoryPoller(QUrl workspaceURL, std::chrono::nanoseconds interval, std::shared_ptr<const RepositoryFileSystem> fileSystem)
    : workspaceURL_(std::move(workspaceURL))
    , folder_(workspaceURL_.toLocalFile())
    , fileSystem_(std::move(fileSystem))
    , timer_(this)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    // Rounds up, so the pause is never shorter than asked: 1,500,000 ns becomes 2 ms. The floor of
    // 1 ms keeps an interval of 0 from polling without pause.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(interval);
    timer_.setInterval(std::max(milliseconds, std::chrono::milliseconds(1)));
    connect(&timer_, &QTimer::timeout, this, &RepositoryPoller::poll);
}

QThread& RepositoryPoller::pollingThread()
{
    // The first caller creates and starts the thread, and later callers share it. At exit quit()
    // ends its event loop and wait() blocks until a running poll has finished.
    static QThread* const thread = [] {
        auto* made = new QThread;
        made->setObjectName(QStringLiteral("tolva.git.monitor"));
        made->start();
        Common::runBeforeExit([made] {
            made->quit();
            made->wait();
        });
        return made;
    }();
    return *thread;
}

void RepositoryPoller::start() { poll(); }

void RepositoryPoller::poll()
{
    const RepositorySignature signature = RepositorySignature::capture(folder_, *fileSystem_);
    GitRepositoryWatchReason reason = GitRepositoryWatchReason::initial;
    if (previous_) {
        // Tested before the general comparison so that a new repository gets its own reason.
        if (!previous_->exists && signature.exists)
            reason = GitRepositoryWatchReason::repositoryCreated;
        else if (*previous_ != signature)
            reason = GitRepositoryWatchReason::repositoryMetadataChanged;
        else
            reason = GitRepositoryWatchReason::periodicRefresh;
    }
    previous_ = signature;
    emit polled(GitRepositoryWatchEvent{workspaceURL_, reason, QDateTime::currentDateTimeUtc()});
    // The pause runs from the end of a poll, so a slow disk never stacks polls up.
    timer_.start();
}

LocalGitRepositoryMonitor::LocalGitRepositoryMonitor(const QUrl& workspaceURL, quint64 intervalNanoseconds,
                                                     std::shared_ptr<const RepositoryFileSystem> fileSystem)
    : workspaceURL_(QUrl::fromLocalFile(QDir::cleanPath(workspaceURL.toLocalFile())))
    , intervalNanoseconds_(intervalNanoseconds)
    , fileSystem_(std::move(fileSystem))
{
}

std::unique_ptr<GitApplication::GitRepositoryEventStream> LocalGitRepositoryMonitor::events()
{
    auto stream = std::make_unique<GitApplication::GitRepositoryEventStream>();
    auto* poller = new RepositoryPoller(workspaceURL_, std::chrono::nanoseconds(intervalNanoseconds_), fileSystem_);
    // The move must come before start(): a QTimer can only be started from the thread it lives in.
    // It also requires a poller without a parent.
    poller->moveToThread(&RepositoryPoller::pollingThread());
    QObject::connect(poller, &RepositoryPoller::polled, stream.get(), &GitApplication::GitRepositoryEventStream::eventArrived,
                     Qt::QueuedConnection);
    // deleteLater is safe from the consumer's thread: the poller goes on its own thread, after
    // any poll already running there.
    QObject::connect(stream.get(), &GitApplication::GitRepositoryEventStream::ending, poller, &QObject::deleteLater, Qt::DirectConnection);
    // Queued last, once the connections exist, so the first event cannot be missed.
    QMetaObject::invokeMethod(poller, &RepositoryPoller::start, Qt::QueuedConnection);
    return stream;
}

} // namespace GitInfrastructure
