/*
 * Checks which folder is chosen as a file's workspace root, and for which reason, on real files
 * below a temporary home folder. Tests lay out marker files with `touch`, ask through `resolve`,
 * and compare folder and kind with `at`. Project markers come before version control folders, and
 * a standalone answer, for languages that allow one, comes last. The resolver remembers answers
 * between calls, so a test that changes the files must move the manual clock, clear the cache or
 * ask for another folder or language to see the effect.
 */
#include "ManualLSPClock.h"

#include "LSPApplication/WorkspaceRootResolver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace LSPApplication;
using namespace LSPDomain;
using L = EditorDomain::EditorLanguageIdentifier;
using Kind = WorkspaceRootResolution::Kind;

namespace {

// A home folder of its own, with projects under it.
class RootResolverTest : public ::testing::Test {
protected:
    // The folders must exist before a file in them is resolved, because a missing folder gives no
    // answer at all; the source files named in the tests need not exist.
    void SetUp() override { QDir(base.path()).mkpath("home/a/b/c/d"); }
    // Creates the parent folders too, so "a/.git/HEAD" makes ".git" a folder while "a/b/c/.git"
    // makes it a file.
    void touch(const QString& relative)
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString path(const QString& relative) const { return base.filePath("home/" + relative); }
    QUrl file(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }
    std::optional<WorkspaceRootResolution> resolve(const QString& relative, L language = L::python)
    {
        return resolver.resolveSync(file(relative), language);
    }
    static WorkspaceRootResolution at(const QString& folder, Kind kind) { return { QUrl::fromLocalFile(folder), kind }; }

    // The order of these members matters: the resolver's initializer reads both the folder and the
    // clock, and members are built in the order they are declared.
    QTemporaryDir base;
    std::shared_ptr<LSPTesting::ManualLSPClock> clock = std::make_shared<LSPTesting::ManualLSPClock>();
    // Answers live 60 seconds and the cache is far larger than these tests need. The fixture is
    // built before SetUp makes the home folder, which is fine as cleanPath works on the text
    // alone.
    WorkspaceRootResolver resolver { LanguageServerRegistry::defaultRegistry(), std::chrono::seconds(60), 2048, clock,
        QDir::cleanPath(base.filePath("home")) };
};

} // namespace

TEST_F(RootResolverTest, MarkerBeatsVersionControlAndWorkspaceMarkersWiden)
{
    touch("a/pyproject.toml");
    // Nearer to the file than the marker in "a", yet the marker wins.
    touch("a/b/c/.git");
    EXPECT_EQ(resolve("a/b/c/x.py"), at(path("a"), Kind::projectMarker));

    // The nearest marker would give "a/b/c"; the workspace markers widen that first to "a/b" and
    // then to "a", the outermost.
    touch("a/b/c/package.json");
    touch("a/b/lerna.json");
    touch("a/nx.json");
    EXPECT_EQ(resolve("a/b/c/d/x.ts", L::typescript), at(path("a"), Kind::projectMarker));
}

// A CMake project's module folders carry their own CMakeLists.txt: the C and C++ server's root is
// the outermost folder of the file's repository that holds one of its markers, a submodule being
// a repository of its own; outside any repository the nearest marker still names it.
TEST_F(RootResolverTest, ClangdTakesTheOutermostMarkerOfTheRepository)
{
    touch("CMakeLists.txt"); // above the repository: not its project
    touch("a/.git/HEAD");
    touch("a/compile_commands.json");
    touch("a/CMakeLists.txt");
    touch("a/b/CMakeLists.txt");
    touch("a/b/c/CMakeLists.txt");
    touch("a/ext/.git"); // a submodule's ".git" is a file
    touch("a/ext/CMakeLists.txt");
    touch("a/ext/lib/CMakeLists.txt");
    touch("solo/CMakeLists.txt");
    touch("solo/mod/CMakeLists.txt");
    touch("loose/x/.clangd");
    const struct {
        const char* file;
        const char* root;
    } cases[] = {
        { "a/b/c/x.cpp", "a" },
        { "a/b/y.c", "a" },
        { "a/x.cpp", "a" },
        { "a/ext/lib/z.cpp", "a/ext" },
        { "solo/mod/w.cpp", "solo/mod" },
        { "loose/x/v.cpp", "loose/x" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // For example, "a/ext/lib/z.cpp" climbs from "a/ext/lib" to "a/ext" and stops there at the
        // submodule's ".git", though "a" has markers as well. "solo/mod" has no repository above
        // it, so the nearest marker holds and "solo" is not taken.
        EXPECT_EQ(resolve(c.file, L::cpp), at(path(c.root), Kind::projectMarker));
    }
    // Other servers keep the outermost workspace marker with or without a repository.
    touch("solo/mod/package.json");
    // Lies in the home folder itself, which is not accepted as a marked root, so "solo" remains
    // the outermost.
    touch("pnpm-workspace.yaml");
    touch("solo/lerna.json");
    EXPECT_EQ(resolve("solo/mod/u.ts", L::typescript), at(path("solo"), Kind::projectMarker));
}

TEST_F(RootResolverTest, SuffixMarkersVersionControlAndStandalone)
{
    // A name matched by its ending, and a hidden file as well, which a plain directory listing
    // would leave out.
    touch("a/b/.Hidden.csproj");
    EXPECT_EQ(resolve("a/b/c/x.cs", L::csharp), at(path("a/b"), Kind::projectMarker));
    touch("a/.hg/store");
    EXPECT_EQ(resolve("a/b/c/x.py"), at(path("a"), Kind::versionControl));
    EXPECT_EQ(resolve("a/b/c/x.kt", L::kotlin), at(path("a"), Kind::versionControl));
    QDir(path("a/.hg")).removeRecursively();
    // The clock has not moved, so without this the remembered answer "a" would still be given
    // after the folder is gone.
    resolver.clearCache();
    EXPECT_EQ(resolve("a/b/c/x.py"), at(path("a/b/c"), Kind::standaloneDocument));
    // Kotlin has a server but accepts no lone document, while YAML has no server in the default
    // registry; both end without a root.
    EXPECT_EQ(resolve("a/b/c/x.kt", L::kotlin), std::nullopt);
    EXPECT_EQ(resolve("a/b/c/x.yaml", L::yaml), std::nullopt);
}

TEST_F(RootResolverTest, NeverAtOrAboveHome)
{
    touch("pyproject.toml");
    touch("../pyproject.toml");
    EXPECT_EQ(resolve("a/b/x.py"), at(path("a/b"), Kind::standaloneDocument));
    // Markers in home are ignored, but a lone file directly in home still gets home as its
    // standalone folder.
    EXPECT_EQ(resolve("x.py"), at(QDir::cleanPath(path("")), Kind::standaloneDocument));
    EXPECT_TRUE(resolver.ancestorDirectories(QDir::cleanPath(path(""))).isEmpty());
}

TEST_F(RootResolverTest, CacheLivesItsLifetimeAndEmptiesWhenFull)
{
    EXPECT_EQ(resolve("a/b/x.py"), at(path("a/b"), Kind::standaloneDocument));
    clock->advance(std::chrono::seconds(10));
    touch("a/setup.py");
    // Another file in the same folder shares the remembered answer, so the new marker goes unseen
    // after 10 seconds.
    EXPECT_EQ(resolve("a/b/y.py"), at(path("a/b"), Kind::standaloneDocument));
    clock->advance(std::chrono::seconds(50));
    // The entry is now exactly 60 seconds old, which already counts as expired; the fresh answer
    // replaces it, so the size stays 1.
    EXPECT_EQ(resolve("a/b/y.py"), at(path("a"), Kind::projectMarker));
    EXPECT_EQ(resolver.cacheSize(), 1);
    resolve("a/b/y.js", L::javascript);
    EXPECT_EQ(resolver.cacheSize(), 2);
    // A folder that does not exist is no answer, and nothing is cached.
    EXPECT_EQ(resolve("missing/x.py"), std::nullopt);
    EXPECT_EQ(resolver.cacheSize(), 2);

    WorkspaceRootResolver small(LanguageServerRegistry::defaultRegistry(), std::chrono::seconds(60), 2, clock, path(""));
    small.resolveSync(file("a/x.py"), L::python);
    small.resolveSync(file("a/b/x.py"), L::python);
    // The third folder finds the cache full at two entries; all are dropped before it is stored,
    // leaving one.
    small.resolveSync(file("a/b/c/x.py"), L::python);
    EXPECT_EQ(small.cacheSize(), 1);
}
