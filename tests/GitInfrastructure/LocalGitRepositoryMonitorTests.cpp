#include "GitServiceTestSupport.h"

#include <atomic>
#include <functional>

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "EventLoopTestSupport.h"
#include "GitInfrastructure/LocalGitRepositoryMonitor.h"

using namespace GitDomain;
using namespace GitInfrastructure;
using GitTestSupport::GitTestRepository;
using Reason = GitRepositoryWatchReason;

namespace {

// The local file system, counting what a poll reads.
class CountingFileSystem final : public RepositoryFileSystem {
public:
    std::optional<Item> item(const QString& path) const override
    {
        ++items;
        return RepositoryFileSystem::local()->item(path);
    }
    std::optional<QByteArray> read(const QString& path) const override
    {
        ++reads;
        return RepositoryFileSystem::local()->read(path);
    }
    mutable std::atomic<int> items{0};
    mutable std::atomic<int> reads{0};
};

// Collects a stream's events on the main thread.
struct Collector {
    explicit Collector(std::unique_ptr<GitApplication::GitRepositoryEventStream> events) : stream(std::move(events))
    {
        QObject::connect(stream.get(), &GitApplication::GitRepositoryEventStream::eventArrived, stream.get(),
                         [this](const GitRepositoryWatchEvent& event) { received << event; });
    }
    // The reason of the next event; waits on the event loop for it.
    std::optional<Reason> next()
    {
        if (!Testing::processEventsUntil([&] { return taken < received.size(); }))
            return std::nullopt;
        return received[taken++].reason;
    }
    // The number of events delivered so far.
    qsizetype mark()
    {
        Testing::drainPostedEvents();
        return received.size();
    }
    // The reasons of the events since `from`, once two more polls have run: a change finished
    // before the call is seen by one of them at the latest.
    QList<Reason> reasonsSince(qsizetype from)
    {
        const qsizetype now = mark();
        EXPECT_TRUE(Testing::processEventsUntil([&] { return received.size() >= now + 2; }));
        QList<Reason> reasons;
        for (qsizetype i = from; i < received.size(); ++i)
            reasons << received[i].reason;
        return reasons;
    }
    std::unique_ptr<GitApplication::GitRepositoryEventStream> stream;
    QList<GitRepositoryWatchEvent> received;
    qsizetype taken = 0;
};

constexpr quint64 shortInterval = 20'000'000; // 20 ms

// A named pipe where git keeps a file. On the way out it lets go of any reader stuck opening it
// (a read-write open is both ends of the pipe), then takes the name away, so a faulty build fails
// its test instead of hanging the shared monitor thread for good.
struct Fifo {
    explicit Fifo(QString at) : path(std::move(at)) { EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }
    ~Fifo()
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ::unlink(QFile::encodeName(path).constData());
        if (fd >= 0)
            ::close(fd);
    }
    const QString path;
};

} // namespace

TEST(LocalGitRepositoryMonitor, ReasonsFollowTheRepositorysMetadata)
{
    GitTestRepository repository;
    const QString folder = repository.sandbox() + "/later";
    QDir().mkpath(folder);
    LocalGitRepositoryMonitor monitor(QUrl::fromLocalFile(folder + "/sub/.."), shortInterval);
    Collector events(monitor.events());
    EXPECT_EQ(events.next(), Reason::initial);
    EXPECT_EQ(events.received.first().workspaceURL, QUrl::fromLocalFile(folder));
    EXPECT_EQ(events.next(), Reason::periodicRefresh);

    // Each step's events: creating the repository, staging and committing change the metadata,
    // editing a work-tree file changes none, removing ".git" counts as a metadata change.
    auto step = [&](const std::function<void()>& change) {
        const qsizetype from = events.mark();
        change();
        return events.reasonsSince(from);
    };
    const QList<Reason> created = step([&] { repository.git({"init", "-q", "-b", "main", folder}); });
    EXPECT_EQ(created.count(Reason::repositoryCreated), 1) << created.size();
    EXPECT_FALSE(created.contains(Reason::initial));
    repository.write("../later/a.txt", "a\n");
    EXPECT_TRUE(step([&] { repository.git({"-C", folder, "add", "a.txt"}); }).contains(Reason::repositoryMetadataChanged));
    EXPECT_TRUE(step([&] { repository.git({"-C", folder, "commit", "-q", "-m", "one"}); }).contains(Reason::repositoryMetadataChanged));
    const QList<Reason> edited = step([&] { repository.write("../later/a.txt", "edited\n"); });
    EXPECT_EQ(edited.count(Reason::periodicRefresh), edited.size());
    EXPECT_TRUE(step([&] { QDir(folder + "/.git").removeRecursively(); }).contains(Reason::repositoryMetadataChanged));
    const QList<Reason> still = step([] {});
    EXPECT_EQ(still.count(Reason::periodicRefresh), still.size());
}

TEST(LocalGitRepositoryMonitor, ResolvesALinkedWorktreesGitDirectories)
{
    GitTestRepository repository;
    repository.commitAll("first");
    repository.git({"branch", "topic"});
    const QString worktree = repository.sandbox() + "/wt";
    repository.git({"worktree", "add", "-q", worktree, "topic"});
    // git writes absolute paths; a relative "gitdir:" and "commondir" must resolve the same way.
    const QString gitDir = repository.absolute(".git/worktrees/wt");
    QFile dotGit(worktree + "/.git");
    ASSERT_TRUE(dotGit.open(QIODevice::WriteOnly | QIODevice::Truncate));
    dotGit.write("gitdir: \t../repo/.git/worktrees/wt \n");
    dotGit.close();
    EXPECT_EQ(repository.read(".git/worktrees/wt/commondir").trimmed(), "../..");

    const auto& fileSystem = *RepositoryFileSystem::local();
    EXPECT_EQ(RepositorySignature::GitDirs::resolve(worktree + "/.git", fileSystem),
              (RepositorySignature::GitDirs{gitDir, repository.absolute(".git")}));
    EXPECT_EQ(RepositorySignature::GitDirs::resolve(repository.absolute(".git"), fileSystem),
              (RepositorySignature::GitDirs{repository.absolute(".git"), repository.absolute(".git")}));

    // Dates come from the worktree's own HEAD and index and the main repository's refs.
    const RepositorySignature signature = RepositorySignature::capture(worktree, fileSystem);
    EXPECT_TRUE(signature.exists);
    EXPECT_EQ(signature.headDate, fileSystem.item(gitDir + "/HEAD")->modifiedNanoseconds);
    EXPECT_EQ(signature.indexDate, fileSystem.item(gitDir + "/index")->modifiedNanoseconds);
    EXPECT_EQ(signature.refsHeadsDate, fileSystem.item(repository.absolute(".git/refs/heads"))->modifiedNanoseconds);
    EXPECT_EQ(signature.worktreesDate, fileSystem.item(repository.absolute(".git/worktrees"))->modifiedNanoseconds);
    EXPECT_FALSE(signature.packedRefsDate.has_value());

    // Committing in the main checkout moves the shared refs the worktree's signature reads.
    repository.commitAll("second");
    EXPECT_NE(RepositorySignature::capture(worktree, fileSystem).refsHeadsDate, signature.refsHeadsDate);

    // A ".git" file naming no git directory: there, but no dates.
    ASSERT_TRUE(dotGit.open(QIODevice::WriteOnly | QIODevice::Truncate));
    dotGit.write("\n\nnot a gitdir line\n");
    dotGit.close();
    EXPECT_EQ(RepositorySignature::capture(worktree, fileSystem), (RepositorySignature{true}));
    EXPECT_EQ(RepositorySignature::GitDirs::resolve(worktree + "/.git", fileSystem), std::nullopt);
    EXPECT_EQ(RepositorySignature::capture(repository.sandbox() + "/none", fileSystem), RepositorySignature{});
}

// A ".git" or a "commondir" that is a pipe is read as no file at all: the poll goes on, and so do
// the other workspaces' streams that share its thread.
TEST(LocalGitRepositoryMonitor, APipeInPlaceOfGitMetadataHoldsNoStream)
{
    GitTestRepository repository;
    repository.commitAll("first");
    const QString worktree = repository.sandbox() + "/wt";
    repository.git({"worktree", "add", "-q", "-b", "topic", worktree});
    const QString gitDir = repository.absolute(".git/worktrees/wt");
    const QString piped = repository.sandbox() + "/piped";
    QDir().mkpath(piped);
    QFile::remove(gitDir + "/commondir");
    const auto& fileSystem = *RepositoryFileSystem::local();
    const struct {
        const char* name;
        QString folder;
        QString pipe;
        bool readsOwnDates; // the worktree's own HEAD still dates the signature
    } cases[] = {
        {"a .git pipe", piped, piped + "/.git", false},
        {"a commondir pipe", worktree, gitDir + "/commondir", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fifo fifo(c.pipe);
        LocalGitRepositoryMonitor pipedMonitor(QUrl::fromLocalFile(c.folder), shortInterval);
        Collector pipedEvents(pipedMonitor.events());
        LocalGitRepositoryMonitor healthy(repository.url(), shortInterval);
        Collector healthyEvents(healthy.events());
        // Asserted, so a stuck poll ends the test before it is read again here.
        ASSERT_EQ(pipedEvents.next(), Reason::initial);
        ASSERT_EQ(healthyEvents.next(), Reason::initial);
        ASSERT_EQ(healthyEvents.next(), Reason::periodicRefresh);
        ASSERT_EQ(pipedEvents.next(), Reason::periodicRefresh);

        const RepositorySignature signature = RepositorySignature::capture(c.folder, fileSystem);
        EXPECT_TRUE(signature.exists);
        EXPECT_EQ(signature.headDate, c.readsOwnDates ? std::optional(fileSystem.item(gitDir + "/HEAD")->modifiedNanoseconds) : std::nullopt);
        EXPECT_FALSE(signature.refsHeadsDate.has_value());
    }
}

TEST(LocalGitRepositoryMonitor, AStreamStopsPollingWhenItsConsumerLetsGo)
{
    GitTestRepository repository;
    repository.commitAll("first");
    const auto counting = std::make_shared<CountingFileSystem>();
    auto monitor = std::make_unique<LocalGitRepositoryMonitor>(repository.url(), shortInterval, counting);
    auto first = std::make_unique<Collector>(monitor->events());
    EXPECT_EQ(first->next(), Reason::initial);
    // Releasing the monitor leaves the stream running.
    monitor.reset();
    EXPECT_EQ(first->next(), Reason::periodicRefresh);

    // Destroying the stream deletes its poller on the monitor thread, which lets go of its file
    // system: nothing polls any more.
    first.reset();
    EXPECT_TRUE(Testing::processEventsUntil([&] { return counting.use_count() == 1; }));
    // Every poll of an ordinary checkout read the ".git" item and six dates, and no file.
    const int items = counting->items;
    EXPECT_GE(items, 14);
    EXPECT_EQ(items % 7, 0);
    EXPECT_EQ(counting->reads, 0);

    // A new stream starts over with `initial`.
    LocalGitRepositoryMonitor again(repository.url(), shortInterval, counting);
    Collector second(again.events());
    EXPECT_EQ(second.next(), Reason::initial);
}
