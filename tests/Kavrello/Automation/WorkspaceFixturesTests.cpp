/*
 * Checks the folder trees written for interface tests and the store set-ups that open them.
 * Fixtures are written into temporary folders, often twice, and compared through digests or
 * through git itself. Writers may replace a tree of their own but must refuse a folder holding
 * anything else. The last test carries one store through several set-ups, so each starts from the
 * layout, theme and workspaces the one before it left.
 */
#include "Kavrello/Automation/KavrelloWorkspaceFixtures.h"

#include "WorkspaceTestSupport.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using namespace WorkspaceTesting;
namespace Fixtures = KavrelloWorkspaceFixtures;

// Every file under the folder with a digest of its bytes, sorted.
QStringList treeDigest(const QString& folder)
{
    QStringList lines;
    // Without the Hidden filter, files such as .env and .gitignore would be left out and could
    // change unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Git's own folder records times, in commits and in the index, so it may differ between
        // two builds of the same tree.
        if (path.contains("/.git/"))
            continue;
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // The path is relative to the folder and the digest is cut to 16 hex digits, enough to
        // show a change and short enough to read in a failure.
        lines.append(QDir(folder).relativeFilePath(path) + " "
            + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().left(16)));
    }
    // QDirIterator promises no order, so unsorted lists of the same tree could differ.
    lines.sort();
    return lines;
}

QByteArray read(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QString git(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An empty global configuration keeps the user's own git settings from changing the output
    // compared below.
    environment.insert("GIT_CONFIG_GLOBAL", "/dev/null");
    process.setProcessEnvironment(environment);
    process.start("/usr/bin/git", arguments);
    process.waitForFinished(-1);
    QString output = QString::fromUtf8(process.readAllStandardOutput());
    // Only line ends at the back are cut. Trimming both sides would eat the blank that starts a
    // status line such as " D Sources/Deleted.swift", where it has a meaning.
    while (output.endsWith(u'\n'))
        output.chop(1);
    return output;
}

TEST(KavrelloWorkspaceFixtures, KeyboardNavigationTreeIsRebuiltIdentically)
{
    QTemporaryDir parent;
    // The folder does not exist yet; the writer has to make it.
    const QString folder = parent.filePath("F");
    ASSERT_TRUE(Fixtures::writeKeyboardNavigationFixture(folder));
    const QStringList first = treeDigest(folder);
    // The second write meets a folder that is not empty, and must still take it because the first
    // write made it. The stray file has to be gone afterwards, or the digests differ by one line.
    QFile stray(folder + "/Workspace-A/stray.txt");
    stray.open(QIODevice::WriteOnly);
    stray.close();
    ASSERT_TRUE(Fixtures::writeKeyboardNavigationFixture(folder));
    EXPECT_EQ(treeDigest(folder), first) << "removed and rewritten";
    EXPECT_EQ(read(folder + "/Workspace-B/README.md"), "# Workspace-B\nAlpha searchable content\n");
    EXPECT_EQ(read(folder + "/Workspace-C/Sources/Nested/NestedFeature.swift"), "Nested fixture for Workspace-C\n");
    EXPECT_EQ(read(folder + "/Workspace-A/.gitignore"), ".env\nnode_modules/\n*.log\n");
    EXPECT_EQ(read(folder + "/Workspace-A/.DS_Store"), "noise");
    EXPECT_EQ(read(folder + "/Workspace-A/node_modules/pkg.js"), "module.exports = 0\n");
}

TEST(KavrelloWorkspaceFixtures, AUsersFolderIsNeverWiped)
{
    QTemporaryDir user;
    QFile precious(user.filePath("thesis.tex"));
    precious.open(QIODevice::WriteOnly);
    precious.write("years of work");
    // Closing flushes the text to disk before the writers run and before it is read back.
    precious.close();
    EXPECT_FALSE(Fixtures::writeKeyboardNavigationFixture(user.path()));
    EXPECT_FALSE(Fixtures::writeTerminalBlocksFixture(user.path()));
    EXPECT_EQ(read(user.filePath("thesis.tex")), "years of work");
    // Hidden entries are listed too, so a dot file left behind by a refused write would show.
    EXPECT_EQ(QDir(user.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList { "thesis.tex" });

    // An empty folder is taken.
    QTemporaryDir empty;
    EXPECT_TRUE(Fixtures::writeTerminalBlocksFixture(empty.path()));
}

TEST(KavrelloWorkspaceFixtures, TerminalBlocksTree)
{
    QTemporaryDir parent;
    const QString folder = parent.filePath("T");
    ASSERT_TRUE(Fixtures::writeTerminalBlocksFixture(folder));
    const QByteArray lines = read(folder + "/long.txt");
    EXPECT_EQ(lines.count('\n'), 3000);
    EXPECT_TRUE(lines.endsWith('\n'));
    const QList<QByteArray> split = lines.split('\n');
    EXPECT_TRUE(split[2999].startsWith("line-3000 ")) << split[2999].toStdString();
    EXPECT_EQ(split[0].size(), QByteArray("line-1").size() + 12) << "a 12-character filler";
    EXPECT_TRUE(QFileInfo(folder + "/emit-link.sh").permissions().testFlag(QFileDevice::ExeOwner));
    QProcess script;
    // Started directly and not through a shell, which is why the execute bit checked above
    // matters.
    script.start(folder + "/emit-link.sh");
    ASSERT_TRUE(script.waitForFinished(10000));
    EXPECT_TRUE(script.readAllStandardOutput().startsWith("Sources/App.swift:3:5\nhttps://"));
}

TEST(KavrelloWorkspaceFixtures, GitDiffRepositoryTwice)
{
    if (!QFileInfo::exists("/usr/bin/git"))
        GTEST_SKIP() << "no /usr/bin/git";
    QTemporaryDir parent;
    const QString folder = parent.filePath("G");
    Fixtures::writeGitDiffFixture(folder);
    const QStringList first = treeDigest(folder);
    Fixtures::writeGitDiffFixture(folder);
    EXPECT_EQ(treeDigest(folder), first);
    // The log prints one line per commit, so a second write that committed on top of the first
    // repository would give two.
    EXPECT_EQ(git(folder, { "log", "--format=%s" }), "baseline") << "one commit";
    EXPECT_EQ(git(folder, { "branch", "--list", "fixture/feature", "--format=%(refname:short)" }), "fixture/feature");
    EXPECT_EQ(git(folder, { "status", "--porcelain" }).split('\n'),
        (QStringList { " D Sources/Deleted.swift", " M Sources/Modified.swift", " M assets/logo.png", "?? Notes.txt", "?? assets/clip.mov" }));
    // Without context lines, separate changes stay separate hunks, so a single hunk header proves
    // that only one place differs.
    const QString diff = git(folder, { "diff", "-U0", "--", "Sources/Modified.swift" });
    EXPECT_TRUE(diff.contains("-let line60 = 60\n+let line60 = 600"));
    EXPECT_EQ(diff.count("\n@@"), 1) << "only line 60";
}

TEST(KavrelloWorkspaceFixtures, StoreSetUps)
{
    QTemporaryDir parent;
    StoreFixture fixture;
    KavrelloWorkspaceStore& store = *fixture.store;
    // An existing workspace and the dark theme are in place beforehand: the set-up has to replace
    // the first and leave the second alone.
    store.createWorkspaceArea();
    store.setThemeMode(ShellDomain::ShellThemeMode::dark);

    const QString keyboard = parent.filePath("K");
    Fixtures::writeKeyboardNavigationFixture(keyboard);
    store.prepareKeyboardNavigationFixture(QUrl::fromLocalFile(keyboard));
    ASSERT_EQ(store.workspaceAreas().size(), 3);
    EXPECT_EQ(store.activeWorkspaceAreaID(), store.workspaceAreas().first().id);
    // cleanPath drops a trailing slash, so the comparison holds whether or not the root URL
    // carries one.
    EXPECT_EQ(QDir::cleanPath(store.workspaceAreas()[1].rootURL.toLocalFile()), keyboard + "/Workspace-B");
    EXPECT_EQ(store.activeWorkspaceArea()->terminalLayout.panes.size(), 2) << "its single pane split";
    EXPECT_EQ(store.activeWorkspaceArea()->terminalLayout.root->asSplit()->axis, TerminalDomain::TerminalSplitAxis::vertical);
    EXPECT_TRUE(store.shellLayout().leftPanel.isVisible);
    EXPECT_EQ(store.shellLayout().rightPanel.width, 320);
    EXPECT_EQ(store.themeMode(), ShellDomain::ShellThemeMode::dark) << "unchanged";

    // A user's folder is neither wiped nor split into workspaces: one workspace at it.
    QTemporaryDir user;
    QFile(user.filePath("keep.txt")).open(QIODevice::WriteOnly);
    // The writer refuses this folder because of keep.txt. The store is then pointed at it all the
    // same and must open it as a single workspace, where a fixture of its own gave three.
    Fixtures::writeKeyboardNavigationFixture(user.path());
    store.prepareKeyboardNavigationFixture(QUrl::fromLocalFile(user.path()));
    ASSERT_EQ(store.workspaceAreas().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(user.filePath("keep.txt")));

    fixture.recorder.take();
    Fixtures::writeTerminalBlocksFixture(parent.filePath("T"));
    store.prepareTerminalBlocksFixture(QUrl::fromLocalFile(parent.filePath("T")));
    EXPECT_FALSE(store.shellLayout().leftPanel.isVisible);
    EXPECT_FALSE(store.shellLayout().rightPanel.isVisible);
    EXPECT_FALSE(store.shellLayout().bottomPanel.isVisible);
    EXPECT_FALSE(store.activeWorkspaceArea()->isEditorAreaVisible);

    store.prepareEditorPerformanceWorkspace(QUrl::fromLocalFile(parent.filePath("missing")), ShellDomain::ShellThemeMode::light);
    EXPECT_EQ(store.workspaceAreas().size(), 1) << "a missing folder still gets its workspace";
    // The set-up before this one hid the editor area, so this one has to show it again.
    EXPECT_TRUE(store.activeWorkspaceArea()->isEditorAreaVisible);
    EXPECT_EQ(store.themeMode(), ShellDomain::ShellThemeMode::light);
    EXPECT_EQ(store.shellLayout().bottomPanel.height, 220);

    // Emptying the recorder here means that a roots event found below can only come from
    // prepareRealProject.
    fixture.recorder.take();
    store.prepareRealProject(QUrl::fromLocalFile(parent.path()), ShellDomain::ShellThemeMode::system);
    EXPECT_EQ(store.shellLayout().leftPanel.width, 280);
    EXPECT_EQ(store.shellLayout().rightPanel.width, 380);
    bool rootsPublished = false;
    // as gives null for an event of another kind. One match is enough; how many events there are
    // and in which order does not matter.
    for (const auto& event : fixture.recorder.take())
        rootsPublished |= event.as<KavrelloInternalEvent::WorkspaceRootsChanged>() != nullptr;
    EXPECT_TRUE(rootsPublished);
}

} // namespace
} // namespace Kavrello
