/*
 * Runs commands through the bus against a service that touches no disk, and checks both what
 * reaches the service and what comes back. The service logs a line per call and builds its answer
 * from the arguments, so the expected ids and texts can be worked out from the command. Setting
 * its failure turns the answers into errors, which the bus must hand on as they are.
 */
#include "FileSystemApplication/FileSystemCommandBus.h"

#include <gtest/gtest.h>

using namespace FileSystemDomain;
using FileSystemApplication::FileSystemCommandBus;

namespace {

// Records every call and answers from what the test set; `failure` fails every call.
class RecordingService : public FileSystemService {
public:
    // Mutable because the service's methods are const and still have to log.
    mutable QStringList calls;
    // Read anew on each call, so a test can change it between commands on the same bus.
    std::optional<FileSystemFailure> failure;

    FileSystemNodeID rootID() const override { return { "R" }; }
    FileSystemResult<std::vector<FileSystemNode>> loadRoot() const override
    {
        return answer("loadRoot", std::vector { FileSystemNode({ "R" }, "R", FileSystemNodeKind::folder) });
    }
    FileSystemResult<std::vector<FileSystemNode>> children(const FileSystemNodeID& id) const override
    {
        return answer("children " + id.rawValue, std::vector { FileSystemNode({ id.rawValue + "/x" }, "x", FileSystemNodeKind::file) });
    }
    using FileSystemService::search;
    // Overriding one search hides any other overloads of that name in the base; the using line
    // above keeps them callable.
    FileSystemResult<FileSystemSearchOutcome> search(const FileSystemSearchQuery& query, const FileSystemSearchSink&) const override
    {
        return answer("search " + query.text, FileSystemSearchOutcome { { FileSystemSearchResult { "a:1", "a", 1, query.text } }, {} });
    }
    std::optional<QUrl> url(const FileSystemNodeID&) const override { return std::nullopt; }
    FileSystemResult<FileSystemNode> createFile(const FileSystemNodeID& parent, const QString& name) const override
    {
        return answer("createFile " + name, FileSystemNode({ parent.rawValue + "/" + name }, name, FileSystemNodeKind::file));
    }
    FileSystemResult<FileSystemNode> createFolder(const FileSystemNodeID& parent, const QString& name) const override
    {
        return answer("createFolder " + name, FileSystemNode({ parent.rawValue + "/" + name }, name, FileSystemNodeKind::folder));
    }
    FileSystemResult<FileSystemNodeID> rename(const FileSystemNodeID&, const QString& name) const override
    {
        // Always answers under R/docs, whatever id was passed, so a test that compares the result
        // has to rename something in that folder.
        return answer("rename " + name, FileSystemNodeID { "R/docs/" + name });
    }
    FileSystemResult<void> deleteItems(const QSet<FileSystemNodeID>& ids) const override
    {
        // Logs the number of ids, not the ids, as a QSet has no dependable order. It repeats the
        // steps of answer(), which needs a value to return and so can't serve a void result.
        calls.append(QStringLiteral("delete %1").arg(ids.size()));
        if (failure)
            return std::unexpected(*failure);
        return {};
    }
    FileSystemResult<std::vector<FileSystemNodeID>> move(const QSet<FileSystemNodeID>& ids, const FileSystemNodeID& to) const override
    {
        // Answers a single id however many were moved. The move test therefore expects one
        // affected id for three items, which shows that the bus reports the service's answer and
        // not the ids of the command.
        return answer(QStringLiteral("move %1 %2").arg(ids.size()).arg(to.rawValue), std::vector { FileSystemNodeID { to.rawValue + "/a" } });
    }

private:
    template <typename T>
    FileSystemResult<T> answer(const QString& call, T value) const
    {
        // Logged before the failure is looked at, so calls that fail are in the list too.
        calls.append(call);
        if (failure)
            return std::unexpected(*failure);
        return value;
    }
};

} // namespace

TEST(FileSystemCommandBus, EachCommandMakesOneCallAndFillsOnlyItsList)
{
    auto service = std::make_shared<RecordingService>();
    FileSystemCommandBus bus(service);
    const QSet<FileSystemNodeID> three { { "R/a" }, { "R/b" }, { "R/c" } };

    const auto root = bus.execute(FileSystemCommand::loadRoot()).value();
    EXPECT_EQ(root.rootItems.size(), 1u);
    EXPECT_EQ(bus.execute(FileSystemCommand::loadChildren({ "R/src" })).value().children.front().id.rawValue, "R/src/x");
    EXPECT_EQ(bus.execute(FileSystemCommand::search({ "foo", false })).value().searchResults.front().preview, "foo");
    EXPECT_EQ(bus.execute(FileSystemCommand::createFile({ { "R" }, "a.txt" })).value().affectedIDs,
        std::vector<FileSystemNodeID> { { "R/a.txt" } });
    EXPECT_EQ(bus.execute(FileSystemCommand::createFolder({ { "R" }, "d" })).value().affectedIDs, std::vector<FileSystemNodeID> { { "R/d" } });
    // A rename answers the new id, not the old one.
    EXPECT_EQ(bus.execute(FileSystemCommand::rename({ { "R/docs/old.md" }, "new.md" })).value().affectedIDs,
        std::vector<FileSystemNodeID> { { "R/docs/new.md" } });
    // Deleting returns nothing from the service, so the affected ids must come from the command.
    // They are compared as a set because their order is open; the size check then finds a
    // duplicate that the set would swallow.
    const auto deleted = bus.execute(FileSystemCommand::deleteItems(three)).value();
    EXPECT_EQ(QSet<FileSystemNodeID>(deleted.affectedIDs.begin(), deleted.affectedIDs.end()), three);
    EXPECT_EQ(deleted.affectedIDs.size(), 3u);
    EXPECT_TRUE(deleted.rootItems.empty() && deleted.children.empty() && deleted.searchResults.empty());
    EXPECT_EQ(bus.execute(FileSystemCommand::move({ three, { "R/dest" } })).value().affectedIDs,
        std::vector<FileSystemNodeID> { { "R/dest/a" } });

    // Compares the whole log, so a second call for a command, such as reloading the folder after a
    // change, fails here, as does a wrong order.
    EXPECT_EQ(service->calls, (QStringList { "loadRoot", "children R/src", "search foo", "createFile a.txt", "createFolder d",
                                  "rename new.md", "delete 3", "move 3 R/dest" }));
}

TEST(FileSystemCommandBus, PassesTheServiceFailureOnUnchanged)
{
    auto service = std::make_shared<RecordingService>();
    FileSystemCommandBus bus(service);
    const FileSystemFailure failures[] = { FileSystemError::itemNotFound({ "R/gone" }), FileSystemError::invalidName(" / "),
        FileSystemPlatformError { "renameat2", EEXIST, "/w/R/b" } };
    // Tries delete and rename with each failure, since one has a void result and the other carries
    // a value.
    for (const FileSystemFailure& failure : failures) {
        service->failure = failure;
        const auto deleted = bus.execute(FileSystemCommand::deleteItems({ { "R/gone" } }));
        // Must stop the test here: reading error() from a result that holds a value is undefined.
        ASSERT_FALSE(deleted);
        EXPECT_EQ(deleted.error(), failure);
        const auto renamed = bus.execute(FileSystemCommand::rename({ { "R/a" }, "b" }));
        ASSERT_FALSE(renamed);
        EXPECT_EQ(renamed.error(), failure);
    }
}
