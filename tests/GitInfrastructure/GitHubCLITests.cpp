#include "GitServiceTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "GitInfrastructure/GitHubCLI.h"

using namespace GitInfrastructure;

namespace GitInfrastructure {

void PrintTo(const GitHubPR& pr, std::ostream* out)
{
    *out << "#" << pr.number << " " << pr.headRefName.toStdString() << "->" << pr.baseRefName.toStdString()
         << (pr.isDraft ? " draft " : " ") << pr.title.toStdString();
}

} // namespace GitInfrastructure

namespace {

// A fake "gh" first on the search path: it writes down its arguments and working folder, then
// behaves as $FAKE_GH_MODE says (the network the real one needs is not there in tests).
struct FakeGh {
    QTemporaryDir sandbox;
    QString bin = sandbox.path() + "/bin";
    QString record = sandbox.path() + "/record";

    FakeGh()
    {
        QDir().mkpath(bin);
        QFile script(bin + "/gh");
        script.open(QIODevice::WriteOnly);
        script.write(R"(#!/bin/sh
{ pwd -P; for a in "$@"; do printf '%s\n' "$a"; done; } > ")" + record.toUtf8() + R"("
case "$FAKE_GH_MODE" in
  empty) echo '[]' ;;
  duplicates) cat <<'JSON'
[{"number":7,"headRefName":"feature","baseRefName":"main","isDraft":false,"url":"https://github.com/o/r/pull/7","title":"First","author":{"login":"x"}},
 {"number":9,"headRefName":"feature","baseRefName":"develop","isDraft":true,"url":"https://github.com/o/r/pull/9","title":"Second"},
 {"number":3,"headRefName":"fix/a b","baseRefName":"main","isDraft":false,"url":"https://github.com/o/r/pull/3","title":"Fix"}]
JSON
  ;;
  missing-draft) echo '[{"number":1,"headRefName":"a","baseRefName":"main","isDraft":false,"url":"u","title":"t"},{"number":2,"headRefName":"b","baseRefName":"main","url":"u","title":"t"}]' ;;
  fail) echo 'To get started with GitHub CLI, please run:  gh auth login' >&2; exit 1 ;;
  slow) exec sleep 30 ;;
  *) echo 'not json' ;;
esac
)");
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    GitHubCLI::Options options(const QString& mode, double timeout = 30) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", bin + ":" + environment.value("PATH"));
        environment.insert("FAKE_GH_MODE", mode);
        return {environment, timeout};
    }

    QStringList recorded() const
    {
        QFile file(record);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
};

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
