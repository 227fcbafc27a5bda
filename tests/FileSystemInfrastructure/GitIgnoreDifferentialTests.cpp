// The ignore rules beside git's own: `git check-ignore --no-index` in a scratch repository holding
// only the rule file, with no global or system configuration.

#include "FileSystemInfrastructure/GitIgnoreMatcher.h"
#include "TempTree.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace FileSystemInfrastructure;

namespace {

// The scratch tree: every path both sides are asked about, folders marked with a trailing "/".
const QStringList TreePaths = {
    "a.log", "keep.log", "sub/", "sub/b.log", "sub/keep.log", "build/", "build/x.o", "src/", "src/build", "src/a.c", "src/a.h",
    "src/gen/", "src/gen/g.c", "docs/", "docs/a.md", "lib/", "lib/docs", "x.c", "xy.c", "node_modules/", "node_modules/m.js",
    "node_keep", "out/", "out/keep", "out/o.bin", "a.tmp", "logs/", "logs/a.log", "logs/b.txt", "deep/", "deep/build/",
    "deep/build/y.o", "Build/", "Build/z",
};

class GitIgnoreAgainstGit : public ::testing::Test {
protected:
    void SetUp() override
    {
        git_ = QStandardPaths::findExecutable("git");
        if (git_.isEmpty())
            GTEST_SKIP() << "git is not installed";
        for (const QString& path : TreePaths) {
            if (path.endsWith(u'/'))
                tree_.mkdir(path);
            else
                tree_.write(path, "x");
        }
        ASSERT_EQ(runGit({ "init", "-q" }, {}).exitCode, 0);
    }

    struct Run {
        int exitCode = -1;
        QByteArray output;
    };
    Run runGit(const QStringList& arguments, const QByteArray& input)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("GIT_CONFIG_NOSYSTEM", "1");
        environment.insert("GIT_CONFIG_GLOBAL", "/dev/null");
        environment.insert("HOME", tree_.path());
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(tree_.path());
        process.start(git_, arguments);
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(30000));
        return { process.exitCode(), process.readAllStandardOutput() };
    }

    // The paths git leaves out (a path inside a left-out folder included), without trailing "/".
    QSet<QString> ignoredByGit(const QByteArray& rules)
    {
        tree_.write(".gitignore", rules);
        QByteArray input;
        for (const QString& path : TreePaths)
            input += QFile::encodeName(path.endsWith(u'/') ? path.chopped(1) : path) + '\n';
        const Run run = runGit({ "check-ignore", "--no-index", "--stdin" }, input);
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode;
        QSet<QString> ignored;
        for (const QByteArray& line : run.output.split('\n')) {
            if (!line.isEmpty())
                ignored.insert(QString::fromUtf8(line));
        }
        return ignored;
    }

    // What the file tree leaves out: a path whose folder, or any folder above it, is ignored, or
    // that is ignored itself; the walk never asks about what lies inside a left-out folder.
    static QSet<QString> ignoredByTree(const QByteArray& rules)
    {
        const GitIgnoreMatcher matcher = GitIgnoreMatcher::fromText(rules);
        QSet<QString> ignored;
        for (const QString& entry : TreePaths) {
            const bool isDirectory = entry.endsWith(u'/');
            const QString path = isDirectory ? entry.chopped(1) : entry;
            const QStringList components = path.split(u'/');
            bool hidden = false;
            for (qsizetype depth = 1; depth <= components.size() && !hidden; ++depth) {
                const bool isFolder = depth < components.size() || isDirectory;
                hidden = matcher.isIgnored(components.first(depth).join(u'/'), isFolder);
            }
            if (hidden)
                ignored.insert(path);
        }
        return ignored;
    }

    static QString describe(const QSet<QString>& paths)
    {
        QStringList sorted(paths.begin(), paths.end());
        sorted.sort();
        return sorted.join(u' ');
    }

    TempTree tree_;
    QString git_;
};

} // namespace

TEST_F(GitIgnoreAgainstGit, AgreesOnTheSharedSubset)
{
    const QByteArray ruleFiles[] = {
        "*.log\n!keep.log\n",
        "build/\n",
        "docs\n",
        "*.tmp\nsrc/gen\n",
        "?.c\n",
        "node*\n!node_keep\n",
        "out/\n!out/keep\n",
        "# a comment\n\n*.o\n",
        "*.log\r\n!sub/keep.log\r\n",
        "Build\n",
        "src/*.h\n",
        "x*.c\n!x.c\n",
    };
    for (const QByteArray& rules : ruleFiles)
        EXPECT_EQ(describe(ignoredByTree(rules)), describe(ignoredByGit(rules))) << rules.toStdString();
}

// Where the file tree's rules part from git's, on purpose: each row says what the tree leaves out
// and checks that git differs.
TEST_F(GitIgnoreAgainstGit, DivergesWhereTheRuleSetSaysSo)
{
    struct Divergence {
        const char* why;
        QByteArray rules;
        const char* path;
        bool treeIgnores;
    } rows[] = {
        { "a leading / anchors nothing", "/build\n", "deep/build", true },
        { "* crosses /", "src/*.c\n", "src/gen/g.c", true },
        { "? crosses /", "src/gen?g.c\n", "src/gen/g.c", true },
        { "** is two stars, not any folders", "**/x.c\n", "x.c", false },
        { "brackets are literal", "[ab].log\n", "a.log", false },
        { "backslash escapes nothing", "\\a.log\n", "a.log", false },
        { "spaces are trimmed at both ends", "  a.tmp\n", "a.tmp", true },
        { "a negation that names a folder re-includes what is below it", "*.log\n!logs\n", "logs/a.log", false },
    };
    for (const Divergence& row : rows) {
        const QSet<QString> tree = ignoredByTree(row.rules);
        const QSet<QString> git = ignoredByGit(row.rules);
        EXPECT_EQ(tree.contains(row.path), row.treeIgnores) << row.why;
        EXPECT_NE(git.contains(row.path), row.treeIgnores) << row.why << ": git agrees, so this is no divergence";
    }
}
