#include <gtest/gtest.h>

#include "GitTestSupport/QtPrinting.h"

#include "GitInfrastructure/GitPorcelainV2Parser.h"
#include "GitTestSupport/GitTestRepository.h"

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace GitDomain;
using namespace GitInfrastructure;
using GitTestSupport::GitTestRepository;

namespace {

GitStatusSnapshot status(const GitTestRepository& repository)
{
    const QString text = repository.git({"status", "--porcelain=v2", "--branch"});
    return GitPorcelainV2Parser::parse(text, repository.url(), repository.url());
}

struct Row {
    QString path;
    GitResourceGroup group;
    GitChangeStatus status;
    std::optional<QString> oldPath = std::nullopt;
    bool operator==(const Row&) const = default;
};

std::vector<Row> rows(const GitStatusSnapshot& snapshot)
{
    std::vector<Row> result;
    for (const GitChangedResource& resource : snapshot.resources)
        result.push_back({resource.path, resource.group, resource.status, resource.oldPath});
    return result;
}

void PrintTo(const Row& row, std::ostream* out)
{
    *out << rawValue(row.group).toStdString() << ':' << row.path.toStdString() << ' ' << rawValue(row.status).toStdString()
         << (row.oldPath ? " from " + row.oldPath->toStdString() : "");
}

} // namespace

TEST(GitPorcelainV2Parser, EveryUnmergedCodeFromARealMerge)
{
    GitTestRepository repository;
    const QHash<QString, QString> pathsByCode = repository.makeEveryConflict();
    const GitStatusSnapshot snapshot = status(repository);

    struct Expected {
        const char* code;
        GitConflictKind kind;
    };
    const Expected expected[] = {
        {"UU", GitConflictKind::bothModified}, {"AA", GitConflictKind::bothAdded},   {"UD", GitConflictKind::deletedByThem},
        {"DU", GitConflictKind::deletedByUs},  {"DD", GitConflictKind::bothDeleted}, {"AU", GitConflictKind::addedByUs},
        {"UA", GitConflictKind::addedByThem},
    };
    ASSERT_EQ(snapshot.conflicts().size(), 7);
    EXPECT_TRUE(snapshot.hasConflicts());
    for (const Expected& e : expected) {
        const QString path = pathsByCode.value(e.code);
        SCOPED_TRACE(path.toStdString());
        const auto found = std::find_if(snapshot.resources.begin(), snapshot.resources.end(),
                                        [&](const GitChangedResource& r) { return r.path == path; });
        ASSERT_NE(found, snapshot.resources.end());
        EXPECT_EQ(found->group, GitResourceGroup::conflicts);
        EXPECT_EQ(found->status, GitChangeStatus::conflict);
        ASSERT_TRUE(found->conflict);
        EXPECT_EQ(found->conflict->kind, e.kind);
        EXPECT_EQ(found->conflict->indexStatus + found->conflict->workingTreeStatus, QString::fromLatin1(e.code));
        EXPECT_EQ(found->conflict->path, path);
    }
    // Conflicts come first, in the file browser's order.
    EXPECT_EQ(snapshot.resources.first().path, "both-added.txt");
}

TEST(GitPorcelainV2Parser, BranchHeadersAgainstABareRemoteAndADetachedHead)
{
    GitTestRepository repository;
    repository.write("a.txt", "one\n");
    repository.commitAll("first");
    repository.addBareRemote();
    const QString other = repository.cloneRemote("other");
    repository.git({"commit", "-q", "--allow-empty", "-m", "theirs 1"}, other);
    repository.git({"commit", "-q", "--allow-empty", "-m", "theirs 2"}, other);
    repository.git({"push", "-q"}, other);
    repository.git({"fetch", "-q"});
    const QString head = repository.commitAll("ours");

    GitRepository summary = status(repository).repository;
    EXPECT_EQ(summary.currentBranch, "main");
    EXPECT_EQ(summary.upstream, "origin/main");
    EXPECT_EQ(summary.headCommit, head);
    EXPECT_EQ(summary.ahead, 1);
    EXPECT_EQ(summary.behind, 2);
    EXPECT_FALSE(summary.isDetached);
    EXPECT_EQ(summary.state, GitRepositoryState::active());
    EXPECT_EQ(summary.rootURL, repository.url());

    repository.git({"checkout", "-q", "--detach"});
    summary = status(repository).repository;
    EXPECT_TRUE(summary.isDetached);
    EXPECT_EQ(summary.currentBranch, std::nullopt);
    EXPECT_EQ(summary.upstream, std::nullopt);
    EXPECT_EQ(summary.ahead, 0);
}

TEST(GitPorcelainV2Parser, RecordsOfEveryKindWithAwkwardPaths)
{
    GitTestRepository repository;
    repository.git({"config", "status.renames", "copies"});
    QByteArray body;
    for (int i = 0; i < 30; ++i)
        body += "a line that makes the file recognisable " + QByteArray::number(i) + "\n";
    repository.write("both.txt", "1\n");
    repository.write("gone.txt", "1\n");
    repository.write("moved.txt", "something else entirely\n" + body.toUpper());
    repository.write("source.txt", body);
    repository.write("link", "target\n");
    for (const QString& path : GitTestRepository::awkwardPaths())
        repository.write(path, "1\n");
    repository.commitAll("base");

    repository.write("both.txt", "2\n");
    repository.git({"add", "both.txt"});
    repository.write("both.txt", "3\n");
    repository.remove("gone.txt");
    repository.git({"mv", "moved.txt", "a b/moved here.txt"});
    repository.write("copy.txt", body);
    repository.write("source.txt", body + "changed\n");
    repository.git({"add", "copy.txt", "source.txt"});
    repository.write("added.txt", "new\n");
    repository.git({"add", "added.txt"});
    repository.remove("link");
    QFile::link("both.txt", repository.absolute("link"));
    for (const QString& path : GitTestRepository::awkwardPaths())
        repository.append(path, "2\n");
    repository.write("file10.txt", "u\n");
    repository.write("File2.txt", "u\n");
    repository.write("new dir/inside.txt", "u\n");
    repository.write("\u00fcber\ttab.txt", "u\n");

    const std::vector<Row> expected = {
        {"a b/moved here.txt", GitResourceGroup::staged, GitChangeStatus::renamed, "moved.txt"},
        {"added.txt", GitResourceGroup::staged, GitChangeStatus::added},
        {"both.txt", GitResourceGroup::staged, GitChangeStatus::modified},
        {"copy.txt", GitResourceGroup::staged, GitChangeStatus::copied, "source.txt"},
        {"source.txt", GitResourceGroup::staged, GitChangeStatus::modified},
        {"-n.txt", GitResourceGroup::changes, GitChangeStatus::modified},
        {"*.txt", GitResourceGroup::changes, GitChangeStatus::modified},
        {"a b/c d.txt", GitResourceGroup::changes, GitChangeStatus::modified},
        {"app/[id]/page.tsx", GitResourceGroup::changes, GitChangeStatus::modified},
        {"both.txt", GitResourceGroup::changes, GitChangeStatus::modified},
        {"caf\u00e9 \u65e5\u672c.txt", GitResourceGroup::changes, GitChangeStatus::modified},
        {"gone.txt", GitResourceGroup::changes, GitChangeStatus::deleted},
        {"line\nbreak.txt", GitResourceGroup::changes, GitChangeStatus::modified},
        {"link", GitResourceGroup::changes, GitChangeStatus::typeChanged},
        {"quote\"back\\slash.txt", GitResourceGroup::changes, GitChangeStatus::modified},
        {"tab\there.txt", GitResourceGroup::changes, GitChangeStatus::modified},
        {"File2.txt", GitResourceGroup::untracked, GitChangeStatus::untracked},
        {"file10.txt", GitResourceGroup::untracked, GitChangeStatus::untracked},
        {"new dir/", GitResourceGroup::untracked, GitChangeStatus::untracked},
        {"\u00fcber\ttab.txt", GitResourceGroup::untracked, GitChangeStatus::untracked},
    };
    EXPECT_EQ(rows(status(repository)), expected);
}

TEST(GitPorcelainV2Parser, MalformedAndOddLines)
{
    const QUrl folder = QUrl::fromLocalFile("/w");
    const GitStatusSnapshot empty = GitPorcelainV2Parser::parse(u"", folder);
    EXPECT_EQ(empty.repository.rootURL, folder);
    EXPECT_EQ(empty.repository.state, GitRepositoryState::active());
    EXPECT_TRUE(empty.resources.isEmpty());

    // Short records, a three-letter code and ignored entries yield nothing and leave their
    // neighbours alone; CR LF line ends are read like LF; a form feed stays in its path.
    const QString text = QStringLiteral(
        "# branch.head (detached)\r\n"
        "# branch.head topic\r\n"
        "# branch.ab +x -4\n"
        "# branch.unknown value\n"
        "1 .M N... 100644 100644 100644 abc abc\n"
        "1 .M N... 100644 100644 100644 abc abc kept.txt\r\n"
        "1 MMM N... 100644 100644 100644 abc abc bad.txt\n"
        "2 R. N... 100644 100644 100644 abc abc R100 renamed.txt\n"
        "u ZZ N... 100644 100644 100644 100644 a b c odd.txt\n"
        "u UU N... 100644 100644 100644 100644 a b c\n"
        "! ignored.txt\n"
        "? form\ffeed.txt\n");
    const GitStatusSnapshot snapshot = GitPorcelainV2Parser::parse(text, folder);
    EXPECT_EQ(snapshot.repository.currentBranch, "topic");
    EXPECT_FALSE(snapshot.repository.isDetached);
    EXPECT_EQ(snapshot.repository.ahead, 0);
    EXPECT_EQ(snapshot.repository.behind, 4);
    const std::vector<Row> expected = {
        {"odd.txt", GitResourceGroup::conflicts, GitChangeStatus::conflict},
        {"renamed.txt", GitResourceGroup::staged, GitChangeStatus::renamed},
        {"kept.txt", GitResourceGroup::changes, GitChangeStatus::modified},
        {"form\ffeed.txt", GitResourceGroup::untracked, GitChangeStatus::untracked},
    };
    EXPECT_EQ(rows(snapshot), expected);
    EXPECT_EQ(snapshot.resources[0].conflict->kind, GitConflictKind::unknown);
}

// git listed a save's temporary file, and the save ended before the listing was read: the file
// is gone, and the changes list would keep showing it until something else changed. A crash's
// leftover, still on disk, stays listed, as does any other file.
TEST(GitPorcelainV2Parser, ATemporaryFileGoneSinceGitListedItIsNoChange)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString ours = QStringLiteral(".big.txt.tolva-%1-aB3dE9").arg(::getpid());
    const QString crashed = QStringLiteral(".notes.md.tolva-2147483646-aB3dE9");
    QFile leftover(folder.filePath(crashed));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    const QString text = QStringLiteral("? %1\n? %2\n? .gone.md.tolva-2147483646-aB3dE9\n? vanished.txt\n").arg(ours, crashed);
    const std::vector<Row> expected = {
        {crashed, GitResourceGroup::untracked, GitChangeStatus::untracked},
        {"vanished.txt", GitResourceGroup::untracked, GitChangeStatus::untracked},
    };
    EXPECT_EQ(rows(GitPorcelainV2Parser::parse(text, QUrl::fromLocalFile(folder.path()))), expected);
}
