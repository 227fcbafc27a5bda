#include "GitServiceTestSupport.h"

#include "GitInfrastructure/GitRemoteWeb.h"

using namespace GitInfrastructure;
using GitTestSupport::GitTestRepository;

TEST(GitRemoteWeb, WebLinksOfRemotes)
{
    const QList<std::pair<QString, QString>> cases{
        {"git@github.com:owner/repo.git", "https://github.com/owner/repo"},
        {"https://user:secret@gitlab.example.com:8443/group/sub/repo.git", "https://gitlab.example.com/group/sub/repo"},
        {"ssh://git@bitbucket.org/team/repo.git", "https://bitbucket.org/team/repo"},
        {"https://github.com/owner/repo?x=1#top", "https://github.com/owner/repo"},
        {"git://example.com/a%20b/repo", "https://example.com/a%20b/repo"},
        {"/srv/git/repo.git", ""},
        {"file:///srv/git/repo.git", ""},
        {"https://github.com", ""},
        {"https://github.com/", ""},
        {"https://github.com/.git", ""},
        {"git@github.com:", ""},
        {"@github.com:repo", "https://github.com/repo"}, // an empty user is no obstacle
        {"a:b@host", ""}, // the colon stands before the "@": no host
        {"", ""},
    };
    for (const auto& [remote, link] : cases) {
        const std::optional<QUrl> url = GitRemoteWeb::webURL(remote);
        EXPECT_EQ(url ? url->toString(QUrl::FullyEncoded) : QString(), link) << remote.toStdString();
    }
}

TEST(GitRemoteWeb, BranchPathsByHost)
{
    EXPECT_EQ(GitRemoteWeb::branchPath("gitlab.com", "feature/login"), "/-/tree/feature/login");
    EXPECT_EQ(GitRemoteWeb::branchPath("bitbucket.org", "a b"), "/src/a%20b");
    EXPECT_EQ(GitRemoteWeb::branchPath("gitlab.bitbucket.io", "x"), "/-/tree/x");
    EXPECT_EQ(GitRemoteWeb::branchPath("GitLab.com", "x"), "/tree/x"); // the host test is case-sensitive
    EXPECT_EQ(GitRemoteWeb::branchPath("", "100%#?"), "/tree/100%25%23%3F");
}

TEST(GitRemoteWeb, LinksFromARepositorysOrigin)
{
    GitTestRepository repository;
    const LocalGitService::Options options{std::nullopt, repository.environment()};
    // No origin yet, and a folder outside any repository: no link.
    EXPECT_EQ(await(GitRemoteWeb::remoteWebURL(repository.url(), options)), std::nullopt);
    EXPECT_EQ(await(GitRemoteWeb::branchURL(QUrl::fromLocalFile(repository.sandbox()), "main", options)), std::nullopt);
    EXPECT_EQ(await(GitRemoteWeb::remoteWebURL(QUrl::fromLocalFile(repository.sandbox() + "/gone"), options)), std::nullopt);

    repository.git({"remote", "add", "origin", "git@gitlab.com:team/app.git"});
    EXPECT_EQ(await(GitRemoteWeb::remoteWebURL(repository.url(), options)), QUrl("https://gitlab.com/team/app"));
    EXPECT_EQ(await(GitRemoteWeb::branchURL(repository.url(), "fix/a b", options)), QUrl("https://gitlab.com/team/app/-/tree/fix/a%20b"));
    EXPECT_EQ(await(GitRemoteWeb::branchURL(repository.url(), " \n", options)), QUrl("https://gitlab.com/team/app"));

    repository.git({"remote", "set-url", "origin", repository.sandbox() + "/remote.git"});
    EXPECT_EQ(await(GitRemoteWeb::branchURL(repository.url(), "main", options)), std::nullopt);
}
