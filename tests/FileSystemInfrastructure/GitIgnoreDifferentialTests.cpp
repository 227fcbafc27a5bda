// The ignore rules beside git's own: every path of a scratch repository asked of
// `git check-ignore --no-index` and of the rules the file tree and the search apply, with no
// global or system configuration but what a case writes.

#include "FileSystemInfrastructure/GitIgnoreScope.h"
#include "TempTree.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace FileSystemInfrastructure;

namespace {

// The scratch tree: every path both sides are asked about, folders marked with a trailing "/".
const QStringList TreePaths = {
    "a.log", "keep.log", "sub/", "sub/b.log", "sub/keep.log", "build/", "build/x.o", "src/", "src/build", "src/a.c", "src/a.h",
    "src/gen/", "src/gen/g.c", "docs/", "docs/a.md", "docs/x/", "docs/x/y.md", "lib/", "lib/docs", "x.c", "xy.c", "node_modules/",
    "node_modules/m.js", "node_keep", "out/", "out/keep", "out/o.bin", "a.tmp", "  a.tmp", "logs/", "logs/a.log", "logs/b.txt", "deep/",
    "deep/build/", "deep/build/y.o", "Build/", "Build/z", "#hash", "!bang", "trail ", "a[1].txt", "b1.txt", "\xc3\xa9t\xc3\xa9.md",
};

class GitIgnoreAgainstGit : public ::testing::Test {
protected:
    void SetUp() override
    {
        git_ = QStandardPaths::findExecutable("git");
        if (git_.isEmpty())
            GTEST_SKIP() << "git is not installed";
        ASSERT_EQ(runGit({ "init", "-q", "repo" }, {}, tree_.path()).exitCode, 0);
        for (const QString& path : TreePaths) {
            if (path.endsWith(u'/'))
                tree_.mkdir("repo/" + path);
            else
                tree_.write("repo/" + path, "x");
        }
        tree_.write("home/.gitconfig", "");
    }

    struct Run {
        int exitCode = -1;
        QByteArray output;
    };
    Run runGit(const QStringList& arguments, const QByteArray& input, const QString& folder) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : environment.keys()) {
            if (name.startsWith(u"GIT_"))
                environment.remove(name);
        }
        environment.insert("GIT_CONFIG_NOSYSTEM", "1");
        environment.insert("GIT_CONFIG_GLOBAL", tree_.path("home/.gitconfig"));
        environment.insert("HOME", tree_.path("home"));
        environment.insert("XDG_CONFIG_HOME", tree_.path("home/.config"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder);
        process.start(git_, arguments);
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(30000));
        return { process.exitCode(), process.readAllStandardOutput() };
    }

    // The paths below `folder` (relative to the repository) that git leaves out, a path inside a
    // left-out folder included, without trailing "/".
    QSet<QString> ignoredByGit(const QStringList& paths, const QString& folder = "repo") const
    {
        QByteArray input;
        for (const QString& path : paths)
            input += QFile::encodeName(path.endsWith(u'/') ? path.chopped(1) : path) + '\0';
        const Run run = runGit({ "-c", "core.quotePath=false", "check-ignore", "--no-index", "--stdin", "-z" }, input, tree_.path(folder));
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode;
        QSet<QString> ignored;
        for (const QByteArray& path : run.output.split('\0')) {
            if (!path.isEmpty())
                ignored.insert(QFile::decodeName(path));
        }
        return ignored;
    }

    // What the file tree leaves out below `folder`: each path as the walk meets it, from the
    // folder's scope down.
    QSet<QString> ignoredByTree(const QStringList& paths, const QString& folder = "repo") const
    {
        const auto user = GitIgnoreScope::readUserExcludes(tree_.path("home/excludes"));
        const auto scope = GitIgnoreScope::ofFolder(tree_.path(folder), user);
        QSet<QString> ignored;
        for (const QString& entry : paths) {
            const bool isDirectory = entry.endsWith(u'/');
            const QString path = isDirectory ? entry.chopped(1) : entry;
            if (scope->ignoresBelow(QFile::encodeName(path), isDirectory))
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

// One ignore file at the top, in git's whole format: negation, anchoring, "**", folder-only
// rules, classes, escapes, spaces, line ends.
TEST_F(GitIgnoreAgainstGit, AgreesOnEachRuleOfTheTopIgnoreFile)
{
    const QByteArray ruleFiles[] = {
        "*.log\n!keep.log\n",
        "!keep.log\n*.log\n",
        "build/\n",
        "/build\n",
        "docs\n",
        "docs/*.md\n",
        "docs/**/*.md\n",
        "**/build\n",
        "**/x.c\n",
        "src/**\n",
        "a**b\nx*.c\n!x.c\n",
        "*.tmp\nsrc/gen\n",
        "?.c\n",
        "src/gen?g.c\n",
        "src/*.c\n",
        "node*\n!node_keep\n",
        "out/\n!out/keep\n",
        "out/*\n!out/keep\n",
        "*.log\n!logs\n",
        "logs/\n!logs/a.log\n",
        "# a comment\n\n*.o\n",
        "*.log\r\n!sub/keep.log\r\n",
        "Build\n",
        "src/*.h\n",
        "[ab].log\n",
        "[!k]*.log\n",
        "[a-c]1.txt\n*[[:digit:]]*\n",
        "a\\[1\\].txt\n",
        "\\#hash\n\\!bang\n",
        "  a.tmp\n",
        "trail\\ \n",
        "a.tmp   \n",
        "\xef\xbb\xbf*.md\n",
        "\xc3\xa9*\n",
        "/\n!/\n",
        "*\n!*/\n!*.c\n",
    };
    for (const QByteArray& rules : ruleFiles) {
        tree_.write("repo/.gitignore", rules);
        EXPECT_EQ(describe(ignoredByTree(TreePaths)), describe(ignoredByGit(TreePaths))) << rules.toStdString();
    }
}

// The ignore files of every folder, info/exclude and the user's excludes file, each in its place:
// a deeper file's rule over a higher one's, either over info/exclude, info/exclude over the
// user's file; a folder left out takes everything in it; a repository nested in the tree keeps
// only its own rules.
TEST_F(GitIgnoreAgainstGit, AgreesOnTheIgnoreFilesOfEveryFolderAndTheRepository)
{
    tree_.write("repo/.gitignore", "*.log\nbuild/\n*.md\n");
    tree_.write("repo/sub/.gitignore", "!keep.log\n/b.log\n");
    tree_.write("repo/logs/.gitignore", "!*.log\n*.txt\n");
    tree_.write("repo/docs/.gitignore", "!a.md\nx/\n");
    tree_.write("repo/src/.gitignore", "build\n/gen\n");
    tree_.write("repo/.git/info/exclude", "*.c\n!*.h\nnode_modules/\n!x.c\n");
    tree_.write("home/excludes", "*.bin\n*.c\n!src/a.c\n*.h\n#hash\n");
    tree_.write("home/.gitconfig", "[core]\n\texcludesFile = " + QFile::encodeName(tree_.path("home/excludes")) + "\n");
    EXPECT_EQ(describe(ignoredByTree(TreePaths)), describe(ignoredByGit(TreePaths)));
    // Asked from a folder inside the repository, the rules above it still count.
    QStringList below;
    for (const QString& path : TreePaths) {
        if (path.startsWith(u"src/") && path != u"src/")
            below << path.mid(4);
    }
    EXPECT_EQ(describe(ignoredByTree(below, "repo/src")), describe(ignoredByGit(below, "repo/src")));

    // A repository inside the tree: the outer rules stop at it.
    ASSERT_EQ(runGit({ "init", "-q", "nested" }, {}, tree_.path("repo/deep")).exitCode, 0);
    tree_.write("repo/deep/nested/.gitignore", "*.txt\n");
    const QStringList nested = { "a.log", "b.txt", "build/", "build/c" };
    for (const QString& path : nested) {
        if (path.endsWith(u'/'))
            tree_.mkdir("repo/deep/nested/" + path);
        else
            tree_.write("repo/deep/nested/" + path, "x");
    }
    const auto scope = GitIgnoreScope::ofFolder(tree_.path("repo"), GitIgnoreScope::readUserExcludes(tree_.path("home/excludes")));
    QSet<QString> inside;
    for (const QString& path : nested) {
        const QString bare = path.endsWith(u'/') ? path.chopped(1) : path;
        if (scope->ignoresBelow(QFile::encodeName("deep/nested/" + bare), path.endsWith(u'/')))
            inside.insert(bare);
    }
    EXPECT_EQ(describe(inside), describe(ignoredByGit(nested, "repo/deep/nested")));
    EXPECT_EQ(describe(inside), "b.txt");
}

// git ignores only what it does not track: a file added in spite of the rules is shown, with the
// folder holding it, while what else that folder holds stays left out. The oracle is git's list of
// the files it ignores.
TEST_F(GitIgnoreAgainstGit, ATrackedFileIsShownWhateverTheRulesSay)
{
    tree_.write("repo/.gitignore", "*.log\nbuild/\nout/\n");
    tree_.write("repo/build/z.tmp", "x");
    ASSERT_EQ(runGit({ "add", "-f", "a.log", "build/x.o", "logs/a.log" }, {}, tree_.path("repo")).exitCode, 0);
    const Run listed = runGit({ "-c", "core.quotePath=false", "ls-files", "--others", "--ignored", "--exclude-standard", "-z" }, {}, tree_.path("repo"));
    ASSERT_EQ(listed.exitCode, 0);
    QSet<QString> byGit;
    for (const QByteArray& path : listed.output.split('\0')) {
        if (!path.isEmpty())
            byGit.insert(QFile::decodeName(path));
    }
    QStringList files { "build/z.tmp" };
    for (const QString& path : TreePaths) {
        if (!path.endsWith(u'/'))
            files << path;
    }
    // In each form git writes its index in (version 3 and 4 once git is told to).
    for (const char* version : { "2", "3", "4" }) {
        ASSERT_EQ(runGit({ "update-index", "--index-version", version }, {}, tree_.path("repo")).exitCode, 0);
        EXPECT_EQ(describe(ignoredByTree(files)), describe(byGit)) << "index version " << version;
    }
    const auto scope = GitIgnoreScope::ofFolder(tree_.path("repo"), nullptr);
    EXPECT_FALSE(scope->ignores("build", true));
    EXPECT_TRUE(scope->ignoresBelow("build/z.tmp", false));
    EXPECT_TRUE(scope->ignores("out", true));
}

// The excludes file git names: core.excludesFile, else the XDG default.
TEST_F(GitIgnoreAgainstGit, TheUsersExcludesFileIsTheOneGitReads)
{
    struct Saved {
        const char* name;
        std::optional<QByteArray> value;
    };
    std::vector<Saved> saved;
    const auto set = [&](const char* name, const QByteArray& value) {
        saved.push_back({ name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt });
        qputenv(name, value);
    };
    set("GIT_CONFIG_GLOBAL", QFile::encodeName(tree_.path("home/.gitconfig")));
    set("XDG_CONFIG_HOME", QFile::encodeName(tree_.path("home/.config")));
    set("GIT_CONFIG_NOSYSTEM", "1");
    EXPECT_EQ(GitIgnoreScope::userExcludesFile(tree_.path("repo")), tree_.path("home/.config/git/ignore"));
    tree_.write("home/.gitconfig", "[core]\n\texcludesFile = ~/mine\n");
    EXPECT_EQ(GitIgnoreScope::userExcludesFile(tree_.path("repo")), QDir::homePath() + "/mine");
    for (auto each = saved.rbegin(); each != saved.rend(); ++each) {
        if (each->value)
            qputenv(each->name, *each->value);
        else
            qunsetenv(each->name);
    }
}
