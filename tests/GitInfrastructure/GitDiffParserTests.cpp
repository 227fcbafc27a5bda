/*
 * Feeds GitDiffParser::parse the name-status, numstat and patch texts of a diff and checks the
 * files, hunks and numbered lines it builds from them. Where a real repository is used,
 * checkAgainstGit compares the parsed result with git's NUL-separated numstat and, for unstaged
 * changes, with the file on disk. Handwritten texts cover size limits, overflowing counts and
 * malformed headers that a small repository would not produce.
 */
#include <gtest/gtest.h>

#include "GitTestSupport/QtPrinting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "GitInfrastructure/GitDiffParser.h"
#include "GitTestSupport/GitTestRepository.h"

using namespace GitDomain;
using namespace GitInfrastructure;
using GitTestSupport::GitTestRepository;

namespace {

// The members follow the order of parse's three arguments.
struct DiffTexts {
    QString nameStatus;
    QString numstat;
    QString patch;
};

// The three commands the service runs for a whole-index or whole-tree diff.
DiffTexts diffTexts(const GitTestRepository& repository, bool staged, const QString& context = "--unified=20000")
{
    // The wide default context puts a whole small file into one hunk, which is what allows its new
    // side to be compared with the full file. Switching off external diffs, colour and text
    // conversion keeps local git settings from changing the patch.
    const QStringList cached = staged ? QStringList{"--cached"} : QStringList{};
    return {repository.git(QStringList{"diff"} + cached + QStringList{"--name-status"}),
            repository.git(QStringList{"diff"} + cached + QStringList{"--numstat"}),
            repository.git(QStringList{"diff"} + cached + QStringList{"--no-ext-diff", "--no-color", "--no-textconv", context})};
}

// The -1 defaults can never equal a real count, so an entry that was not filled in fails the
// comparison instead of passing as zero.
struct Counts {
    qint64 additions = -1;
    qint64 deletions = -1;
};

// git's own counts, read from the NUL-separated numstat form, which needs no unquoting.
QHash<QString, Counts> numstatCounts(const GitTestRepository& repository, bool staged)
{
    // With staged set the arguments become diff --cached --numstat -z.
    QStringList arguments{"diff", "--numstat", "-z"};
    if (staged)
        arguments.insert(1, "--cached");
    const QByteArray out = repository.tryGit(arguments).out;
    QHash<QString, Counts> counts;
    const QList<QByteArray> fields = out.split('\0');
    // Each record ends with a NUL, so the split leaves an empty last field that the bound skips.
    for (qsizetype i = 0; i + 1 < fields.size(); ++i) {
        // "added<TAB>deleted<TAB>path": the path may hold tabs of its own.
        const qsizetype first = fields[i].indexOf('\t');
        const qsizetype second = first < 0 ? -1 : fields[i].indexOf('\t', first + 1);
        if (second < 0)
            continue;
        const QList<QByteArray> numbers = {fields[i].first(first), fields[i].sliced(first + 1, second - first - 1)};
        QByteArray path = fields[i].sliced(second + 1);
        // With -z a rename reads "1<TAB>0<TAB>" with nothing after the second tab, then the old
        // path and the new path as fields of their own. The entry is stored under the new path,
        // and the index moves past both so that neither is read as a record.
        if (path.isEmpty()) { // a rename: old and new path follow
            path = fields[i + 2];
            i += 2;
        }
        // A binary file has "-" in place of numbers, which toLongLong turns into 0.
        counts.insert(QString::fromUtf8(path), {numbers[0].toLongLong(), numbers[1].toLongLong()});
    }
    return counts;
}

// Splits content the way the parsed lines are expected to look: only a line feed ends a line, and
// one carriage return before it is dropped. For "a\r\nb\n" the result is "a" and "b"; a carriage
// return inside a line stays.
QStringList fileLines(const QByteArray& content)
{
    QStringList lines;
    for (QByteArray line : content.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines << QString::fromUtf8(line);
    }
    // A final line feed leaves an empty piece after the split, which is not a line of the file.
    if (content.endsWith('\n'))
        lines.removeLast();
    return lines;
}

// Checks one parsed text file against git: its +/- lines are numstat's counts, line numbers
// run on without a gap on both sides, and the new side of its whole-file hunk is `newText`.
void expectFaithful(const GitDiffFile& file, const Counts& counts, const std::optional<QByteArray>& newText)
{
    SCOPED_TRACE(file.path.toStdString());
    qint64 additions = 0, deletions = 0;
    QStringList newSide;
    for (const GitDiffHunk& hunk : file.hunks) {
        // A failed ASSERT returns from this helper only; the caller goes on to the next file.
        ASSERT_EQ(hunk.lines.size(), hunk.parsedLines.size());
        // Reset for each hunk, since numbers may jump between hunks but not within one.
        std::optional<qint64> lastOld, lastNew;
        for (const GitDiffLine& line : hunk.parsedLines) {
            additions += line.kind == GitDiffLineKind::addition;
            deletions += line.kind == GitDiffLineKind::deletion;
            // A deletion has only an old number, an addition only a new one, a context line both,
            // and git's no-newline note neither. The two sides are therefore followed separately.
            if (line.oldLine) {
                if (lastOld) {
                    EXPECT_EQ(*line.oldLine, *lastOld + 1) << line.id.toStdString();
                }
                lastOld = line.oldLine;
            }
            if (line.newLine) {
                if (lastNew) {
                    EXPECT_EQ(*line.newLine, *lastNew + 1) << line.id.toStdString();
                }
                lastNew = line.newLine;
                newSide << line.content;
            }
        }
    }
    // The totals are checked twice, as counted from the parsed lines here and as stored on the
    // file below, so the two cannot drift apart.
    EXPECT_EQ(additions, counts.additions);
    EXPECT_EQ(deletions, counts.deletions);
    EXPECT_EQ(file.additions, counts.additions);
    EXPECT_EQ(file.deletions, counts.deletions);
    // A change of mode alone has no hunk, and so no new side to compare.
    if (newText && !file.hunks.isEmpty()) {
        EXPECT_EQ(newSide, fileLines(*newText));
    }
}

// Runs the same diff through the parser and through numstatCounts and compares them file by file.
// The expected number of text files guards against a parser that returns too few files, which the
// loop alone would not notice.
void checkAgainstGit(const GitTestRepository& repository, bool staged, int expectedTextFiles)
{
    const DiffTexts texts = diffTexts(repository, staged);
    const QList<GitDiffFile> files = GitDiffParser::parse(texts.nameStatus, texts.numstat, texts.patch);
    const QHash<QString, Counts> counts = numstatCounts(repository, staged);
    int checked = 0;
    for (const GitDiffFile& file : files) {
        ASSERT_TRUE(counts.contains(file.path)) << file.path.toStdString();
        if (file.isBinary || file.status == GitChangeStatus::conflict)
            continue;
        std::optional<QByteArray> newText;
        // The disk holds the new side only for an unstaged diff, because a staged one compares the
        // index. A deleted file has nothing to read, and for a symbolic link git diffs the link's
        // target path while reading it would follow the link.
        if (!staged && file.status != GitChangeStatus::deleted && !QFileInfo(repository.absolute(file.path)).isSymLink())
            newText = repository.read(file.path);
        expectFaithful(file, counts.value(file.path), newText);
        ++checked;
    }
    EXPECT_EQ(checked, expectedTextFiles);
}

QByteArray numberedLines(int count, const QByteArray& prefix = "line ")
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += prefix + QByteArray::number(i) + '\n';
    return text;
}

} // namespace

TEST(GitDiffParser, ParsedLinesMatchGitForEveryKindOfChange)
{
    GitTestRepository repository;
    // Removing "-- a comment" gives the patch line "--- a comment", and adding "++i;" below gives
    // "+++i;". Both begin like file header lines, yet must be read as hunk content.
    repository.write("code.cpp", "int main() {\n-- a comment\n    return 0;\n}\n");
    repository.write("crlf.txt", "one\r\ntwo\r\nthree\r\n");
    repository.write("separators.txt", "plain\n");
    // Neither version of this file ends with a line feed, so git adds its note once after the old
    // last line and once after the new one.
    repository.write("noeol.txt", "last");
    repository.write("docs/a b/c.md", "# title\n");
    repository.write("docs/a b/b/d.md", "# other\n");
    // Forty long lines keep the moved file similar enough, after one line is appended, for git to
    // report a rename instead of a deletion and an addition.
    repository.write("old name.txt", numberedLines(40, "a sentence long enough to be seen as the same file "));
    repository.write("gone.txt", "bye\n");
    // The explicit length is needed because the data starts with a NUL, at which a plain C string
    // would end.
    repository.write("bin.dat", QByteArray("\0\1\2binary", 9));
    repository.write("script.sh", "echo\n");
    for (const QString& path : GitTestRepository::awkwardPaths())
        repository.write(path, "1\n2\n");
    repository.commitAll("base");

    repository.write("code.cpp", "int main() {\n++i;\n+++j;\n    return 0;\n}\n");
    repository.write("crlf.txt", "one\r\n2\r\nthree\r\nfour\r\n");
    // Form feed, lone carriage return and the Unicode line separators do not end a line for git,
    // so this adds four lines, not more. The literal is split because a hex escape would otherwise
    // swallow a following hex digit, such as the "e" of "end".
    repository.write("separators.txt", "form\ffeed\nlone\rcr\nnel\xc2\x85" "line\nls\xe2\x80\xa8" "ps\xe2\x80\xa9" "end\nplain\n");
    repository.write("noeol.txt", "last\nmore");
    repository.write("docs/a b/c.md", "# title\nbody\n");
    repository.write("docs/a b/b/d.md", "# other\nbody\n");
    // git mv does not create the target folder.
    QDir().mkpath(repository.absolute("dir"));
    // The move goes straight into the index while the appended line stays in the working tree. The
    // unstaged diff therefore shows a plain modification, and only the staged one further down
    // shows the rename.
    repository.git({"mv", "old name.txt", "dir/new name.txt"});
    repository.append("dir/new name.txt", "appended\n");
    repository.remove("gone.txt");
    repository.write("bin.dat", QByteArray("\0\1\3binary", 9));
    // Only the mode changes, so the file is listed with counts of 0 and 0 and has no hunk.
    QFile::setPermissions(repository.absolute("script.sh"), QFile::permissions(repository.absolute("script.sh")) | QFile::ExeOwner);
    for (const QString& path : GitTestRepository::awkwardPaths())
        repository.append(path, "3\n");

    // Nine files of our own, and the awkward ones: all but bin.dat are text.
    checkAgainstGit(repository, false, 9 + GitTestRepository::awkwardPaths().size());

    repository.git({"add", "-A"});
    // Written after the add and so untracked: it must not appear in the staged diff, and the
    // expected count stays the same.
    repository.write("added later.txt", "x\n");
    checkAgainstGit(repository, true, 9 + GitTestRepository::awkwardPaths().size());

    const DiffTexts texts = diffTexts(repository, true);
    const QList<GitDiffFile> files = GitDiffParser::parse(texts.nameStatus, texts.numstat, texts.patch);
    // A path that is not found yields a default file, so the checks below compare default values
    // instead of dereferencing end().
    auto find = [&](const QString& path) {
        const auto it = std::find_if(files.begin(), files.end(), [&](const GitDiffFile& f) { return f.path == path; });
        return it == files.end() ? GitDiffFile{} : *it;
    };
    const GitDiffFile renamed = find("dir/new name.txt");
    EXPECT_EQ(renamed.status, GitChangeStatus::renamed);
    EXPECT_EQ(renamed.oldPath, "old name.txt");
    EXPECT_EQ(renamed.additions, 1);
    EXPECT_TRUE(find("bin.dat").isBinary);
    EXPECT_TRUE(find("bin.dat").hunks.isEmpty());
    EXPECT_EQ(find("gone.txt").status, GitChangeStatus::deleted);
    EXPECT_EQ(find("script.sh").status, GitChangeStatus::modified);
    EXPECT_TRUE(find("script.sh").hunks.isEmpty());
    // Having no hunks does not by itself make a file binary.
    EXPECT_FALSE(find("script.sh").isBinary);
    const GitDiffFile noEol = find("noeol.txt");
    ASSERT_EQ(noEol.hunks.size(), 1);
    const auto metadata = std::count_if(noEol.hunks[0].parsedLines.begin(), noEol.hunks[0].parsedLines.end(),
                                        [](const GitDiffLine& l) { return l.kind == GitDiffLineKind::metadata; });
    EXPECT_EQ(metadata, 2);
    for (const GitDiffLine& line : noEol.hunks[0].parsedLines) {
        if (line.kind == GitDiffLineKind::metadata) {
            EXPECT_TRUE(!line.oldLine && !line.newLine && line.content.startsWith(u'\\'));
        }
    }
}

// git shortens renamed paths in numstat, so the parser must rebuild the full new path to join the
// counts with the name-status entry. For "x/{y => }/f.txt" the empty half must give "x/f.txt", not
// "x//f.txt".
TEST(GitDiffParser, RenamedFilesKeepTheirCountsInEveryNumstatForm)
{
    GitTestRepository repository;
    const QByteArray body = numberedLines(30, "shared text of a file that moves ");
    const QStringList from = {"x/y/f.txt", "top.txt", "p/q/g.txt", "tab\tfrom.txt", "same/a.txt"};
    const QStringList to = {"x/f.txt", "moved/top.txt", "p/r/s/g.txt", "tab\tto.txt", "same/b.txt"};
    for (const QString& path : from)
        repository.write(path, body);
    repository.commitAll("base");
    for (qsizetype i = 0; i < from.size(); ++i) {
        QDir().mkpath(QFileInfo(repository.absolute(to[i])).path());
        repository.git({"mv", from[i], to[i]});
        repository.append(to[i], "one more line\n");
    }
    repository.git({"add", "-A"});

    const DiffTexts texts = diffTexts(repository, true);
    // Every numstat form is here: "x/{y => }/f.txt", "{ => moved}/top.txt", "p/{q => r/s}/g.txt",
    // the quoted pair and "same/{a.txt => b.txt}".
    EXPECT_TRUE(texts.numstat.contains("x/{y => }/f.txt")) << texts.numstat.toStdString();
    // A name with a tab is quoted and escaped, and git then writes both full names instead of the
    // brace form.
    EXPECT_TRUE(texts.numstat.contains("\"tab\\tfrom.txt\" => \"tab\\tto.txt\"")) << texts.numstat.toStdString();
    const QList<GitDiffFile> files = GitDiffParser::parse(texts.nameStatus, texts.numstat, texts.patch);
    ASSERT_EQ(files.size(), to.size());
    for (const GitDiffFile& file : files) {
        SCOPED_TRACE(file.path.toStdString());
        EXPECT_TRUE(to.contains(file.path));
        // Old and new names pair up by index in the two lists.
        EXPECT_EQ(file.oldPath, from[to.indexOf(file.path)]);
        EXPECT_EQ(file.additions, 1);
        EXPECT_EQ(file.deletions, 0);
        ASSERT_EQ(file.hunks.size(), 1);
    }
}

// Size is judged by additions plus deletions: 6000 + 4001 = 10001 is large, while 6000 + 4000 =
// 10000 is not.
TEST(GitDiffParser, LargeFilesAreCollapsedAndLeftOutOfThePatch)
{
    const QString numstat = QStringLiteral("6000\t4001\tbig.txt\n"
                                           "6000\t4000\tlimit.txt\n"
                                           "-\t-\timage.png\n"
                                           "20000\t1\tsrc/{old.txt => new.txt}\n"
                                           // Counts whose sum leaves 64 bits: large when they are.
                                           "9223372036854775807\t9223372036854775807\thuge.txt\n"
                                           "-9223372036854775807\t-9\tbelow.txt\n");
    // Plain 64-bit addition would wrap huge.txt to -2 and miss it, and would wrap below.txt to a
    // large positive sum and wrongly report it. A renamed file is listed under its new path.
    EXPECT_EQ(GitDiffParser::largeFilePaths(numstat), QStringList({"big.txt", "src/new.txt", "huge.txt"}));
    EXPECT_EQ(GitDiffParser::largeFiles(numstat).at(1), (GitDiffParser::LargeFile{"src/new.txt", "src/old.txt"}));

    const QString nameStatus = QStringLiteral("M\tbig.txt\nM\tlimit.txt\nM\timage.png\nR100\tsrc/old.txt\tsrc/new.txt\nM\thuge.txt\nM\tbelow.txt\n");
    // The patch still carries a hunk for big.txt, which shows that the numstat counts decide the
    // collapse and the hunk is then left out.
    const QString patch = QStringLiteral("diff --git a/big.txt b/big.txt\n@@ -1 +1 @@\n-a\n+b\n"
                                         "diff --git a/limit.txt b/limit.txt\n@@ -1 +1 @@\n-a\n+b\n"
                                         "diff --git a/image.png b/image.png\nBinary files a/image.png and b/image.png differ\n");
    const QList<GitDiffFile> files = GitDiffParser::parse(nameStatus, numstat, patch);
    ASSERT_EQ(files.size(), 6);
    EXPECT_TRUE(files[0].isCollapsedLarge);
    EXPECT_TRUE(files[0].hunks.isEmpty());
    EXPECT_EQ(files[0].additions, 6000);
    EXPECT_FALSE(files[1].isCollapsedLarge);
    EXPECT_EQ(files[1].hunks.size(), 1);
    EXPECT_TRUE(files[2].isBinary);
    // The "-" counts of a binary file become 0, not an error.
    EXPECT_EQ(files[2].additions, 0);
    EXPECT_TRUE(files[3].isCollapsedLarge);
    EXPECT_EQ(files[3].additions, 20000);
    EXPECT_TRUE(files[4].isCollapsedLarge);
    EXPECT_FALSE(files[5].isCollapsedLarge);
}

TEST(GitDiffParser, HunkIdsNumbersAndHeadersFromRealOutput)
{
    GitTestRepository repository;
    repository.write("long.txt", numberedLines(30));
    repository.commitAll("base");
    QByteArray changed = numberedLines(30);
    changed.replace("line 2\n", "line two\n");
    changed.replace("line 25\n", "");
    repository.write("long.txt", changed);
    repository.write("new.txt", "a\nb\nc\n");
    repository.git({"add", "-A"});

    // Three lines of context, instead of the whole file, separate the two changes into two hunks.
    const DiffTexts texts = diffTexts(repository, true, "--unified=3");
    const QList<GitDiffFile> files = GitDiffParser::parse(texts.nameStatus, texts.numstat, texts.patch);
    ASSERT_EQ(files.size(), 2);
    const GitDiffFile& file = files[0];
    ASSERT_EQ(file.hunks.size(), 2);
    EXPECT_EQ(file.hunks[0].id, "long.txt#0");
    EXPECT_EQ(file.hunks[1].id, "long.txt#1");
    EXPECT_EQ(file.hunks[1].header, "@@ -22,7 +22,6 @@ line 21");
    // A line's id is its hunk's id plus its index in that hunk, both counted from 0.
    EXPECT_EQ(file.hunks[0].parsedLines[0].id, "long.txt#0:0");
    EXPECT_EQ(file.hunks[0].parsedLines[1].kind, GitDiffLineKind::deletion);
    EXPECT_EQ(file.hunks[0].parsedLines[1].oldLine, 2);
    EXPECT_EQ(file.hunks[0].parsedLines[2].newLine, 2);
    EXPECT_EQ(file.hunks[1].parsedLines[3].content, "line 25");
    EXPECT_EQ(file.hunks[1].parsedLines[3].oldLine, 25);
    // The raw lines keep the leading marker character, here a space, which the parsed content
    // leaves out.
    EXPECT_EQ(file.hunks[1].lines.back(), " line 28");

    // A new file's hunk starts its new side at 1; the text's final line break adds no line.
    const GitDiffHunk& added = files[1].hunks.at(0);
    EXPECT_EQ(added.header, "@@ -0,0 +1,3 @@");
    ASSERT_EQ(added.parsedLines.size(), 3);
    EXPECT_EQ(added.parsedLines[0].newLine, 1);
    EXPECT_EQ(added.parsedLines[2].newLine, 3);
    EXPECT_EQ(files[1].status, GitChangeStatus::added);
}

TEST(GitDiffParser, HeadersAndOddInput)
{
    // Each case pairs a name-status list with a handwritten patch, so the matching of patch
    // sections to files is tested without counts.
    struct Case {
        const char* name;
        QString nameStatus;
        QString patch;
        QStringList hunkPaths; // the files, in name-status order, that get one hunk
    };
    const Case cases[] = {
        // A folder named "a b" holds " b/" in the header; the equal halves still give the path.
        {"space-b folder", "M\tdocs/a b/c.md\n", "diff --git a/docs/a b/c.md b/docs/a b/c.md\n@@ -1 +1 @@\n-x\n+y\n", {"docs/a b/c.md"}},
        // A quoted header, and a rename whose path comes from its "rename to" line.
        {"quoted", "M\t\"t\\tq.txt\"\n", "diff --git \"a/t\\tq.txt\" \"b/t\\tq.txt\"\n@@ -1 +1 @@\n-x\n+y\n", {"t\tq.txt"}},
        {"rename", "R090\ta.txt\t\"n\\\"q.txt\"\n",
         "diff --git a/a.txt \"b/n\\\"q.txt\"\nsimilarity index 90%\nrename from a.txt\nrename to \"n\\\"q.txt\"\n"
         "@@ -1 +1 @@\n-x\n+y\n",
         {"n\"q.txt"}},
        // No path at all: the hunk is not recorded anywhere.
        {"no path", "M\tf.txt\n", "diff --git nonsense\n@@ -1 +1 @@\n-x\n+y\n", {}},
        // A combined diff of an unmerged path never lands in the file before it.
        {"combined", "M\tbefore.txt\nU\tconflict.txt\n",
         "diff --git a/before.txt b/before.txt\n@@ -1 +1 @@\n-x\n+y\n"
         "diff --cc conflict.txt\n@@@ -1,1 -1,1 +1,5 @@@\n++<<<<<<< HEAD\n +ours\n",
         {"before.txt"}},
        // An unmerged path compared with one side: listed twice, one file; git's note before its
        // section is no line of the hunk before it.
        {"unmerged", "M\tbefore.txt\nU\tc.txt\nM\tc.txt\nU\td.txt\n",
         "diff --git a/before.txt b/before.txt\n@@ -1 +1 @@\n-x\n+y\n* Unmerged path c.txt\ndiff --git a/c.txt b/c.txt\n@@ -1 +1 @@\n-x\n+y\n"
         "* Unmerged path d.txt\n",
         {"before.txt", "c.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<GitDiffFile> files = GitDiffParser::parse(c.nameStatus, u"", c.patch);
        QStringList withHunks;
        for (const GitDiffFile& file : files) {
            if (!file.hunks.isEmpty())
                withHunks << file.path;
            // Each recorded hunk has one removed and one added line. A third would mean that an
            // unmerged note or a combined section had leaked into the hunk before it.
            for (const GitDiffHunk& hunk : file.hunks)
                EXPECT_EQ(hunk.parsedLines.size(), 2);
        }
        EXPECT_EQ(withHunks, c.hunkPaths);
    }

    // Hunk starts: missing counts, unreadable numbers; an unknown letter is a modification.
    const QList<GitDiffFile> files = GitDiffParser::parse(
        u"X\tf.txt\n\nM\n", u"-\t-\tf.txt\n",
        u"diff --git a/f.txt b/f.txt\n@@ -5 +5 @@\n-a\n+b\n@@ -x,1 +99999999999999999999 @@\n c\n\\ note\n");
    // The blank line and the "M" without a path add no file.
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].status, GitChangeStatus::modified);
    // The "-" counts alone would suggest a binary file, but hunks in the patch outweigh them.
    EXPECT_FALSE(files[0].isBinary); // it has hunks
    EXPECT_EQ(files[0].hunks[0].parsedLines[0].oldLine, 5);
    EXPECT_EQ(files[0].hunks[0].parsedLines[1].newLine, 5);
    // A start that is not a number, or does not fit in 64 bits, falls back to 1.
    EXPECT_EQ(files[0].hunks[1].parsedLines[0].oldLine, 1);
    EXPECT_EQ(files[0].hunks[1].parsedLines[0].newLine, 1);
    EXPECT_EQ(files[0].hunks[1].parsedLines[1].kind, GitDiffLineKind::metadata);
    // The name-status text alone decides which files exist; counts and hunks for a path it does
    // not list are dropped.
    EXPECT_TRUE(GitDiffParser::parse(u"", u"1\t1\tf.txt\n", u"diff --git a/f.txt b/f.txt\n@@ -1 +1 @@\n-a\n+b\n").isEmpty());
}
