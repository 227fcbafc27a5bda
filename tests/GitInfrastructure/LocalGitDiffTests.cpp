/*
 * Checks the snapshots the service builds from git's output: which files a scope lists and in what
 * order, their hunks and line numbers, and the limits beyond which a file is listed without its
 * lines. One snapshot joins several git runs: name-status, numstat and a patch for tracked files,
 * then ls-files and a separate "--no-index" diff for an untracked file whose text is shown. Most
 * tests go through the service; two also call LocalGitCommands directly, for completing hunks and
 * for deciding which untracked paths to skip.
 */
#include "GitServiceTestSupport.h"

#include <QFile>

#include <string>
#include <unistd.h>

#include "GitInfrastructure/LocalGitCommands.h"

using namespace GitDomain;
using namespace GitInfrastructure;
using GitTestSupport::GitTestRepository;

namespace {

QByteArray lines(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "l" + QByteArray::number(i) + '\n';
    return text;
}

// Keeps the snapshot's order and any duplicates, so comparing the result with a list also checks
// sorting and that a file appears once.
QStringList paths(const GitDiffSnapshot& snapshot)
{
    QStringList result;
    for (const GitDiffFile& file : snapshot.files)
        result << file.path;
    return result;
}

// Returns a pointer into the snapshot, or null when the path is not listed. The snapshot has to
// outlive the pointer, so pass a named one and not the temporary result of a call.
const GitDiffFile* find(const GitDiffSnapshot& snapshot, const QString& path)
{
    for (const GitDiffFile& file : snapshot.files)
        if (file.path == path)
            return &file;
    return nullptr;
}

} // namespace

TEST(LocalGitDiff, UnstagedListsTrackedFilesThenUntrackedOnes)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    repository.write("b.txt", "1\n");
    repository.write("a.txt", "1\n");
    repository.commitAll("one");
    repository.append("b.txt", "2\n");
    repository.append("a.txt", "2\n");
    repository.write("new/z.txt", "x\ny\nz\n");
    repository.write("new/a.txt", "");
    // git quotes and escapes a name with a tab in its ordinary line output. The raw name expected
    // below shows that it is turned back into the real path.
    repository.write("tab\tname.txt", "t\n");
    fixture.recorder.clear();

    const GitDiffSnapshot snapshot = expectValue(fixture.git.diff(GitDiffScope::unstaged()));
    // Tracked files come first, sorted by path although b.txt was written first; the untracked
    // ones follow in their own sorted run.
    EXPECT_EQ(paths(snapshot), QStringList({"a.txt", "b.txt", "new/a.txt", "new/z.txt", "tab\tname.txt"}));
    const GitDiffFile& untracked = snapshot.files[3];
    EXPECT_EQ(untracked.status, GitChangeStatus::untracked);
    EXPECT_EQ(untracked.additions, 3);
    EXPECT_EQ(untracked.deletions, 0);
    ASSERT_EQ(untracked.hunks.size(), 1);
    EXPECT_EQ(untracked.hunks[0].parsedLines[2].newLine, 3);
    // An empty untracked file has no line to add, so it has no hunk, yet it must still be listed.
    const GitDiffFile& empty = snapshot.files[2];
    EXPECT_EQ(empty.status, GitChangeStatus::untracked);
    EXPECT_TRUE(empty.hunks.isEmpty());
    EXPECT_EQ(empty.additions, 0);
    EXPECT_EQ(snapshot.files[4].additions, 1);

    EXPECT_EQ(fixture.recorder.calls("ls-files"), QList<QStringList>({{"ls-files", "--others", "--exclude-standard"}}));
    const QList<QStringList> diffs = fixture.recorder.calls("diff");
    // "--no-ext-diff" and "--no-textconv" keep a user's diff settings from replacing the text that
    // is parsed, and "--ours" picks the side an unmerged file is compared with.
    EXPECT_TRUE(diffs.contains(QStringList({"diff", "--no-ext-diff", "--unified=20000", "--ours", "--no-color", "--no-textconv"})));
    EXPECT_TRUE(diffs.contains(QStringList({"diff", "--name-status", "--no-color", "--no-textconv"})));
    // Comparing with /dev/null makes every line of an untracked file an addition. With
    // "--no-index" git exits with 1 when the files differ, so that status has to count as success
    // here.
    EXPECT_TRUE(diffs.contains(QStringList({"diff", "--no-index", "--no-ext-diff", "--unified=20000", "--no-color", "--no-textconv",
                                            "--", "/dev/null", "tab\tname.txt"})));
}

// git lists an unmerged file twice and writes its patch as a combined diff: it is one file, shown
// against our side, its conflict markers added lines; one without markers shows our side.
TEST(LocalGitDiff, UnmergedFilesAreListedOnceWithTheirConflictMarkers)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    const QHash<QString, QString> conflicts = repository.makeEveryConflict();
    // Puts the usual patch sign before each line, so kind and text can be compared in one list.
    const auto lineTexts = [](const GitDiffFile& file) {
        QStringList texts;
        for (const GitDiffHunk& hunk : file.hunks)
            for (const GitDiffLine& line : hunk.parsedLines)
                texts << (line.kind == GitDiffLineKind::addition ? "+" : line.kind == GitDiffLineKind::deletion ? "-" : " ") + line.content;
        return texts;
    };
    // Our side is the old text, so "ours" is context. The three marker lines and "theirs" exist
    // only in the working tree, which makes four additions.
    const QStringList markers{"+<<<<<<< HEAD", " ours", "+=======", "+theirs", "+>>>>>>> theirs"};

    const GitDiffSnapshot all = expectValue(fixture.git.diff(GitDiffScope::unstaged()));
    // The hash yields its paths in no fixed order, so they are sorted to match the snapshot.
    // Comparing whole lists also catches a path listed twice.
    QStringList expected = conflicts.values();
    expected.sort();
    EXPECT_EQ(paths(all), expected) << "each once";
    for (const GitDiffFile& file : all.files)
        EXPECT_EQ(file.status, GitChangeStatus::conflict) << file.path.toStdString();
    // In these two states both sides have text for the file, so git leaves conflict markers in it.
    for (const char* code : {"UU", "AA"}) {
        const GitDiffFile* file = find(all, conflicts.value(code));
        ASSERT_TRUE(file) << code;
        EXPECT_EQ(lineTexts(*file), markers) << code;
        EXPECT_EQ(file->additions, 4) << code;
    }
    // Deleted by them: our side's text, unchanged. Deleted by us: nothing of ours to show.
    EXPECT_EQ(lineTexts(*find(all, conflicts.value("UD"))), QStringList{" ours"});
    EXPECT_TRUE(find(all, conflicts.value("DU"))->hunks.isEmpty());

    // One file's diff, as a click on it asks.
    const GitDiffSnapshot one = expectValue(fixture.git.diff(GitDiffScope::unstaged(conflicts.value("UU"))));
    ASSERT_EQ(paths(one), QStringList{conflicts.value("UU")});
    EXPECT_EQ(lineTexts(one.files[0]), markers);
}

// Each file passes through three states: "1" in the first commit, "1 2" in the second, "1 2 3" in
// the working tree. The line a scope reports as added thus tells which two states it compared: "2"
// between the commits, "3" for unstaged changes, and both for the working tree against the first
// commit.
TEST(LocalGitDiff, PathFiltersAreLiteralAndScopesPickTheirSides)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    for (const QString& path : GitTestRepository::awkwardPaths())
        repository.write(path, "1\n");
    repository.write("plain.txt", "1\n");
    repository.write("app/d/page.tsx", "1\n");
    const QString first = repository.commitAll("one");
    for (const QString& path : GitTestRepository::awkwardPaths() + QStringList{"plain.txt", "app/d/page.tsx"})
        repository.append(path, "2\n");
    repository.git({"add", "-A"});
    const QString second = repository.commitAll("two");
    for (const QString& path : GitTestRepository::awkwardPaths() + QStringList{"plain.txt", "app/d/page.tsx"})
        repository.append(path, "3\n");

    // Each awkward name selects only itself, though "*.txt" and "[id]" are patterns to git.
    for (const QString& path : GitTestRepository::awkwardPaths()) {
        SCOPED_TRACE(path.toStdString());
        const GitDiffSnapshot unstaged = expectValue(fixture.git.diff(GitDiffScope::unstaged(path)));
        EXPECT_EQ(paths(unstaged), QStringList{path});
        ASSERT_EQ(unstaged.files.size(), 1);
        EXPECT_EQ(unstaged.files[0].additions, 1);
        ASSERT_EQ(unstaged.files[0].hunks.size(), 1);
        // The added line comes last, after the committed lines "1" and "2" as context.
        EXPECT_EQ(unstaged.files[0].hunks[0].parsedLines.back().content, "3");
    }
    // Staged literally, so plain.txt stays out of the index. Asking for its staged diff is then an
    // empty success, not an error.
    repository.git({"add", "--", ":(literal)*.txt"});
    EXPECT_EQ(paths(expectValue(fixture.git.diff(GitDiffScope::staged()))), QStringList{"*.txt"});
    EXPECT_TRUE(paths(expectValue(fixture.git.diff(GitDiffScope::staged("plain.txt")))).isEmpty());

    const GitDiffSnapshot commits = expectValue(fixture.git.diff(GitDiffScope::commitRange(first, second)));
    EXPECT_EQ(commits.files.size(), GitTestRepository::awkwardPaths().size() + 2);
    // Index 0 is the context line "1", index 1 the added "2". value() gives a default object when
    // an entry is missing, so a short result fails the comparison instead of reading out of range.
    for (const GitDiffFile& file : commits.files)
        EXPECT_EQ(file.hunks.value(0).parsedLines.value(1).content, "2") << file.path.toStdString();

    repository.write("untracked.txt", "u\n");
    const GitDiffSnapshot sinceFirst = expectValue(fixture.git.diff(GitDiffScope::workingTree(first)));
    // The awkward paths, plain.txt, app/d/page.tsx and the untracked file: a working tree scope
    // includes untracked files, after the tracked ones.
    EXPECT_EQ(sinceFirst.files.size(), GitTestRepository::awkwardPaths().size() + 3);
    EXPECT_EQ(sinceFirst.files.back().path, "untracked.txt");
    EXPECT_EQ(find(sinceFirst, "plain.txt")->additions, 2);

    // A range or base that would read as an option never reaches git.
    fixture.recorder.clear();
    // "--output=" is a real option of git diff that writes the result to a file, so this base must
    // be refused before a command line is built from it.
    EXPECT_EQ(expectProcessError(fixture.git.diff(GitDiffScope::workingTree("--output=/tmp/x"))).exitCode, -1);
    EXPECT_TRUE(fixture.recorder.calls().isEmpty());
}

// Pins the limit from both sides: 10000 added lines are still shown, 10001 are not. Both files are
// committed empty, so their number of additions equals their number of lines.
TEST(LocalGitDiff, LargeFilesStayOutOfThePatch)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    repository.write("big.txt", "");
    repository.write("limit.txt", "");
    repository.write("small.txt", "1\n");
    repository.commitAll("one");
    repository.write("big.txt", lines(10001));
    repository.write("limit.txt", lines(10000));
    repository.append("small.txt", "2\n");
    fixture.recorder.clear();

    const GitDiffSnapshot snapshot = expectValue(fixture.git.diff(GitDiffScope::unstaged()));
    const GitDiffFile* big = find(snapshot, "big.txt");
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(big->isCollapsedLarge);
    EXPECT_TRUE(big->hunks.isEmpty());
    // The count survives although the patch below leaves the file out, so it cannot be taken from
    // the patch.
    EXPECT_EQ(big->additions, 10001);
    const GitDiffFile* limit = find(snapshot, "limit.txt");
    EXPECT_FALSE(limit->isCollapsedLarge);
    EXPECT_EQ(limit->hunks.value(0).parsedLines.size(), 10000);
    EXPECT_EQ(find(snapshot, "small.txt")->hunks.size(), 1);

    // With nothing but an exclusion, git diffs all other files. "literal" keeps a name with
    // pattern characters from excluding its neighbours too.
    const QStringList patch{"diff", "--no-ext-diff", "--unified=20000", "--ours", "--no-color", "--no-textconv", "--", ":(exclude,literal)big.txt"};
    EXPECT_TRUE(fixture.recorder.calls("diff").contains(patch));

    // Asked for the large file alone, the command names it both as included and as excluded. The
    // inclusion has to stay: with the exclusion alone, git would return the patches of all other
    // files.
    fixture.recorder.clear();
    expectValue(fixture.git.diff(GitDiffScope::unstaged("big.txt")));
    EXPECT_TRUE(fixture.recorder.calls("diff").contains(QStringList({"diff", "--no-ext-diff", "--unified=20000", "--ours", "--no-color",
                                                                     "--no-textconv", "--", ":(literal)big.txt",
                                                                     ":(exclude,literal)big.txt"})));
}

TEST(LocalGitDiff, LongFilesAreOneHunkOverTheWholeFileAtTheirOwnLineNumbers)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    repository.write("long.txt", lines(50000));
    QByteArray middle = lines(50000);
    repository.write("middle.txt", middle);
    repository.write("short.txt", lines(30));
    repository.commitAll("one");
    repository.append("long.txt", "appended\n");
    // Changes more than twice the context apart: git's patch leaves the stretch between out.
    middle.replace("l100\n", "hundred\n");
    middle.replace("l45000\n", "");
    repository.write("middle.txt", middle);
    repository.append("short.txt", "more\n");

    // Nothing is staged, so the index and HEAD hold the same text and both scopes must give the
    // same result.
    for (const GitDiffScope& scope : {GitDiffScope::unstaged(), GitDiffScope::workingTree("HEAD")}) {
        const GitDiffSnapshot snapshot = expectValue(fixture.git.diff(scope));
        const GitDiffFile* appended = find(snapshot, "long.txt");
        ASSERT_NE(appended, nullptr);
        ASSERT_EQ(appended->hunks.size(), 1);
        const QList<GitDiffLine>& whole = appended->hunks[0].parsedLines;
        // 50000 context lines and the appended one.
        ASSERT_EQ(whole.size(), 50001);
        EXPECT_EQ(whole.front().oldLine, 1);
        EXPECT_EQ(whole.front().content, "l0");
        EXPECT_EQ(whole.back().kind, GitDiffLineKind::addition);
        EXPECT_EQ(whole.back().newLine, 50001);
        EXPECT_EQ(whole.back().content, "appended");
        EXPECT_EQ(appended->hunks[0].header, "@@ -1,50000 +1,50001 @@");

        const GitDiffFile* changed = find(snapshot, "middle.txt");
        ASSERT_NE(changed, nullptr);
        ASSERT_EQ(changed->hunks.size(), 1);
        qint64 context = 0;
        for (const GitDiffLine& line : changed->hunks[0].parsedLines) {
            context += line.kind == GitDiffLineKind::context;
            if (line.kind == GitDiffLineKind::deletion) {
                EXPECT_EQ(line.oldLine, line.content == "l100" ? 101 : 45001) << line.content.toStdString();
            }
            if (line.kind == GitDiffLineKind::addition) {
                EXPECT_EQ(line.newLine, 101);
            }
            // The last line was number 50000. One line before it was removed and the replacement
            // changes no count, so it is now 49999.
            if (line.content == "l49999") {
                EXPECT_EQ(line.newLine, 49999);
            }
        }
        // 50000 old lines less the two deleted ones. A gap between git's hunks left unfilled would
        // make this smaller.
        EXPECT_EQ(context, 49998);
        // A short file is git's own hunk.
        EXPECT_EQ(find(snapshot, "short.txt")->hunks[0].parsedLines.size(), 31);
    }

    // The old side is read from the commit the scope names; one that cannot be read leaves the
    // file with its counts only, never with lines at the wrong numbers.
    const GitDiffFile* collapsed = nullptr;
    GitDiffFile file;
    file.path = "gone.txt";
    GitDiffHunk hunk;
    hunk.header = "@@ -30001,2 +30001,3 @@";
    hunk.parsedLines = {GitDiffLine{"h:0", GitDiffLineKind::context, 30001, 30001, "x"}, GitDiffLine{"h:1", GitDiffLineKind::addition, std::nullopt, 30002, "y"}};
    file.hunks = {hunk};
    QList<GitDiffFile> files{file};
    LocalGitCommands commands(repository.url(), std::nullopt, repository.environment());
    // Changes the list in place; the file is looked at again only after the call.
    commands.completeHunks(GitDiffScope::staged(), files);
    collapsed = &files.front();
    EXPECT_TRUE(collapsed->isCollapsedLarge);
    EXPECT_TRUE(collapsed->hunks.isEmpty());
}

TEST(LocalGitDiff, UntrackedFilesWithinLimitsAndBeyondThem)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    repository.commitAll("one");
    // The number is padded to three digits, so sorting by path equals sorting by number
    // ("u/002.txt" before "u/010.txt") and entry i of the snapshot is file i.
    for (int i = 0; i < 200; ++i)
        repository.write(QStringLiteral("u/%1.txt").arg(i, 3, 10, QChar(u'0')), QByteArray::number(i) + '\n');
    const GitDiffSnapshot snapshot = expectValue(fixture.git.diff(GitDiffScope::unstaged()));
    ASSERT_EQ(snapshot.files.size(), 200);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(snapshot.files[i].path, QStringLiteral("u/%1.txt").arg(i, 3, 10, QChar(u'0')));
        // Each file holds its own number, which would show the text of one file ending up under
        // the path of another.
        EXPECT_EQ(snapshot.files[i].hunks.value(0).parsedLines.value(0).content, QString::number(i));
    }

    repository.write("u/200.txt", "one too many\n");
    // One file over the limit fails the whole diff instead of cutting the list short. The error
    // names the ls-files command that produced the list, with -1 because git itself did not fail.
    const GitProcessError tooMany = expectProcessError(fixture.git.diff(GitDiffScope::unstaged()));
    EXPECT_EQ(tooMany.exitCode, -1);
    EXPECT_EQ(tooMany.stderr, "too many untracked files to diff (201); limit is 200");
    EXPECT_EQ(tooMany.arguments, QStringList({"ls-files", "--others", "--exclude-standard"}));
    // Scopes without untracked files are not limited by them.
    EXPECT_TRUE(fixture.git.diff(GitDiffScope::staged()).result().has_value());
}

TEST(LocalGitDiff, UntrackedFilesThatAreNotDiffed)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    repository.commitAll("one");
    // 5 * 1024 * 1024 + 1 bytes, one over the limit. The file below is 5120 lines of 1024 bytes,
    // 5242880 in all, and is still diffed.
    repository.write("huge.bin", QByteArray(5242881, 'x'));
    QByteArray exactly;
    for (int i = 0; i < 5120; ++i)
        exactly += QByteArray(1023, 'y') + '\n';
    repository.write("exactly.txt", exactly); // 5 MiB to the byte
    // The link points to a file that is diffed, yet the link itself must not be followed.
    QFile::link("exactly.txt", repository.absolute("link"));
    fixture.recorder.clear();

    const GitDiffSnapshot snapshot = expectValue(fixture.git.diff(GitDiffScope::unstaged()));
    EXPECT_EQ(paths(snapshot), QStringList({"exactly.txt", "huge.bin", "link"}));
    EXPECT_FALSE(snapshot.files[0].isBinary);
    EXPECT_EQ(snapshot.files[0].additions, 5120);
    // huge.bin and the link. The flag here means "contents not shown": huge.bin holds nothing but
    // the letter x.
    for (const GitDiffFile& file : snapshot.files.sliced(1)) {
        EXPECT_TRUE(file.isBinary);
        EXPECT_TRUE(file.hunks.isEmpty());
        EXPECT_EQ(file.additions, 0);
    }
    EXPECT_EQ(fixture.recorder.calls("diff").size(), 4); // name-status, numstat, patch, exactly.txt

    const LocalGitCommands commands(repository.url(), std::nullopt, repository.environment());
    // Written after the snapshot was taken, so it does not disturb the list checked above.
    repository.write("folder/inside.txt", "x");
    // In turn: an absolute path, two that lead out of the repository (the second by way of a
    // folder inside it), a folder, a missing file, a symbolic link and a file over the size limit.
    for (const char* path : {"/etc/passwd", "../outside.txt", "folder/../../outside.txt", "folder", "missing.txt", "link", "huge.bin"})
        EXPECT_TRUE(commands.shouldSkipUntrackedDiff(QString::fromUtf8(path))) << path;
    EXPECT_FALSE(commands.shouldSkipUntrackedDiff("folder/inside.txt"));
    EXPECT_FALSE(commands.shouldSkipUntrackedDiff("exactly.txt"));
}

// A save under way writes a temporary file beside its target: a review or the changes list made
// at that moment listed it, and kept listing it after the rename took it away. Only a save that
// is still under way is left out: one whose writer is gone (a crash) is shown, for the user to
// see and remove, and so are names of any other shape.
TEST(LocalGitDiff, OnlyASaveUnderWayIsNoChange)
{
    ServiceFixture fixture;
    GitTestRepository& repository = fixture.repository;
    repository.write("big.txt", "1\n");
    repository.write("sub/kept.txt", "1\n");
    repository.commitAll("one");
    // Another running process's save (pid 1 always runs).
    repository.write(".big.txt.tolva-1-47LOgn", "1\n2\n");
    // A crash's: its writer is gone, and this process has no write under way.
    const std::string crashed = "sub/.notes.md.tolva-2147483646-aB3dE9";
    // The process id in this name belongs to a running process, the test itself, and still the
    // file must be listed: for its own id the code has to know whether a write is really under
    // way.
    const std::string ours = ".big.txt.tolva-" + std::to_string(::getpid()) + "-aB3dE9";
    repository.write(crashed.c_str(), "x\n");
    repository.write(ours.c_str(), "x\n");
    // Each name breaks the pattern in one place: no leading dot, no process id, no target name,
    // and extra text at the end.
    for (const char* kept : {"big.txt.tolva-1-47LOgn", ".big.txt.tolva-47LOgn", ".tolva-1-47LOgn", ".big.txt.tolva-1-47LOgn.bak"})
        repository.write(kept, "k\n");

    // The one file missing here is ".big.txt.tolva-1-47LOgn", the save of a process that is
    // running.
    QStringList expected {".big.txt.tolva-1-47LOgn.bak", ".big.txt.tolva-47LOgn", ".tolva-1-47LOgn", "big.txt.tolva-1-47LOgn",
        QString::fromStdString(ours), QString::fromStdString(crashed)};
    expected.sort();
    QStringList diffed = paths(expectValue(fixture.git.diff(GitDiffScope::unstaged())));
    diffed.sort();
    EXPECT_EQ(diffed, expected);
    // The status list must leave out the same file as the diff, or the two views would disagree
    // about what has changed.
    QStringList listed;
    for (const GitChangedResource& resource : expectValue(fixture.git.status()).untracked())
        listed << resource.path;
    listed.sort();
    EXPECT_EQ(listed, expected);
}
