/*
 * Runs LocalFileSystemService against real temporary folders and checks how it maps ids to paths,
 * lists folders, and creates, renames, moves and deletes entries. The tests build a tree on disk,
 * call the service with ids below the root id "R", then compare the returned value and, where the
 * disk could change, what is left there. Failures come in two kinds that are told apart
 * throughout: a FileSystemError, which the service decides itself, and a FileSystemPlatformError,
 * which carries the system's errno. The last test calls FileOperations::moveItem directly, because
 * it needs a target on another file system.
 */
#include "FileSystemInfrastructure/FileOperations.h"
#include "FileSystemInfrastructure/LocalFileSystemService.h"
#include "TempTree.h"
#include "UnreadableFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace FileSystemDomain;
using namespace FileSystemInfrastructure;

namespace {

// Folders get a trailing slash, so comparing one list checks order and kind together: a link
// listed as "link" rather than "link/" is proven to be a file node.
QStringList names(const std::vector<FileSystemNode>& nodes)
{
    QStringList result;
    for (const FileSystemNode& node : nodes)
        result.append(node.kind == FileSystemNodeKind::folder ? node.name + u'/' : node.name);
    return result;
}

// EXPECT_TRUE records a wrong kind of failure but lets the test run on, so a default error is
// returned instead of letting std::get throw.
FileSystemError serviceError(const FileSystemFailure& failure)
{
    EXPECT_TRUE(std::holds_alternative<FileSystemError>(failure));
    return std::holds_alternative<FileSystemError>(failure) ? std::get<FileSystemError>(failure) : FileSystemError {};
}

// Works like serviceError for the other alternative. The fallback 0 equals none of the errno
// values the tests expect, so the caller's comparison fails as well.
int platformCode(const FileSystemFailure& failure)
{
    EXPECT_TRUE(std::holds_alternative<FileSystemPlatformError>(failure));
    return std::holds_alternative<FileSystemPlatformError>(failure) ? std::get<FileSystemPlatformError>(failure).code : 0;
}

} // namespace

TEST(LocalFileSystemService, ResolvesIdsOfItsOwnRootOnly)
{
    TempTree tree;
    // The "/./" at the end must be cleaned away, or paths built from the root would not equal
    // those the tree gives.
    const LocalFileSystemService service(tree.path() + "/./", QString("R"));
    EXPECT_EQ(service.workspacePath(), tree.path());
    // An empty path means the id is refused. The first piece must equal the root id as a whole, so
    // "RR/a" fails although it starts with "R", while empty pieces are dropped: "/R/a/" becomes
    // "a" below the root.
    struct Case {
        const char* id;
        std::optional<QString> path;
    } cases[] = {
        { "R", tree.path() },
        { "R/a//b", tree.path("a/b") },
        { "/R/a/", tree.path("a") },
        { "S/a", std::nullopt },
        { "", std::nullopt },
        { "RR/a", std::nullopt },
        // Dot pieces would reach the root's parent or alias the root itself.
        { "R/..", std::nullopt },
        { "R/a/../../x", std::nullopt },
        { "R/.", std::nullopt },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(service.resolve({ c.id }), c.path) << c.id;
        // A url exists exactly when the path does, so a refused id cannot slip through as a url.
        EXPECT_EQ(service.url({ c.id }), c.path ? std::optional(QUrl::fromLocalFile(*c.path)) : std::nullopt) << c.id;
    }
    // The way back from path to id; the root itself maps to the bare root id with no slash.
    EXPECT_EQ(service.nodeID(tree.path("a/b.txt")), FileSystemNodeID { "R/a/b.txt" });
    EXPECT_EQ(service.nodeID(tree.path()), FileSystemNodeID { "R" });
    // Outside the root, component by component: a sibling sharing the root's name as a prefix.
    EXPECT_EQ(service.relativePath(tree.path() + "2/x"), "x");
    // Without an explicit root id the folder's own name serves as one.
    EXPECT_EQ(LocalFileSystemService(tree.path()).rootID().rawValue, QDir(tree.path()).dirName());
}

TEST(LocalFileSystemService, LoadsTheRootWithoutTouchingTheDisk)
{
    const LocalFileSystemService service("/no/such/folder", QString("R"));
    // The node's name is the last piece of the path, "folder", while its id is the one given, "R".
    // Neither needs the folder to exist.
    EXPECT_EQ(service.loadRoot().value(), std::vector { FileSystemNode({ "R" }, "folder", FileSystemNodeKind::folder) });
    // A missing root lists as empty instead of failing; only an id outside the root is an error
    // here.
    EXPECT_TRUE(service.children({ "R" }).value().empty());
    EXPECT_EQ(serviceError(service.children({ "S" }).error()), FileSystemError::itemNotFound({ "S" }));
}

TEST(LocalFileSystemService, ListsFoldersFirstInNaturalOrderWithTheTreeFilter)
{
    TempTree tree;
    // "build/" ends in a slash and so matches folders only. That is why the file src/build,
    // written below, must still show up.
    tree.write(".gitignore", ".env\nb.txt\nbuild/\n");
    for (const char* folder : { ".git", "node_modules", "deriveddata", "file10", "build" })
        tree.mkdir(folder);
    // The names tell sort orders apart: by plain bytes "Banana" would precede "apple" and
    // "file10.txt" would precede "file2", but the expected list has both the other way round.
    for (const char* file : { ".env", "b.txt", "file2", "file10.txt", "apple", "Banana", "src/build" })
        tree.write(file);
    ASSERT_EQ(::symlink(tree.path("deriveddata").toUtf8().constData(), tree.path("link").toUtf8().constData()), 0);

    const LocalFileSystemService service(tree.path(), QString("R"));
    const auto listed = service.children({ "R" });
    ASSERT_TRUE(listed);
    // .git and node_modules are built-in names; .env is a dot-name, shown though listed; b.txt
    // and the folder build are ignored; a link to a folder lists as a file.
    EXPECT_EQ(names(*listed), (QStringList { "deriveddata/", "file10/", "src/", ".env", ".gitignore", "apple", "Banana", "file2",
                                  "file10.txt", "link" }));
    EXPECT_EQ(listed->front().id, FileSystemNodeID { "R/deriveddata" });
    // Children are listed one level at a time; a listed folder says that its own content has not
    // been read.
    EXPECT_EQ(listed->front().folderLoadState, FileSystemFolderLoadState::notLoaded);
    // A file named like a folder-only rule is shown.
    EXPECT_EQ(names(service.children({ "R/src" }).value()), QStringList { "build" });
}

// A folder the system refuses to list is no empty folder: its listing fails with the system's
// reason, while the folder above lists it as ever.
TEST(LocalFileSystemService, AFolderTheSystemRefusesToListFailsWithWhy)
{
    TempTree tree;
    // The file has to be written before the folder is locked, and it makes an empty listing a
    // wrong answer.
    tree.write("locked/inside.txt");
    const Testing::FilePermissionsApply permissions;
    const Testing::UnreadableFolder locked(tree.path("locked"));
    if (!locked.refused)
        GTEST_SKIP() << "this system lets the test list a folder of mode 000";
    const LocalFileSystemService service(tree.path(), QString("R"));
    EXPECT_EQ(names(service.children({ "R" }).value()), QStringList { "locked/" });
    const auto listed = service.children({ "R/locked" });
    ASSERT_FALSE(listed);
    // get_if gives null when the failure is of the other kind, so the assertion below must come
    // before the pointer is used.
    const auto* refused = std::get_if<FileSystemPlatformError>(&listed.error());
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->code, EACCES);
    EXPECT_EQ(refused->message(), "Permission denied");
}

TEST(LocalFileSystemService, CutsAFolderAfterSortingIt)
{
    TempTree tree;
    // Written from f300 down to f1, so the order of creation cannot pass for a sorted one. Sorted
    // naturally and then cut at 260, the list runs from f1 to f260 and drops f261 to f300; cutting
    // first would lose some of the low numbers.
    for (int i = 300; i >= 1; --i)
        tree.write(QStringLiteral("f%1").arg(i));
    const LocalFileSystemService service(tree.path(), QString("R"));
    const auto listed = service.children({ "R" }).value();
    ASSERT_EQ(listed.size(), 260u);
    EXPECT_EQ(listed.front().name, "f1");
    EXPECT_EQ(listed.back().name, "f260");
    // The fourth constructor argument is the limit, and 0 means no entries, not unlimited ones.
    EXPECT_EQ(LocalFileSystemService(tree.path(), QString("R"), {}, 0).children({ "R" }).value().size(), 0u);
}

TEST(LocalFileSystemService, CreatesFilesAndFoldersUnderCheckedNames)
{
    TempTree tree;
    tree.write("docs/existing.md", "keep me");
    const LocalFileSystemService service(tree.path(), QString("R"));

    // Spaces and line breaks around a name are trimmed before the id and the file are made.
    EXPECT_EQ(service.createFile({ "R/docs" }, "  notes.txt \n").value(), FileSystemNode({ "R/docs/notes.txt" }, "notes.txt", FileSystemNodeKind::file));
    EXPECT_TRUE(tree.exists("docs/notes.txt"));
    // Creating a file under a taken name succeeds, returns the entry already there and must not
    // empty it. The entry may even be a folder, as the "docs" case below shows.
    EXPECT_EQ(service.createFile({ "R/docs" }, "existing.md").value().id, FileSystemNodeID { "R/docs/existing.md" });
    EXPECT_EQ(tree.read("docs/existing.md"), "keep me");
    EXPECT_EQ(service.createFile({ "R" }, "docs").value().kind, FileSystemNodeKind::folder);

    EXPECT_EQ(service.createFolder({ "R" }, "docs").value(), FileSystemNode({ "R/docs" }, "docs", FileSystemNodeKind::folder));
    EXPECT_EQ(service.createFolder({ "R/docs" }, "a").value().folderLoadState, FileSystemFolderLoadState::notLoaded);
    // createFolder accepts an existing folder but not an existing file, since no folder could be
    // returned for it.
    EXPECT_EQ(platformCode(service.createFolder({ "R/docs" }, "existing.md").error()), EEXIST);

    for (const char* name : { "a/b", "   ", "", "..", " . ", "a\0b" }) {
        // A C string ends at its first NUL, so both sides of this comparison see just "a". The
        // explicit length of 3 is what carries the NUL into the QString.
        const QString given = name == std::string_view("a\0b") ? QString::fromUtf8("a\0b", 3) : QString::fromUtf8(name);
        // The error holds the name as it was given, not trimmed: " . " is refused because it trims
        // to ".", yet is reported with its spaces.
        EXPECT_EQ(serviceError(service.createFile({ "R" }, given).error()), FileSystemError::invalidName(given)) << name;
        EXPECT_EQ(serviceError(service.createFolder({ "R" }, given).error()), FileSystemError::invalidName(given)) << name;
    }
    EXPECT_EQ(serviceError(service.createFile({ "S" }, "x").error()), FileSystemError::parentNotFound({ "S" }));
    // A file that cannot be created is an error, not a node for nothing.
    EXPECT_EQ(platformCode(service.createFile({ "R/missing/deeper" }, "x").error()), ENOENT);
    // The missing parent folders are not created along the way.
    EXPECT_FALSE(tree.exists("missing"));
}

TEST(LocalFileSystemService, NoNameOrIdReachesAboveTheRoot)
{
    TempTree outer;
    // The service's root is a folder inside the temporary tree, so sibling.txt lies outside the
    // root but can still be checked afterwards.
    outer.write("root/inside.txt", "x");
    outer.write("sibling.txt", "precious");
    const LocalFileSystemService service(outer.path("root"), QString("R"));

    EXPECT_EQ(serviceError(service.createFolder({ "R" }, "..").error()), FileSystemError::invalidName(".."));
    // These ids fail to resolve, so the error is the service's own itemNotFound and not an errno.
    EXPECT_EQ(serviceError(service.deleteItems({ { "R/.." } }).error()), FileSystemError::itemNotFound({ "R/.." }));
    EXPECT_EQ(serviceError(service.deleteItems({ { "R/x/../.." } }).error()), FileSystemError::itemNotFound({ "R/x/../.." }));
    EXPECT_EQ(serviceError(service.move({ { "R/../sibling.txt" } }, { "R" }).error()), FileSystemError::itemNotFound({ "R/../sibling.txt" }));
    EXPECT_EQ(serviceError(service.rename({ "R/inside.txt" }, "..").error()), FileSystemError::invalidName(".."));
    EXPECT_TRUE(outer.exists("root/inside.txt"));
    EXPECT_EQ(outer.read("sibling.txt"), "precious");
}

TEST(LocalFileSystemService, RenamesAndMovesWithoutReplacing)
{
    TempTree tree;
    tree.write("docs/old.md", "old");
    tree.write("docs/taken.md", "taken");
    tree.write("a/b/deep.txt");
    // "ab" is a prefix of "abc" as text but not as a path. Moving R/ab into R/abc must therefore
    // work, where a bare prefix test would call it a move into itself.
    tree.write("ab/x");
    tree.mkdir("abc");
    const LocalFileSystemService service(tree.path(), QString("R"));

    EXPECT_EQ(service.rename({ "R/docs/old.md" }, "new.md").value(), FileSystemNodeID { "R/docs/new.md" });
    EXPECT_EQ(tree.read("docs/new.md"), "old");
    EXPECT_EQ(platformCode(service.rename({ "R/docs/new.md" }, "taken.md").error()), EEXIST);
    EXPECT_EQ(tree.read("docs/taken.md"), "taken");
    // An id of this root resolves whether or not its entry exists; the system then says it does not.
    EXPECT_EQ(platformCode(service.rename({ "R/docs/none.md" }, "x").error()), ENOENT);
    // Both the id and the name are bad here; the name is reported, so it is checked first.
    EXPECT_EQ(serviceError(service.rename({ "S/x" }, "a/b").error()), FileSystemError::invalidName("a/b"));

    EXPECT_EQ(serviceError(service.move({ { "R/a" } }, { "R/a/b" }).error()), FileSystemError::cannotMoveIntoSelf());
    EXPECT_EQ(serviceError(service.move({ { "R/a" } }, { "R/a" }).error()), FileSystemError::cannotMoveIntoSelf());
    // The result holds the new ids, one for each item moved.
    EXPECT_EQ(service.move({ { "R/ab" } }, { "R/abc" }).value(), std::vector<FileSystemNodeID> { { "R/abc/ab" } });
    EXPECT_TRUE(tree.exists("abc/ab/x"));
    EXPECT_EQ(serviceError(service.move({ { "R/a" } }, { "S" }).error()), FileSystemError::parentNotFound({ "S" }));
    tree.write("abc/new.md", "other");
    EXPECT_EQ(platformCode(service.move({ { "R/docs/new.md" } }, { "R/abc" }).error()), EEXIST);
    EXPECT_EQ(tree.read("abc/new.md"), "other");
}

TEST(LocalFileSystemService, DeletesPermanentlyWithoutFollowingLinks)
{
    TempTree outside;
    outside.write("kept.txt", "kept");
    TempTree tree;
    tree.write("dir/sub/a.txt");
    tree.write("file.txt");
    // The link leads to a folder in another tree. Deleting "dir" must remove the link itself;
    // going through it would delete kept.txt.
    ASSERT_EQ(::symlink(outside.path().toUtf8().constData(), tree.path("dir/link").toUtf8().constData()), 0);
    const LocalFileSystemService service(tree.path(), QString("R"));

    ASSERT_TRUE(service.deleteItems({ { "R/dir" }, { "R/file.txt" } }));
    EXPECT_FALSE(tree.exists("dir"));
    EXPECT_FALSE(tree.exists("file.txt"));
    EXPECT_EQ(outside.read("kept.txt"), "kept");
    // An id below the root reaches the system and fails with ENOENT, while one with a foreign root
    // id is refused before that.
    EXPECT_EQ(platformCode(service.deleteItems({ { "R/gone" } }).error()), ENOENT);
    EXPECT_EQ(serviceError(service.deleteItems({ { "X/gone" } }).error()), FileSystemError::itemNotFound({ "X/gone" }));
}

// A rename cannot cross file systems, so the move has to copy the tree and then remove the source.
TEST(FileOperations, MovesAcrossFileSystemsByCopying)
{
    TempTree here;
    const QString shm = "/dev/shm";
    struct stat a;
    struct stat b;
    // The order of the conditions matters: the device numbers are compared only after both stat
    // calls have filled their structs.
    if (::stat(QFile::encodeName(here.path()).constData(), &a) != 0 || ::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system (/dev/shm) beside the temporary folder";
    QTemporaryDir there(shm + "/tolva-move-XXXXXX");
    ASSERT_TRUE(there.isValid());
    here.write("tree/sub/a.txt", "a");
    here.write("tree/b.txt", "b");
    // The target is relative. Copied as it stands, the link leads to the moved sub/a.txt;
    // symLinkTarget below returns the absolute path, which must lie in the new tree.
    ASSERT_EQ(::symlink("sub/a.txt", here.path("tree/link").toUtf8().constData()), 0);

    // moveItem returns an empty optional on success and the error otherwise.
    ASSERT_EQ(FileOperations::moveItem(here.path("tree"), there.path() + "/tree"), std::nullopt);
    EXPECT_FALSE(here.exists("tree"));
    QFile moved(there.path() + "/tree/sub/a.txt");
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "a");
    EXPECT_EQ(QFile::symLinkTarget(there.path() + "/tree/link"), there.path() + "/tree/sub/a.txt");

    here.write("c.txt", "c");
    // An empty file takes the target name. The move must refuse it with EEXIST and keep the
    // source, as a rename within one file system does.
    QFile(there.path() + "/c.txt").open(QIODevice::WriteOnly);
    EXPECT_EQ(FileOperations::moveItem(here.path("c.txt"), there.path() + "/c.txt")->code, EEXIST);
    EXPECT_EQ(here.read("c.txt"), "c");
}
