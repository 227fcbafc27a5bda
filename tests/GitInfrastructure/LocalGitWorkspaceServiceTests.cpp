#include "GitServiceTestSupport.h"

#include <sys/resource.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

#include "GitInfrastructure/LocalGitWorkspaceService.h"

using namespace GitDomain;
using namespace GitInfrastructure;
using GitTestSupport::GitTestRepository;

namespace {

// Makes a repository with one commit in `path` (created), with the fixture's isolated git.
void makeRepository(const GitTestRepository& fixture, const QString& path)
{
    QDir().mkpath(path);
    fixture.git({"init", "-q", "-b", "main", path});
    fixture.git({"-C", path, "commit", "-q", "--allow-empty", "-m", "first"});
}

QStringList sectionFolders(const GitWorkspaceSnapshot& snapshot)
{
    QStringList folders;
    for (const GitRepositorySection& section : snapshot.sections)
        folders << section.snapshot.repository.workspaceURL.toLocalFile();
    return folders;
}

} // namespace

TEST(LocalGitWorkspaceService, RepositoryIDsAreFnv1a64OfThePath)
{
    EXPECT_EQ(LocalGitWorkspaceService::repositoryID("/tmp/repo").rawValue, "72efbd138b629fe8");
    EXPECT_EQ(LocalGitWorkspaceService::repositoryID("").rawValue, "cbf29ce484222325");
    EXPECT_EQ(LocalGitWorkspaceService::repositoryID("a").rawValue, "af63dc4c8601ec8c");
}

TEST(LocalGitWorkspaceService, FindsEachRepositoryOnceWithItsSection)
{
    GitTestRepository repository; // the fixture's own repository, under sandbox/repo
    repository.write("src/main.c", "int main;\n");
    repository.commitAll("first");
    repository.git({"branch", "topic"});
    repository.write("src/main.c", "int main(void);\n");
    repository.git({"stash", "push", "-q", "-m", "wip"});
    repository.write("untracked.txt", "u\n");
    const QString sandbox = repository.sandbox();
    makeRepository(repository, sandbox + "/repo10");
    makeRepository(repository, sandbox + "/repo9");
    makeRepository(repository, sandbox + "/.hidden");
    makeRepository(repository, sandbox + "/node_modules");
    makeRepository(repository, sandbox + "/plain/deeper"); // two levels down: not probed
    makeRepository(repository, repository.absolute("vendor/nested")); // below a repository: not probed
    QFile::link(sandbox + "/repo9", sandbox + "/linked");

    const LocalGitService::Options options{std::nullopt, repository.environment()};
    // The root given twice in other forms, and a subfolder of the first repository: each
    // repository still has one section.
    const LocalGitWorkspaceService service({QUrl::fromLocalFile(sandbox), QUrl::fromLocalFile(sandbox + "/"),
                                            QUrl::fromLocalFile(sandbox + "/repo/../repo10/.."), QUrl::fromLocalFile(repository.absolute("src"))},
                                           options);
    EXPECT_EQ(service.workspaceURLs(), (QList<QUrl>{QUrl::fromLocalFile(sandbox), QUrl::fromLocalFile(repository.absolute("src"))}));

    const GitWorkspaceSnapshot snapshot = await(service.snapshot());
    // Natural order: repo9 before repo10; the hidden folder is probed, node_modules and the
    // symbolic link are not.
    EXPECT_EQ(sectionFolders(snapshot), QStringList({sandbox + "/.hidden", repository.path(), sandbox + "/repo9", sandbox + "/repo10"}));
    EXPECT_EQ(await(service.repositoryRoots()),
              (QList<QUrl>{QUrl::fromLocalFile(sandbox + "/.hidden"), repository.url(), QUrl::fromLocalFile(sandbox + "/repo9"),
                           QUrl::fromLocalFile(sandbox + "/repo10")}));

    const GitRepositorySection& main = snapshot.sections[1];
    EXPECT_EQ(main.id, LocalGitWorkspaceService::repositoryID(repository.path()));
    EXPECT_EQ(main.snapshot.repository.currentBranch, "main");
    ASSERT_EQ(main.snapshot.resources.size(), 2); // the nested repository and the untracked file
    EXPECT_EQ(main.commits.size(), 1);
    EXPECT_EQ(main.commits.first().subject, "first");
    ASSERT_EQ(main.stashes.size(), 1);
    EXPECT_EQ(main.stashes.first().message, "On main: wip");
    ASSERT_EQ(main.branches.size(), 4);
    EXPECT_EQ(main.branches[1].children.size(), 2); // main and topic
    const GitRepositorySection& repo9 = snapshot.sections[2];
    EXPECT_TRUE(repo9.stashes.isEmpty());
    EXPECT_EQ(repo9.commits.size(), 1);

    // The same folders give the same ids, and an id finds its repository's service.
    EXPECT_EQ(await(service.snapshot()).sections.at(2).id, repo9.id);
    const auto found = await(service.service(repo9.id));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ((*found)->workspaceURL(), QUrl::fromLocalFile(sandbox + "/repo9"));
    EXPECT_EQ(await(service.service(GitRepositoryID{"0"})), std::nullopt);
}

TEST(LocalGitWorkspaceService, ARootInsideARepositoryYieldsItsTopLevel)
{
    GitTestRepository repository;
    repository.write("a/b/file.txt", "x\n");
    repository.commitAll("first");
    const LocalGitService::Options options{std::nullopt, repository.environment()};
    const GitWorkspaceSnapshot snapshot = await(LocalGitWorkspaceService({QUrl::fromLocalFile(repository.absolute("a"))}, options).snapshot());
    EXPECT_EQ(sectionFolders(snapshot), QStringList{repository.path()});

    // No roots, a folder outside any repository, and a folder that is gone: no sections.
    EXPECT_TRUE(await(LocalGitWorkspaceService({}, options).snapshot()).isEmpty());
    EXPECT_TRUE(await(LocalGitWorkspaceService({QUrl::fromLocalFile(repository.sandbox() + "/home")}, options).snapshot()).isEmpty());
    EXPECT_TRUE(await(LocalGitWorkspaceService({QUrl::fromLocalFile(repository.sandbox() + "/gone")}, options).snapshot()).isEmpty());
}

// A repository git refuses is named with git's reason, not taken for no repository: one whose
// index git cannot read, and one another user owns, named by its top from a folder inside it,
// with the safe.directory command git gives; a plain folder is neither.
TEST(LocalGitWorkspaceService, ARepositoryGitRefusesIsNamedWithGitsReason)
{
    GitTestRepository repository;
    repository.commitAll("first");
    const QString sandbox = repository.sandbox();
    makeRepository(repository, sandbox + "/corrupt");
    QFile index(sandbox + "/corrupt/.git/index");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.write(QByteArray(100, 'x'));
    index.close();
    makeRepository(repository, sandbox + "/foreign/src");
    QDir().mkpath(sandbox + "/plain");
    const bool owned = geteuid() == 0 && QProcess::execute("chown", {"-R", "12345:12345", sandbox + "/foreign/src"}) == 0;
    const QString foreign = sandbox + "/foreign/src";
    QDir().mkpath(foreign + "/deep");

    const LocalGitService::Options options{std::nullopt, repository.environment()};
    const LocalGitWorkspaceService service({QUrl::fromLocalFile(sandbox), QUrl::fromLocalFile(foreign + "/deep")}, options);
    const GitWorkspaceSnapshot snapshot = await(service.snapshot());
    EXPECT_EQ(sectionFolders(snapshot), QStringList{repository.path()});
    // git names the top of the one whose index it cannot read, not of the other.
    EXPECT_EQ(await(service.repositoryRoots()), (QList<QUrl>{QUrl::fromLocalFile(sandbox + "/corrupt"), repository.url()}));
    ASSERT_EQ(snapshot.unreadable.size(), owned ? 2 : 1);
    EXPECT_EQ(snapshot.unreadable[0].folder, QUrl::fromLocalFile(sandbox + "/corrupt"));
    EXPECT_TRUE(snapshot.unreadable[0].reason.contains("fatal: index file corrupt")) << snapshot.unreadable[0].reason.toStdString();
    if (!owned)
        GTEST_SKIP() << "a repository of another owner needs root to chown it";
    EXPECT_EQ(snapshot.unreadable[1].folder, QUrl::fromLocalFile(foreign));
    EXPECT_EQ(snapshot.unreadable[1].reason, QStringLiteral("fatal: detected dubious ownership in repository at '%1'\nTo add an exception for this "
                                                            "directory, call:\ngit config --global --add safe.directory %1")
                                                 .arg(foreign));
}

// The probe that finds a repository also lists its refs, and stashes are listed only where
// refs/stash exists: each section must still equal what the service's own operations read,
// with remote branches behind a symbolic origin/HEAD, nested branches, both kinds of tag, a
// stash, and a folder whose name holds a line break.
TEST(LocalGitWorkspaceService, SectionsEqualTheServiceWithoutRedundantRuns)
{
    GitTestRepository repository;
    repository.write("a.txt", "1\n");
    repository.commitAll("first");
    repository.addBareRemote();
    repository.git({"branch", "feature/deep/x"});
    repository.git({"tag", "v1"});
    repository.git({"tag", "-a", "v2", "-m", "two"});
    repository.write("a.txt", "2\n");
    repository.git({"stash", "push", "-q", "-m", "wip"});
    const QString clone = repository.cloneRemote("odd\nclone"); // has origin/HEAD, no stash
    ASSERT_EQ(repository.git({"symbolic-ref", "refs/remotes/origin/HEAD"}, clone).trimmed(), "refs/remotes/origin/main");

    const GitTestSupport::RecordingGit recorder(repository.sandbox());
    const GitWorkspaceSnapshot snapshot =
        await(LocalGitWorkspaceService({QUrl::fromLocalFile(repository.sandbox())}, {recorder.executable(), repository.environment()}).snapshot());
    const QList<QStringList> calls = recorder.calls();
    ASSERT_EQ(sectionFolders(snapshot), QStringList({clone, repository.path()}));

    for (const GitRepositorySection& section : snapshot.sections) {
        SCOPED_TRACE(section.snapshot.repository.workspaceURL.toLocalFile().toStdString());
        LocalGitService service(section.snapshot.repository.workspaceURL, {std::nullopt, repository.environment()});
        EXPECT_EQ(section.snapshot, expectValue(service.status()));
        // (A branch list has no == of its own: its nodes hold lists of themselves.)
        EXPECT_TRUE(std::ranges::equal(section.branches, expectValue(service.branches())));
        EXPECT_EQ(section.commits, expectValue(service.log(20)));
        EXPECT_EQ(section.stashes, expectValue(service.stashes()));
    }
    EXPECT_EQ(snapshot.sections[1].stashes.size(), 1);
    ASSERT_EQ(snapshot.sections[1].branches.size(), 4);
    EXPECT_EQ(snapshot.sections[1].branches[3].children.size(), 2); // v1 and v2
    ASSERT_EQ(snapshot.sections[0].branches.size(), 4);
    EXPECT_FALSE(snapshot.sections[0].branches[2].children.isEmpty()); // origin's branches

    // One status and one log per repository, no separate ref listing, and one stash listing:
    // the repository that has a stash.
    QHash<QString, int> runs;
    for (const QStringList& call : calls)
        runs[call.value(0)] += 1;
    EXPECT_EQ(runs.value("status"), 2);
    EXPECT_EQ(runs.value("log"), 2);
    EXPECT_EQ(runs.value("for-each-ref"), 0);
    EXPECT_EQ(runs.value("stash"), 1);
    EXPECT_EQ(runs.value("rev-parse") + runs.value("status") + runs.value("log") + runs.value("stash"), calls.size());
}

// With hundreds of subfolders and few descriptors to spare, the probes queue in the process
// runner instead of failing to start: every repository keeps its section.
TEST(LocalGitWorkspaceService, HundredsOfSubfoldersUnderALowDescriptorLimit)
{
    GitTestRepository fixture;
    const QString root = fixture.sandbox() + "/many";
    QStringList expected;
    for (int i = 0; i < 300; ++i) {
        const QString folder = root + QStringLiteral("/f%1").arg(i, 3, 10, QChar(u'0'));
        if (i % 30 == 0) {
            makeRepository(fixture, folder);
            expected << folder;
        } else {
            QDir().mkpath(folder);
        }
    }

    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
    rlimit low = original;
    low.rlim_cur = 128;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    const GitWorkspaceSnapshot snapshot =
        await(LocalGitWorkspaceService({QUrl::fromLocalFile(root)}, {std::nullopt, fixture.environment()}).snapshot());
    setrlimit(RLIMIT_NOFILE, &original);

    EXPECT_EQ(sectionFolders(snapshot), expected);
}
