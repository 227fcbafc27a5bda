/*
 * Saves, loads, removes and prunes the scrollback text of panes, one file per pane ID in a single
 * folder. The tests also write files into that folder directly, to see how content that save did
 * not produce is treated.
 */
#include "Terminal/TerminalScrollbackSnapshots.h"

#include "TerminalTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace Terminal {
namespace {

namespace Snapshots = TerminalScrollbackSnapshots;
using TerminalDomain::TerminalPaneID;

class TerminalScrollbackSnapshotsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = *Snapshots::directoryPath();
        // Both tests use the same folder, so leftovers of one would show up in the other; save has
        // to create it again.
        QDir(folder).removeRecursively();
    }
    QString folder;
};

TEST_F(TerminalScrollbackSnapshotsTest, SavedTextComesBackAndOnlySlashesAreReplacedInNames)
{
    EXPECT_TRUE(folder.endsWith("/tolva/SessionSnapshots/Scrollback"));
    EXPECT_TRUE(folder.startsWith(TerminalTest::IsolatedFolders::shared().data()));
    const TerminalPaneID pane("a/b c:é");
    EXPECT_EQ(Snapshots::fileName(pane), "a_b c:é.txt");

    Snapshots::save("first", pane);
    Snapshots::save("ligne é\n→ zweite", pane);
    // The second save replaced the first text instead of adding to it.
    EXPECT_EQ(Snapshots::load(pane), QStringLiteral("ligne é\n→ zweite"));
    // Terminal output is private to the user.
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(folder + "/a_b c:é.txt").constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The byte 0xff never occurs in UTF-8. It loads as the replacement character, so one bad byte
    // does not lose the rest of the text.
    ASSERT_TRUE(TerminalTest::writeFile(folder + "/bad.txt", "ok \xff!"));
    EXPECT_EQ(Snapshots::load(TerminalPaneID("bad")), QStringLiteral("ok \uFFFD!"));
    ASSERT_TRUE(TerminalTest::writeFile(folder + "/empty.txt", ""));
    // An empty file reads the same as a missing one: there is nothing to restore.
    EXPECT_EQ(Snapshots::load(TerminalPaneID("empty")), std::nullopt);
    EXPECT_EQ(Snapshots::load(TerminalPaneID("missing")), std::nullopt);

    Snapshots::remove(pane);
    EXPECT_EQ(Snapshots::load(pane), std::nullopt);
    // Removing what is already gone must do no harm.
    Snapshots::remove(pane);
}

TEST_F(TerminalScrollbackSnapshotsTest, PruneKeepsOnlyTheFilesOfKeptPanes)
{
    Snapshots::save("a", TerminalPaneID("A"));
    Snapshots::save("b", TerminalPaneID("B"));
    ASSERT_TRUE(TerminalTest::writeFile(folder + "/notes.md", "x"));
    ASSERT_TRUE(QDir(folder).mkpath("stray/inner"));
    // Pruning clears whatever does not belong to a kept pane, including foreign files and folders
    // with content, so nothing else may be stored here.
    Snapshots::prune({ TerminalPaneID("B") });
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({ "B.txt" }));
    Snapshots::prune({});
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

} // namespace
} // namespace Terminal
