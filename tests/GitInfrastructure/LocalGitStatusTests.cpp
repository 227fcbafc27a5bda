/*
 * Runs LocalGitService against real git repositories in temporary folders and checks what it reads
 * back and how it starts git. Each test builds its own repository, then reads through the service
 * and compares the parsed values. Setup git runs go through the repository helper, apart from the
 * service's own, so the recorder and the marker file can tell what a read alone started. Two tests
 * put a shell script where git would run a program or be run itself, because its side effects or
 * output show what the service passed on.
 */
#include "GitServiceTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace GitDomain;
using namespace GitInfrastructure;
using GitTestSupport::GitTestRepository;

TEST(LocalGitStatus, RepositoryAndFolderOutsideAnyRepository)
{
    ServiceFixture fixture;
    fixture.repository.write("sub/a.txt", "1\n");
    fixture.repository.commitAll("one");
    fixture.repository.append("sub/a.txt", "2\n");

    const GitStatusSnapshot snapshot = expectValue(fixture.git.status());
    EXPECT_EQ(snapshot.repository.state, GitRepositoryState::active());
    EXPECT_EQ(snapshot.repository.currentBranch, "main");
    EXPECT_EQ(snapshot.repository.rootURL, fixture.repository.url());
    // The file was committed with one line and then appended to, so it is the only difference from
    // HEAD.
    ASSERT_EQ(snapshot.changes().size(), 1);
    EXPECT_EQ(snapshot.changes()[0].path, "sub/a.txt");
    // Exact equality fixes the number and order of the runs: the top level is looked up first,
    // then one status. The fixture's own commit does not show up in the list.
    EXPECT_EQ(fixture.recorder.calls(),
              QList<QStringList>({{"rev-parse", "--show-toplevel"}, {"status", "--porcelain=v2", "--branch"}}));

    // A subfolder reports the top level above it.
    LocalGitService inSub(QUrl::fromLocalFile(fixture.repository.absolute("sub")), {std::nullopt, fixture.repository.environment()});
    EXPECT_EQ(expectValue(inSub.status()).repository.rootURL, fixture.repository.url());

    // Git searches parent folders for a repository, so this case needs a temporary folder with
    // none above it.
    QTemporaryDir outside;
    LocalGitService elsewhere(QUrl::fromLocalFile(outside.path()), {std::nullopt, fixture.repository.environment()});
    const GitStatusSnapshot none = expectValue(elsewhere.status());
    EXPECT_EQ(none.repository.state, GitRepositoryState::notRepository());
    EXPECT_EQ(none.repository.rootURL, std::nullopt);
    EXPECT_TRUE(none.resources.isEmpty());
    // Outside a repository the result is the default value rather than an error.
    EXPECT_EQ(await(elsewhere.worktreeInfo()), GitWorktreeInfo{});
}

TEST(LocalGitStatus, RunnersTellExitStatusesApartAndReplaceBadBytes)
{
    ServiceFixture fixture;
    // The lone byte E9 is not valid UTF-8 before a line break, so decoding must replace it with
    // U+FFFD, whose UTF-8 bytes are EF BF BD, and keep the rest.
    fixture.repository.write("a.txt", "caf\xe9\n");
    fixture.repository.write("b.txt", "other\n");
    fixture.repository.commitAll("one");

    const GitResult<QString> shown = fixture.service.runGit({"show", "HEAD:a.txt"});
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, QString::fromUtf8("caf\xef\xbf\xbd\n"));

    // With --no-index git exits with 1 when the files differ, so 1 is an answer and not a
    // breakdown. The strict runner still reports it as an error; the other accepts it.
    const QStringList differ{"diff", "--no-index", "--", "a.txt", "b.txt"};
    const GitResult<QString> strict = fixture.service.runGit(differ);
    ASSERT_FALSE(strict.has_value());
    EXPECT_EQ(strict.error().processError()->exitCode, 1);
    EXPECT_EQ(strict.error().processError()->arguments, differ);
    EXPECT_TRUE(fixture.service.runGitAllowingDifferences(differ).has_value());

    // An unknown option ends in a usage error with a status above 1, which must stay a failure
    // even where differences are allowed.
    const GitResult<QString> missing =
        fixture.service.runGitAllowingDifferences({"diff", "--no-index", "--no-such-option", "--", "a.txt", "b.txt"});
    ASSERT_FALSE(missing.has_value());
    EXPECT_GE(missing.error().processError()->exitCode, 2);
    EXPECT_FALSE(missing.error().processError()->stderr.isEmpty());
}

TEST(LocalGitStatus, WorktreeInformationOfMainLinkedDetachedAndLinkedFolders)
{
    GitTestRepository repository;
    repository.commitAll("one");
    const QString linked = repository.sandbox() + "/linked";
    repository.git({"worktree", "add", "-q", "-b", "topic", linked});
    const QString link = repository.sandbox() + "/via-link";
    QFile::link(repository.path(), link);
    const LocalGitService::Options options{std::nullopt, repository.environment()};

    const GitWorktreeInfo main = await(LocalGitService(repository.url(), options).worktreeInfo());
    EXPECT_EQ(main, (GitWorktreeInfo{false, "main", "repo", repository.url()}));
    // The path differs from the top level git reports, yet a symbolic link to the main checkout
    // must not make it count as a linked worktree.
    const GitWorktreeInfo throughLink = await(LocalGitService(QUrl::fromLocalFile(link), options).worktreeInfo());
    EXPECT_FALSE(throughLink.isWorktree);
    EXPECT_EQ(throughLink.branch, "main");
    const GitWorktreeInfo topic = await(LocalGitService(QUrl::fromLocalFile(linked), options).worktreeInfo());
    EXPECT_EQ(topic, (GitWorktreeInfo{true, "topic", "linked", QUrl::fromLocalFile(linked)}));

    // Detaching keeps the commit but leaves no branch, so the branch must be empty rather than the
    // word HEAD.
    repository.git({"checkout", "-q", "--detach"});
    const GitWorktreeInfo detached = await(LocalGitService(repository.url(), options).worktreeInfo());
    EXPECT_EQ(detached, (GitWorktreeInfo{false, std::nullopt, "repo", repository.url()}));
}

TEST(LocalGitStatus, UserAndRepositoryConfigurationCannotChangeWhatIsRead)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    const QString marker = repository.sandbox() + "/program-ran";
    const QString program = repository.sandbox() + "/program";
    QFile script(program);
    script.open(QIODevice::WriteOnly);
    // As a textconv the script prints the file it is given, so the diff text would look right;
    // only the marker reveals that it ran.
    script.write("#!/bin/sh\ntouch '" + marker.toUtf8() + "'\ncat \"$1\" 2>/dev/null\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // These settings would change the output being parsed or start the script. With
    // core.quotePath, for example, the é in a path would be printed as \303\251.
    for (const auto& [key, value] : std::initializer_list<std::pair<QString, QString>>{
             {"core.quotePath", "true"},      {"color.ui", "always"},        {"color.diff", "always"},
             {"diff.noprefix", "true"},       {"diff.mnemonicPrefix", "true"}, {"diff.relative", "true"},
             {"log.showSignature", "true"},   {"core.fsmonitor", program},   {"diff.shout.textconv", program}})
        repository.git({"config", key, value});
    // The attribute ties text files to the "shout" driver; without it the textconv setting would
    // never apply to them.
    repository.write(".gitattributes", "*.txt diff=shout\n");
    repository.write("caf\u00e9.txt", "1\n");
    repository.commitAll("one");
    repository.append("caf\u00e9.txt", "2\n");
    // Git runs during setup may have started the script themselves, so the marker is cleared after
    // the last of them and before the first read under test.
    QFile::remove(marker);

    const GitStatusSnapshot snapshot = expectValue(fixture.git.status());
    ASSERT_EQ(snapshot.changes().size(), 1);
    EXPECT_EQ(snapshot.changes()[0].path, "caf\u00e9.txt");
    const GitDiffSnapshot diff = expectValue(fixture.git.diff(GitDiffScope::unstaged()));
    ASSERT_EQ(diff.files.size(), 1);
    EXPECT_EQ(diff.files[0].path, "caf\u00e9.txt");
    ASSERT_EQ(diff.files[0].hunks.size(), 1);
    EXPECT_EQ(diff.files[0].hunks[0].parsedLines.back().content, "2");
    const QList<GitCommit> commits = expectValue(fixture.git.log(5));
    ASSERT_EQ(commits.size(), 1);
    EXPECT_EQ(commits[0].subject, "one");
    // Checked last, so it covers the status, the diff and the log together.
    EXPECT_FALSE(QFile::exists(marker)) << "a configured program ran";
}

TEST(LocalGitStatus, EnvironmentOfEveryRun)
{
    GitTestRepository repository;
    QProcessEnvironment environment = repository.environment();
    // These values conflict with what the service must set or drop: a prompt switched on, another
    // repository and index, and a stray configuration key.
    environment.insert("GIT_TERMINAL_PROMPT", "1");
    environment.insert("GIT_DIR", "/somewhere/else/.git");
    environment.insert("GIT_INDEX_FILE", "/somewhere/else/index");
    environment.insert("GIT_CONFIG_KEY_9", "core.pager");
    QTemporaryDir folder;
    const QString printer = folder.path() + "/print-environment";
    QFile script(printer);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nenv | grep -E '^GIT_' | sort\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The script stands in for the git executable, so the output of a run without arguments is the
    // environment git would have received.
    const LocalGitService service(repository.url(), {printer, environment});
    const GitResult<QString> printed = service.runGit({});
    ASSERT_TRUE(printed.has_value());
    const QStringList lines = printed->split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains("GIT_TERMINAL_PROMPT=0"));
    EXPECT_TRUE(lines.contains("GIT_OPTIONAL_LOCKS=0"));
    // Seven pairs are numbered 0 to 6, so VALUE_6 belongs to the last one, and the inherited KEY_9
    // lies outside the range.
    EXPECT_TRUE(lines.contains("GIT_CONFIG_COUNT=7"));
    EXPECT_TRUE(lines.contains("GIT_CONFIG_KEY_0=core.quotePath"));
    EXPECT_TRUE(lines.contains("GIT_CONFIG_VALUE_6=false"));
    // An inherited GIT_DIR or GIT_INDEX_FILE would point git away from the workspace folder's own
    // repository or index.
    for (const QString& line : lines)
        EXPECT_FALSE(line.startsWith("GIT_DIR=") || line.startsWith("GIT_INDEX_FILE=") || line.startsWith("GIT_CONFIG_KEY_9"))
            << line.toStdString();
}
