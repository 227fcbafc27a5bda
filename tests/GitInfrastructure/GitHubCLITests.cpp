#include "GitServiceTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "GitInfrastructure/GitHubCLI.h"
#include "GitTestSupport/FakeGh.h"

using namespace GitInfrastructure;

namespace GitInfrastructure {

void PrintTo(const GitHubPR& pr, std::ostream* out)
{
    *out << "#" << pr.number << " " << pr.headRefName.toStdString() << "->" << pr.baseRefName.toStdString()
         << (pr.isDraft ? " draft " : " ") << pr.title.toStdString();
}

} // namespace GitInfrastructure

namespace {

using GitTestSupport::FakeGh;

} // namespace

TEST(GitHubCLI, FindsTheToolOnTheSearchPathFirst)
{
    FakeGh gh;
    QProcessEnvironment environment;
    environment.insert("PATH", "relative/bin:" + gh.bin + ":/usr/bin");
    EXPECT_EQ(GitHubCLI::executableURL(environment), QUrl::fromLocalFile(gh.bin + "/gh"));

    // Without one on the path, only the two fixed places are tried.
    environment.insert("PATH", gh.sandbox.path());
    const std::optional<QUrl> fallback = GitHubCLI::executableURL(environment);
    if (QFileInfo("/usr/local/bin/gh").isExecutable())
        EXPECT_EQ(fallback, QUrl::fromLocalFile("/usr/local/bin/gh"));
    else if (QFileInfo("/usr/bin/gh").isExecutable())
        EXPECT_EQ(fallback, QUrl::fromLocalFile("/usr/bin/gh"));
    else
        EXPECT_EQ(fallback, std::nullopt);
}

TEST(GitHubCLI, ListsOpenPullRequestsByHeadBranch)
{
    FakeGh gh;
    GitTestSupport::GitTestRepository repository;
    const QHash<QString, GitHubPR> prs = await(GitHubCLI::openPullRequests(repository.url(), gh.options("duplicates")));
    EXPECT_EQ(gh.recorded(), QStringList({repository.path(), "pr", "list", "--state", "open", "--limit", "200", "--json",
                                          "number,headRefName,baseRefName,isDraft,url,title"}));
    // The later record for a head branch wins; extra keys are ignored.
    EXPECT_EQ(prs, (QHash<QString, GitHubPR>{
                       {"feature", {9, "feature", "develop", true, "https://github.com/o/r/pull/9", "Second"}},
                       {"fix/a b", {3, "fix/a b", "main", false, "https://github.com/o/r/pull/3", "Fix"}},
                   }));
}

TEST(GitHubCLI, EveryFailureGivesNoPullRequests)
{
    FakeGh gh;
    GitTestSupport::GitTestRepository repository;
    for (const QString mode : {"empty", "missing-draft", "fail", "garbage"}) {
        EXPECT_TRUE(await(GitHubCLI::openPullRequests(repository.url(), gh.options(mode))).isEmpty()) << mode.toStdString();
        EXPECT_EQ(gh.recorded().value(0), repository.path()) << mode.toStdString();
    }
    // Past the time limit, and in a folder that is gone (the tool does not even start).
    EXPECT_TRUE(await(GitHubCLI::openPullRequests(repository.url(), gh.options("slow", 0.3))).isEmpty());
    QFile::remove(gh.record);
    EXPECT_TRUE(await(GitHubCLI::openPullRequests(QUrl::fromLocalFile(repository.sandbox() + "/gone"), gh.options("duplicates"))).isEmpty());
    EXPECT_FALSE(QFile::exists(gh.record));

    // The strict reader on its own: a wrong type or a fractional number spoils the whole list.
    EXPECT_EQ(GitHubCLI::parsePullRequests(R"([{"number":"1","headRefName":"a","baseRefName":"m","isDraft":false,"url":"u","title":"t"}])"),
              std::nullopt);
    EXPECT_EQ(GitHubCLI::parsePullRequests(R"([{"number":1.5,"headRefName":"a","baseRefName":"m","isDraft":false,"url":"u","title":"t"}])"),
              std::nullopt);
    EXPECT_EQ(GitHubCLI::parsePullRequests(R"({"number":1})"), std::nullopt);
    EXPECT_EQ(GitHubCLI::parsePullRequests("[]"), (QHash<QString, GitHubPR>{}));
}
