/*
 * Checks the plain values that describe an indexed workspace, from single files and symbols up to
 * a collection of several roots. Constructors tidy what they are given by clamping numbers,
 * forming ids and sorting lists, whereas decoding from JSON keeps values as written and refuses
 * names it does not know. The tests cover both sides, by building values from untidy input and by
 * sending others through toJson and fromJson. The last test shows how a collection orders its
 * roots and derives its indexing flag from their states.
 */
#include "WorkspaceIndexingDomain/WorkspaceIndexCollectionState.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexingConfiguration.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace WorkspaceIndexingDomain;
using EditorDomain::EditorLanguageIdentifier;
using Kind = WorkspaceSymbolKind;

namespace {

// The root shared by most tests. The symbol helper builds its absolute paths below this directory.
const WorkspaceDescriptor App { { "/w/app" }, "app", "/w/app" };

// Passes no id, so each symbol gets the default one made of relative path, line, column and name:
// symbol("parse", "b.py", 3) becomes "b.py:3:1:parse". The sorting test relies on this to tell
// symbols of the same name apart.
WorkspaceIndexedSymbol symbol(const char* name, const char* path, qint64 line, qint64 column = 1)
{
    return WorkspaceIndexedSymbol(std::nullopt, name, Kind::function, EditorLanguageIdentifier::python,
        WorkspaceSymbolLocation(QString("/w/app/") + path, path, line, column));
}

QStringList ids(const QList<WorkspaceIndexedSymbol>& symbols)
{
    QStringList list;
    for (const auto& s : symbols)
        list.append(s.id);
    return list;
}

// Malformed text gives an empty object and no error. A literal meant to be refused for one bad
// value therefore has to be valid JSON otherwise, or it would be refused for the wrong reason.
QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(WorkspaceIndexValues, ConstructionClampsAndFormsDefaultIds)
{
    EXPECT_EQ(WorkspaceIndexedFile("/a", "a", EditorLanguageIdentifier::c, -5).byteCount, 0);
    // Lines and columns are 1-based, so both zero and a negative number become 1, while byte
    // counts and directory counts stop at 0.
    const WorkspaceSymbolLocation clamped("/w/a.py", "a.py", 0, -3);
    EXPECT_EQ(clamped.line, 1);
    EXPECT_EQ(clamped.column, 1);
    // The id is formed from the clamped position, so it holds 1:1 and not 0:-3.
    EXPECT_EQ(WorkspaceIndexedSymbol(std::nullopt, "run", Kind::method, EditorLanguageIdentifier::python, clamped).id, "a.py:1:1:run");
    EXPECT_EQ(symbol("AppDelegate", "src/app/main.py", 12, 7).id, "src/app/main.py:12:7:AppDelegate");
    EXPECT_EQ(WorkspaceIndexedSymbol(QString("given"), "run", Kind::method, EditorLanguageIdentifier::python, clamped).id, "given");
    EXPECT_EQ(WorkspaceIndexSnapshot(App, {}, {}, -1).excludedDirectoryCount, 0);
    // The limits for size and number of files may be zero, but the number of concurrent scans is
    // raised to one.
    const WorkspaceIndexingConfiguration configuration({}, -1, -2, 0);
    EXPECT_EQ(configuration.maximumFileSizeBytes, 0);
    EXPECT_EQ(configuration.maximumIndexedFiles, 0);
    EXPECT_EQ(configuration.maximumConcurrentSymbolScans, 1);

    const QSet<QString>& names = WorkspaceIndexingConfiguration::defaultExcludedDirectoryNames();
    EXPECT_EQ(names.size(), 26);
    // Equal addresses show that the calls share one set and do not build a new one each time.
    EXPECT_EQ(&names, &WorkspaceIndexingConfiguration::defaultExcludedDirectoryNames());
    EXPECT_TRUE(names.contains("node_modules"));
    // Names are matched with their case.
    EXPECT_FALSE(names.contains("NODE_MODULES"));
}

TEST(WorkspaceIndexSnapshot, SortsFilesByPathAndSymbolsByNamePathAndLine)
{
    // Chosen so that a plain comparison of characters would fail: it would put "Zeta.md" first and
    // "file10.c" before "file2.c". The expected order ignores case and compares digits as numbers.
    const QList<WorkspaceIndexedFile> files { { "/w/app/src/file10.c", "src/file10.c", EditorLanguageIdentifier::c, 1 },
        { "/w/app/Zeta.md", "Zeta.md", EditorLanguageIdentifier::markdown, 1 },
        { "/w/app/src/file2.c", "src/file2.c", EditorLanguageIdentifier::c, 1 },
        { "/w/app/alpha.c", "alpha.c", EditorLanguageIdentifier::c, 1 } };
    const QList<WorkspaceIndexedSymbol> symbols { symbol("parse", "b.py", 3), symbol("parse", "a.py", 9), symbol("Build", "a.py", 1),
        symbol("parse", "a.py", 2), symbol("same", "c.py", 4, 9), symbol("same", "c.py", 4, 2), symbol("item10", "a.py", 1),
        symbol("item9", "a.py", 1) };
    const WorkspaceIndexSnapshot snapshot(App, files, symbols, 3);

    QStringList paths;
    for (const auto& file : snapshot.files)
        paths.append(file.relativePath);
    EXPECT_EQ(paths, (QStringList { "alpha.c", "src/file2.c", "src/file10.c", "Zeta.md" }));
    // Equal name, path and line keep their input order: the column is not consulted.
    EXPECT_EQ(ids(snapshot.symbols), (QStringList { "a.py:1:1:Build", "a.py:1:1:item9", "a.py:1:1:item10", "a.py:2:1:parse", "a.py:9:1:parse",
                                         "b.py:3:1:parse", "c.py:4:9:same", "c.py:4:2:same" }));
    EXPECT_EQ(snapshot.fileCount(), 4);
    EXPECT_EQ(snapshot.filesOfLanguage(EditorLanguageIdentifier::c).size(), 3);
}

TEST(WorkspaceIndexSnapshot, JsonKeepsStoredOrderAndValuesAsWritten)
{
    const WorkspaceIndexSnapshot snapshot(App, { { "/w/app/b.c", "b.c", EditorLanguageIdentifier::c, 10 } },
        { symbol("f", "b.c", 2, 5) }, 2);
    const QJsonObject json = snapshot.toJson();
    EXPECT_TRUE(json["workspace"].isObject());
    EXPECT_EQ(json["workspace"]["id"].toString(), "/w/app");
    EXPECT_EQ(json["files"][0]["language"].toString(), "c");
    EXPECT_EQ(json["symbols"][0]["kind"].toString(), "function");
    EXPECT_EQ(WorkspaceIndexSnapshot::fromJson(json).value(), snapshot);

    // Decoding neither sorts nor clamps.
    QJsonObject unordered = json;
    // The constructor would have put "b.c" before "z" and raised -1 to 0. A decoded snapshot can
    // thus break the order and ranges that a constructed one keeps.
    unordered["files"] = QJsonArray { QJsonObject { { "absolutePath", "/w/app/z" }, { "relativePath", "z" }, { "language", "c" }, { "byteCount", -1 } },
        json["files"][0] };
    const auto decoded = WorkspaceIndexSnapshot::fromJson(unordered);
    // Fatal, because the lines below dereference the result.
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->files.front().relativePath, "z");
    EXPECT_EQ(decoded->files.front().byteCount, -1);
    EXPECT_EQ(WorkspaceSymbolLocation::fromJson(parse(R"({"absolutePath":"/a","relativePath":"a","line":0,"column":1})"))->line, 0);

    // The rest of the object is valid, so the unknown kind "macro" alone causes the refusal. The
    // file with the language "cobol" below works the same way.
    EXPECT_FALSE(WorkspaceIndexedSymbol::fromJson(parse(
        R"({"id":"x","name":"x","kind":"macro","language":"c","location":{"absolutePath":"/a","relativePath":"a","line":1,"column":1}})")));
    EXPECT_FALSE(WorkspaceIndexedFile::fromJson(parse(R"({"absolutePath":"/a","relativePath":"a","language":"cobol","byteCount":1})")));
    // An id is written as a bare string, which is why the workspace id could be read above without
    // a further key.
    EXPECT_TRUE(WorkspaceID { "/w" }.toJson().isString());
    EXPECT_EQ(App.toJson().size(), 3);

    const WorkspaceIndexingConfiguration configuration({ "b", "a" }, 512000, 4000, 6);
    EXPECT_EQ(WorkspaceIndexingConfiguration::fromJson(configuration.toJson()).value(), configuration);
}

TEST(WorkspaceIndexingState, NamedStatesAndTheirJson)
{
    EXPECT_EQ(WorkspaceIndexingState::idle().toJson(), parse(R"({"phase":"idle"})"));
    const WorkspaceIndexingProgress progress(-1, -4);
    EXPECT_EQ(progress, WorkspaceIndexingProgress(0, 0));
    // The total is optional. When it is not given, its key is left out of the JSON and not written
    // as null.
    EXPECT_FALSE(WorkspaceIndexingProgress(3).toJson().contains("totalUnitCount"));
    EXPECT_NE(WorkspaceIndexingState::failed("a"), WorkspaceIndexingState::failed("b"));
    // An empty message is still a message: the state made by failed("") differs from a failed
    // state that carries none.
    EXPECT_NE(WorkspaceIndexingState::failed(""), (WorkspaceIndexingState { WorkspaceIndexingPhase::failed }));

    // Between them these carry progress, a snapshot with a message, and a message alone, so each
    // kind of content makes the trip through JSON.
    const WorkspaceIndexingState states[] = { WorkspaceIndexingState::scanningFiles(WorkspaceIndexingProgress(2, 9)),
        WorkspaceIndexingState::degraded(WorkspaceIndexSnapshot(App, {}, {}, 0), "slow disk"), WorkspaceIndexingState::failed("x") };
    for (const auto& state : states)
        EXPECT_EQ(WorkspaceIndexingState::fromJson(state.toJson()).value(), state);
    EXPECT_FALSE(WorkspaceIndexingState::fromJson(parse(R"({"phase":"paused"})")));
}

TEST(WorkspaceIndexCollection, OrdersRootsByPathAndTellsWhetherAnyIsIndexing)
{
    // Inserted first, and "app" sorts before "lib", so neither the order of insertion nor the
    // names would put a in front. The path "/a/lib" does.
    const WorkspaceDescriptor b { { "b" }, "app", "/b/app" };
    const WorkspaceDescriptor a { { "a" }, "lib", "/a/lib" };
    WorkspaceIndexCollectionState state;
    state.snapshot.snapshots.insert(b.id, WorkspaceIndexSnapshot(b, { { "/b/app/x.c", "x.c", EditorLanguageIdentifier::c, 1 } }, {}, 0));
    state.snapshot.snapshots.insert(a.id,
        WorkspaceIndexSnapshot(a, { { "/a/lib/y.c", "y.c", EditorLanguageIdentifier::c, 1 }, { "/a/lib/z.c", "z.c", EditorLanguageIdentifier::c, 1 } },
            {}, 0));
    EXPECT_EQ(state.snapshot.orderedSnapshots().front().workspace, a);
    // Files come root by root in the same order: y.c and z.c of a, then x.c of b.
    EXPECT_EQ(state.snapshot.allFiles().front().absolutePath, "/a/lib/y.c");
    EXPECT_EQ(state.snapshot.allFiles().back().absolutePath, "/b/app/x.c");
    EXPECT_EQ(state.snapshot.totalFileCount(), 3);
    EXPECT_EQ(WorkspaceIndexCollectionSnapshot {}.totalFileCount(), 0);

    // Snapshots alone do not count as indexing; no state has been set for either root yet.
    EXPECT_FALSE(state.isIndexing());
    for (auto phase : { WorkspaceIndexingPhase::ready, WorkspaceIndexingPhase::degraded, WorkspaceIndexingPhase::failed, WorkspaceIndexingPhase::idle }) {
        state.states[a.id] = { phase };
        EXPECT_FALSE(state.isIndexing());
    }
    // The other root is idle at this point, so one scanning root is enough to turn the answer.
    state.states[b.id] = WorkspaceIndexingState::scanningFiles();
    EXPECT_TRUE(state.isIndexing());
}
