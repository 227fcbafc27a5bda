#include "FileSystemInfrastructure/FileReading.h"
#include "FileSystemInfrastructure/LocalFileSystemService.h"
#include "FileSystemInfrastructure/TextSearch.h"
#include "TempTree.h"
#include "UnreadableFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace FileSystemDomain;
using namespace FileSystemInfrastructure;

namespace {

FileSystemSearchOutcome searchOutcome(const LocalFileSystemService& service, const QString& text, bool caseSensitive = false)
{
    auto outcome = service.search({ text, caseSensitive });
    EXPECT_TRUE(outcome);
    return outcome.value_or(FileSystemSearchOutcome {});
}

std::vector<FileSystemSearchResult> search(const LocalFileSystemService& service, const QString& text, bool caseSensitive = false)
{
    return searchOutcome(service, text, caseSensitive).results;
}

QStringList ids(const std::vector<FileSystemSearchResult>& results)
{
    QStringList list;
    for (const FileSystemSearchResult& result : results)
        list.append(result.id);
    return list;
}

// The numbers and shown texts of the lines of `text` that hold `query`.
QStringList lines(const QByteArray& text, const QString& query, bool caseSensitive)
{
    QStringList found;
    const auto search = TextSearch::prepare(query, caseSensitive);
    EXPECT_TRUE(search);
    search->matchingLines(text, [&](qint64 line, QByteArrayView shown) {
        found.append(QStringLiteral("%1:%2").arg(line).arg(QString::fromUtf8(shown)));
        return true;
    });
    return found;
}

} // namespace

TEST(TextSearch, FindsEachMatchingLineOnce)
{
    struct Case {
        const char* text;
        const char* query;
        bool caseSensitive;
        QStringList found;
    } cases[] = {
        { "\n\nfoo", "foo", true, { "3:foo" } },
        { "foo foo\nbar\nxfoo\n", "foo", true, { "1:foo foo", "3:xfoo" } },
        { "Foo\nfoo\nFOO\nfOo", "Foo", true, { "1:Foo" } },
        { "Foo\nfoo\nFOO\nfOo", "Foo", false, { "1:Foo", "2:foo", "3:FOO", "4:fOo" } },
        // A carriage return before a line feed ends the line with it.
        { "one\r\ntwo foo\r\nthree", "foo", true, { "2:two foo" } },
        { "a\r\nfo\r\no\r\n", "o\ro", true, {} },
        { "ends with foo", "foo", false, { "1:ends with foo" } },
        { "foo\n", "oo\nba", true, {} },
        // Full lowercase mapping: the Kelvin sign is k, dotted I is i and a dot above.
        { "o\u212A here\nOK", "ok", false, { "1:o\u212A here", "2:OK" } },
        { "\u0130stanbul", "i\u0307s", false, { "1:\u0130stanbul" } },
        { "STRASSE\nstra\u00DFe\nSTRA\u00DFE", "stra\u00DFe", false, { "2:stra\u00DFe", "3:STRA\u00DFE" } },
        { "\u0394\u0399\u0391\nx \u03B4\u03B9\u03B1", "\u0394\u03B9\u03B1", false, { "1:\u0394\u0399\u0391", "2:x \u03B4\u03B9\u03B1" } },
        { "caf\u00E9\ncafe\u0301", "caf\u00E9", true, { "1:caf\u00E9" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(lines(QByteArray(c.text), QString::fromUtf8(c.query), c.caseSensitive), c.found) << c.text << " / " << c.query;
    // A query that begins with U+FEFF keeps it whatever the case: only the line that holds it.
    for (const bool caseSensitive : { true, false })
        EXPECT_EQ(lines("ab\nx\uFEFFab", QChar(0xFEFF) + QStringLiteral("ab"), caseSensitive), QStringList { "2:x\uFEFFab" });
}

TEST(TextSearch, NeedsTwoCharactersAfterTrimming)
{
    EXPECT_FALSE(TextSearch::prepare("  a  ", false));
    EXPECT_FALSE(TextSearch::prepare("e\u0301", false)); // one character of two code points
    EXPECT_TRUE(TextSearch::prepare(" ab ", false));
    EXPECT_EQ(lines("xaby", " ab \n", true), QStringList { "1:xaby" });
}

TEST(LocalFileSystemSearch, ReportsPathsLinesAndTrimmedPreviews)
{
    TempTree tree;
    tree.write("src/app.c", QByteArray(11, '\n') + "\t  int main(void) {  \t\nreturn main;\n");
    tree.write("README", "Main things\n");
    const LocalFileSystemService service(tree.path(), QString("R"));
    auto results = search(service, "main");
    std::sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0], (FileSystemSearchResult { "README:1", "README", 1, "Main things" }));
    EXPECT_EQ(results[1], (FileSystemSearchResult { "src/app.c:12", "src/app.c", 12, "int main(void) {" }));
    EXPECT_EQ(results[2].id, "src/app.c:13");
    // Too short to search: nothing was looked at.
    EXPECT_EQ(searchOutcome(service, " m "), FileSystemSearchOutcome {});
    EXPECT_EQ(search(service, "Main", true).size(), 1u);
}

// What git ignores is what the tree leaves out and the search does not read: the repository's
// info/exclude, the ignore file of every folder (anchored to its folder, a deeper one's negation
// over a higher one's rule), for a root at the repository's top or inside it.
TEST(LocalFileSystemSearch, TheTreeAndTheSearchLeaveOutWhatGitIgnores)
{
    TempTree tree;
    const QByteArray hit = "needle\n";
    tree.write(".git/info/exclude", "build/\n");
    tree.write(".gitignore", "*.log\n");
    tree.write("pkg/.gitignore", "gen/\n!keep.log\n");
    tree.write("pkg/src/.gitignore", "/only-here.c\n");
    for (const char* file : { "build/out.txt", "a.log", "top.txt", "pkg/keep.log", "pkg/x.log", "pkg/gen/g.c", "pkg/src/a.c", "pkg/src/only-here.c",
             "pkg/only-here.c", "pkg/src/build/b.c" })
        tree.write(file, hit);

    const LocalFileSystemService service(tree.path(), QString("R"));
    const auto names = [&](const char* folder) {
        QStringList listed;
        const auto nodes = service.children({ folder });
        for (const FileSystemNode& node : nodes.value())
            listed << node.name;
        return listed;
    };
    EXPECT_EQ(names("R"), (QStringList { "pkg", ".gitignore", "top.txt" }));
    EXPECT_EQ(names("R/pkg"), (QStringList { "src", ".gitignore", "keep.log", "only-here.c" }));
    EXPECT_EQ(names("R/pkg/src"), (QStringList { ".gitignore", "a.c" }));
    QStringList found = ids(search(service, "needle"));
    found.sort();
    EXPECT_EQ(found, (QStringList { "pkg/keep.log:1", "pkg/only-here.c:1", "pkg/src/a.c:1", "top.txt:1" }));

    const LocalFileSystemService inside(tree.path("pkg"), QString("P"));
    found = ids(search(inside, "needle"));
    found.sort();
    EXPECT_EQ(found, (QStringList { "keep.log:1", "only-here.c:1", "src/a.c:1" }));
}

// A folder the system refuses to list is named among what was not searched, not counted as
// searched; so is the folder searched when it is the one refused.
TEST(LocalFileSystemSearch, NamesTheFoldersItCouldNotRead)
{
    TempTree tree;
    tree.write("a/locked/inside.txt", "needle\n");
    tree.write("a/open.txt", "needle\n");
    tree.mkdir("root");
    const Testing::FilePermissionsApply permissions;
    const Testing::UnreadableFolder locked(tree.path("a/locked"));
    const Testing::UnreadableFolder root(tree.path("root"));
    if (!locked.refused || !root.refused)
        GTEST_SKIP() << "this system lets the test list a folder of mode 000";
    const FileSystemSearchOutcome outcome = searchOutcome(LocalFileSystemService(tree.path(), QString("R")), "needle");
    EXPECT_EQ(ids(outcome.results), QStringList { "a/open.txt:1" });
    ASSERT_TRUE(outcome.coverage);
    EXPECT_EQ(outcome.coverage->searchedFiles, 1);
    EXPECT_EQ(outcome.coverage->unreadableFolders, (QStringList { "a/locked", "root" }));
    const FileSystemSearchOutcome refused = searchOutcome(LocalFileSystemService(tree.path("root"), QString("R")), "needle");
    ASSERT_TRUE(refused.coverage);
    EXPECT_EQ(refused.coverage->unreadableFolders, QStringList { QString() });
}

TEST(LocalFileSystemSearch, ReadsWhatTheTreeShowsMinusBinaryAndLargeFiles)
{
    TempTree tree;
    tree.write(".gitignore", ".env\nignored/\n*.gen\n");
    const QByteArray hit = "needle\n";
    tree.write(".env", hit);
    tree.write(".git/config", hit);
    tree.write("node_modules/m.js", hit);
    tree.write("ignored/a.txt", hit);
    tree.write("x.gen", hit);
    tree.write("LOGO.PNG", hit);
    tree.write("noextension", hit);
    tree.write("big", hit + QByteArray(500'000 - hit.size(), 'x'));
    tree.write("almost", hit + QByteArray(499'999 - hit.size(), 'x'));
    tree.write("latin1.txt", hit + "caf\xe9\n");
    tree.write("kept/.hidden", hit);
    // A checkout git linked as a worktree of a repository, as `git worktree add` leaves it.
    tree.write(".worktrees/manual/.git", "gitdir: " + tree.path(".git/worktrees/manual").toUtf8() + "\n");
    tree.write(".worktrees/manual/copy.txt", hit);
    ASSERT_EQ(::mkfifo(tree.path("pipe").toUtf8().constData(), 0600), 0);
    ASSERT_EQ(::symlink("big", tree.path("link-to-big").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink("noextension", tree.path("link").toUtf8().constData()), 0);

    const LocalFileSystemService service(tree.path(), QString("R"));
    const FileSystemSearchOutcome outcome = searchOutcome(service, "needle");
    QStringList found = ids(outcome.results);
    found.sort();
    // The pipe is passed over without blocking; a link is read through unless what it leads to is
    // too large.
    EXPECT_EQ(found, (QStringList { ".env:1", "almost:1", "kept/.hidden:1", "link:1", "noextension:1" }));
    ASSERT_TRUE(outcome.coverage);
    // What was left out is named: the link to the large file is collected by its own size.
    EXPECT_EQ(outcome.coverage->largeFiles, 1);
    EXPECT_EQ(outcome.coverage->largeFilePaths, QStringList { "big" });
    EXPECT_EQ(outcome.coverage->leftOutWorktrees, QStringList { ".worktrees/manual" });
    EXPECT_FALSE(outcome.coverage->resultLimitReached);
}

TEST(LocalFileSystemSearch, ReadsEveryFileInTheTreesOrderAndStopsAt120Results)
{
    TempTree many;
    QByteArray text;
    for (int i = 0; i < 130; ++i)
        text += "match\n";
    many.write("one.txt", text);
    many.write("two.txt", text);
    const LocalFileSystemService oneFile(many.path(), QString("R"));
    const FileSystemSearchOutcome stopped = searchOutcome(oneFile, "match");
    const auto& results = stopped.results;
    ASSERT_EQ(results.size(), 120u);
    EXPECT_TRUE(stopped.coverage && stopped.coverage->resultLimitReached);
    EXPECT_EQ(results.front().path, results.back().path);
    EXPECT_EQ(results.back().line, 120);

    // However many files a folder holds, each is read; results come folders first, then names
    // in a file browser's order, as the tree lists them.
    TempTree wide;
    QStringList expected { "deep/z.txt:1" };
    for (int i = 0; i < 2000; ++i) {
        wide.write(QStringLiteral("f%1.txt").arg(i), i % 50 ? "other" : "needle");
        if (i % 50 == 0)
            expected << QStringLiteral("f%1.txt:1").arg(i);
    }
    wide.write("deep/z.txt", "needle");
    wide.write("A.txt", "needle");
    expected.insert(1, "A.txt:1");
    const LocalFileSystemService service(wide.path(), QString("R"));
    const FileSystemSearchOutcome outcome = searchOutcome(service, "needle");
    EXPECT_EQ(ids(outcome.results), expected);
    EXPECT_EQ(outcome.coverage, (FileSystemSearchCoverage { 2002, 0, {}, {}, false }));
    EXPECT_EQ(LocalFileSystemService(wide.path() + "/missing").search({ "needle", false }).value(),
        (FileSystemSearchOutcome { {}, FileSystemSearchCoverage {} }));
}

// Each result reaches the sink as it is found, before the next file is read; the sink can stop the
// search between files, and ask for fewer results.
TEST(LocalFileSystemSearch, HandsResultsOnAsFoundAndStopsWhenCancelled)
{
    TempTree tree;
    for (int i = 0; i < 70; ++i)
        tree.write(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')), "needle\nneedle again\n");
    const LocalFileSystemService service(tree.path(), QString("R"));
    QStringList handed;
    qsizetype askedAfter = -1;
    FileSystemSearchSink sink;
    sink.onResult = [&](const FileSystemSearchResult& result) { handed << result.id; };
    sink.isCancelled = [&] {
        askedAfter = handed.size();
        return handed.size() >= 5;
    };
    const FileSystemSearchOutcome cancelled = service.search({ "needle", false }, sink).value();
    // Three files read, two lines each: the fourth file is never opened.
    EXPECT_EQ(handed, (QStringList { "f00.txt:1", "f00.txt:2", "f01.txt:1", "f01.txt:2", "f02.txt:1", "f02.txt:2" }));
    EXPECT_EQ(ids(cancelled.results), handed);
    EXPECT_EQ(askedAfter, 6);
    ASSERT_TRUE(cancelled.coverage);
    EXPECT_EQ(cancelled.coverage->searchedFiles, 3);
    EXPECT_FALSE(cancelled.coverage->resultLimitReached);

    const FileSystemSearchOutcome limited = service.search({ "needle", false }, { {}, {}, 3 }).value();
    EXPECT_EQ(ids(limited.results), (QStringList { "f00.txt:1", "f00.txt:2", "f01.txt:1" }));
    EXPECT_TRUE(limited.coverage && limited.coverage->resultLimitReached);
    // The search's own limit holds whatever the sink asks for.
    EXPECT_EQ(service.search({ "needle", false }, { {}, {}, 1000 }).value().results.size(), 120u);
}

TEST(FileReading, ReadsWholeFilesOfEverySizeAndFilesThatUnderstateTheirSize)
{
    TempTree tree;
    for (const qsizetype size : { 0, 1, 4095, 4096, 4097, 100'000 }) {
        const QByteArray bytes(size, 'x');
        tree.write(QStringLiteral("f%1").arg(size), bytes);
        QByteArray read;
        ASSERT_TRUE(FileReading::readRegularFile(QFile::encodeName(tree.path(QStringLiteral("f%1").arg(size))), read));
        EXPECT_EQ(read, bytes);
    }
    // A file that says it is empty but has content is read to its real end.
    QByteArray status;
    ASSERT_TRUE(FileReading::readRegularFile("/proc/self/status", status));
    EXPECT_TRUE(status.contains("Name:"));
    EXPECT_TRUE(status.endsWith('\n'));
}
