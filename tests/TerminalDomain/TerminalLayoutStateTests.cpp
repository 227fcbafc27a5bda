/*
 * Checks how TerminalLayoutState is read from JSON, repaired and written back. The builders at the
 * top paste JSON text together, and decode() parses it and hands it to
 * TerminalLayoutState::fromJson(). Expected values come from tree() and layoutOf() instead, so
 * stored text is compared with a layout built without the reader. Wrong structure must give a
 * typed DecodingError, while a readable snapshot whose parts disagree is repaired and the repairs
 * are logged. MessageCapture has to be alive while decode() runs, because the tests look at the
 * messages it holds afterwards.
 */
#include "MessageCapture.h"
#include "TreeNotation.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace TerminalDomain;
using DomainCoding::DecodingError;
using Kind = DecodingError::Kind;
using Testing::layoutOf;
using Testing::tree;
using Testing::url;

namespace {

// Malformed JSON is a mistake in the test itself, so it is reported here and not as a decoding
// error. The expectation does not stop the helper: fromJson() then still runs, on an empty object.
DomainCoding::Decoded<TerminalLayoutState> decode(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    EXPECT_EQ(parseError.error, QJsonParseError::NoError) << json.constData();
    // A top-level array is passed on as an array. Calling object() on it would give an empty
    // object, and the case that expects a type mismatch at the root would fail on a missing
    // "panes" key instead.
    return TerminalLayoutState::fromJson(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
}

// A pane object as layoutOf() makes it: titled after its id, in /tmp/.
QByteArray paneJson(const char* id)
{
    // The id is pasted in without escaping, so it must not contain quotes or backslashes.
    return QByteArray(R"({"id": ")") + id + R"(", "title": ")" + id + R"(", "cwdURL": "file:///tmp/"})";
}

// Builds the flat array in which keys and records alternate: pairs({ "A", "B" }) gives ["A", {A's
// record}, "B", {B's record}]. The order of ids is kept, which lets a case store records in
// another order than the tree has them.
QByteArray pairs(std::initializer_list<const char*> ids)
{
    QByteArray json = "[";
    // Only the opening bracket is there before the first id, so a size above 1 means that a comma
    // is due.
    for (const char* id : ids)
        json += (json.size() > 1 ? ", \"" : "\"") + QByteArray(id) + "\", " + paneJson(id);
    return json + "]";
}

// leaf("A") gives {"pane": {"_0": "A"}}, the stored form of a tree node that holds one pane.
QByteArray leaf(const char* id)
{
    return QByteArray(R"({"pane": {"_0": ")") + id + "\"}}";
}

// The axis and both children go in verbatim. That allows nesting, as a child may be another
// split(), and also broken input such as "{}" for a child or "diagonal" for the axis.
QByteArray split(const char* axis, const QByteArray& leading, const QByteArray& trailing)
{
    return QByteArray(R"({"split": {"axis": ")") + axis + R"(", "leading": )" + leading + R"(, "trailing": )" + trailing
        + "}}";
}

} // namespace

// Ties the stored format to files on disk in both directions: a file must decode to the state
// built here, and that state must encode to exactly the bytes of the file. A change in key names,
// key order or URL spelling therefore shows up as a failure.
TEST(TerminalLayoutState, GoldenFilesDecodeAndEncodeByteForByte)
{
    const QString uuid = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    TerminalLayoutState onePane;
    onePane.root = TerminalLayoutNode::pane(TerminalPaneID(uuid));
    onePane.panes.insert(TerminalPaneID(uuid), TerminalPane(TerminalPaneID(uuid), "Terminal", url("file:///home/me/")));
    onePane.focusedPaneID = TerminalPaneID(uuid);

    // The folders differ on purpose in what a URL has to carry: C's has a space and a trailing
    // slash, D's a non-ASCII letter and no trailing slash.
    TerminalLayoutState nested;
    nested.root = tree("V(A,H(B,V(C,D)))");
    nested.panes = {
        { "A", TerminalPane("A", "Terminal", url("file:///home/me/")) },
        { "B", TerminalPane("B", "Terminal 2", url("file:///home/me/src/")) },
        { "C", TerminalPane("C", "make test", QUrl::fromLocalFile(QStringLiteral("/home/me/My Project/"))) },
        { "D", TerminalPane("D", "Terminal 4", QUrl::fromLocalFile(QStringLiteral("/home/me/caf\u00e9"))) },
    };
    nested.focusedPaneID = "C";

    // One pane carries the two optional agent values and the other leaves them out, so both forms
    // of a record are compared with the file.
    TerminalLayoutState agents;
    agents.root = tree("H(agent,shell)");
    agents.panes = {
        { "agent",
            TerminalPane("agent", "claude", url("file:///home/me/repo/"), QStringLiteral("0b7e2f8a-5a44-4f1e-9d0c-2a6b1c3d4e5f"),
                QStringLiteral("claude")) },
        { "shell", TerminalPane("shell", "Terminal 2", url("file:///home/me/repo/")) },
    };

    const struct {
        const char* file;
        TerminalLayoutState expected;
    } cases[] = {
        { "empty-layout.json", TerminalLayoutState() },
        { "one-pane.json", onePane },
        { "nested-splits.json", nested },
        { "agent-panes.json", agents },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The directory macro must expand to a string literal, since it is joined with "/%1" at
        // compile time.
        QFile file(QStringLiteral(TERMINAL_GOLDEN_DIR "/%1").arg(QLatin1String(c.file)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray golden = file.readAll();
        Testing::MessageCapture log("tolva.terminalLayout");
        const auto decoded = decode(golden);
        ASSERT_TRUE(decoded.has_value()) << decoded.error().description().toStdString();
        EXPECT_EQ(*decoded, c.expected);
        EXPECT_TRUE(log.messages.isEmpty()) << "a sound snapshot needs no repair";
        // The hand-built state is encoded here, not the decoded one, so a reader and a writer that
        // share the same mistake cannot cancel out. QJsonObject keeps its keys sorted, and the
        // indented form ends in a newline; the files have to match both.
        EXPECT_EQ(QJsonDocument(c.expected.toJson()).toJson(QJsonDocument::Indented), golden);
    }
}

// Lists the faults that make reading fail as a whole instead of being repaired: missing keys,
// nulls where a value is required, wrong types, unknown axis names, and a node that is not exactly
// one known kind.
TEST(TerminalLayoutState, BrokenSnapshotsFailWithTypedErrors)
{
    // Ends in a comma, so a case that uses it has to add a further member after it.
    const QByteArray root = R"("root": )" + leaf("A") + ", ";
    const struct {
        QByteArray json;
        Kind kind;
        // Leads to the failing value, and for a missing key it ends in that key: a record without
        // a title gives "panes", "Index 1", "title". The index counts positions in the flat array,
        // so the first pair has its key at 0 and its record at 1. An empty path means the document
        // itself.
        QStringList path;
        // Left null where the wording is not part of the check.
        const char* message = nullptr;
    } cases[] = {
        { R"({"panes": ["A", )" + paneJson("A") + R"(, "B"]})", Kind::dataCorrupted, { "panes" },
            "Expected collection of key-value pairs; encountered odd-length array instead." },
        { R"({"panes": ["A"]})", Kind::dataCorrupted, { "panes" } },
        { R"({"root": )" + leaf("A") + "}", Kind::keyNotFound, { "panes" } },
        { R"({"panes": null})", Kind::valueNotFound, { "panes" } },
        { R"({"panes": {"A": {}}})", Kind::typeMismatch, { "panes" } },
        { R"({"panes": [], "root": {"pane": {"_0": "A"}, "split": {}}})", Kind::typeMismatch, { "root" },
            "Invalid number of keys found, expected one." },
        { R"({"panes": [], "root": {"leaf": "A"}})", Kind::typeMismatch, { "root" },
            "Invalid number of keys found, expected one." },
        { R"({"panes": [], "root": )" + split("vertical", leaf("A"), "{}") + "}", Kind::typeMismatch,
            { "root", "split", "trailing" }, "Invalid number of keys found, expected one." },
        { R"({"panes": [], "root": )" + split("diagonal", leaf("A"), leaf("B")) + "}", Kind::dataCorrupted,
            { "root", "split", "axis" }, "Cannot initialize TerminalSplitAxis from invalid String value diagonal" },
        { R"({"panes": [], "root": )" + split("Vertical", leaf("A"), leaf("B")) + "}", Kind::dataCorrupted,
            { "root", "split", "axis" } },
        { R"({"panes": [], "root": {"split": {"axis": "vertical", "leading": )" + leaf("A") + "}}}", Kind::keyNotFound,
            { "root", "split", "trailing" } },
        { R"({"panes": [], "root": {"pane": {"id": "A"}}})", Kind::keyNotFound, { "root", "pane", "_0" } },
        { R"({"panes": [], "root": {"pane": null}})", Kind::valueNotFound, { "root", "pane" } },
        { "{" + root + R"("panes": ["A", {"id": "A", "cwdURL": "file:///tmp/"}]})", Kind::keyNotFound,
            { "panes", "Index 1", "title" } },
        { "{" + root + R"("panes": ["A", {"id": "A", "title": "A"}]})", Kind::keyNotFound, { "panes", "Index 1", "cwdURL" } },
        { "{" + root + R"("panes": ["A", {"title": "A", "cwdURL": "file:///tmp/"}]})", Kind::keyNotFound,
            { "panes", "Index 1", "id" } },
        { "{" + root + R"("panes": ["A", {"id": "A", "title": null, "cwdURL": "file:///tmp/"}]})", Kind::valueNotFound,
            { "panes", "Index 1", "title" } },
        { "{" + root + R"("panes": ["A", {"id": "A", "title": "A", "cwdURL": ""}]})", Kind::dataCorrupted,
            { "panes", "Index 1", "cwdURL" }, "Invalid URL string." },
        { "{" + root + R"("panes": ["A", {"id": "A", "title": "A", "cwdURL": "file:///tmp/", "agentKind": 7}]})",
            Kind::typeMismatch, { "panes", "Index 1", "agentKind" } },
        { "{" + root + R"("panes": [1, )" + paneJson("A") + "]}", Kind::typeMismatch, { "panes", "Index 0" } },
        { "{" + root + R"("panes": [], "focusedPaneID": 5})", Kind::typeMismatch, { "focusedPaneID" } },
        { R"(["panes"])", Kind::typeMismatch, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.constData());
        const auto decoded = decode(c.json);
        // Has to be fatal, because the lines below read error(), which a successful result does
        // not have.
        ASSERT_FALSE(decoded.has_value()) << "read a value from a broken snapshot";
        EXPECT_EQ(decoded.error().kind, c.kind) << decoded.error().description().toStdString();
        EXPECT_EQ(decoded.error().codingPath, c.path) << decoded.error().description().toStdString();
        if (c.message) {
            EXPECT_EQ(decoded.error().message, QString::fromUtf8(c.message));
        }
    }

    // Read as part of a larger document, the path starts at the caller's place in it.
    const QStringList place { QStringLiteral("areas"), QStringLiteral("Index 2"), QStringLiteral("terminalLayout") };
    // Both children are missing from this split; the error names the leading one.
    const QJsonObject inner = QJsonDocument::fromJson(R"({"panes": [], "root": {"split": {"axis": "vertical"}}})").object();
    const auto nested = TerminalLayoutState::fromJson(inner, place);
    ASSERT_FALSE(nested.has_value());
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ(nested.error().codingPath, (place + QStringList { "root", "split", "leading" }));
}

// A case with zero repairs must be accepted exactly as written, and the others must end in the
// expected layout with the expected number of log messages. Unknown keys, null optionals and
// repeated keys count as sound.
TEST(TerminalLayoutState, ReadingTakesSoundSnapshotsAsWrittenAndRepairsDamagedOnes)
{
    TerminalLayoutState laterPairWins = layoutOf("A", "A");
    laterPairWins.panes["A"].title = QStringLiteral("second");
    // The path below would shorten to /tmp/ if it were standardised, so a reader that tidies
    // folders would fail this case.
    TerminalLayoutState unstandardised = layoutOf("A");
    unstandardised.panes["A"].cwdURL = url("file:///tmp/./x/../");

    // Equal to a plain layoutOf("A"): the stored record calls itself "B", and the key it is stored
    // under replaces that id while its title stays "A".
    TerminalLayoutState renamed = layoutOf("A");
    const struct {
        const char* name;
        QByteArray json;
        TerminalLayoutState expected;
        // Counts log messages, one per fault. In the letter case example, leaf "a" has no record
        // (1), record "A" has no leaf (2), and the focus "A" then names no pane and moves to "B"
        // (3). With several faults, the leaf X, the second leaf A, the record Y and the focus X
        // make 4.
        qsizetype repairs;
    } cases[] = {
        { "null optionals", R"({"root": null, "panes": [], "focusedPaneID": null})", {}, 0 },
        { "unknown keys", R"({"panes": [], "version": 3, "zoom": {"pane": 1}})", {}, 0 },
        { "null agent fields",
            R"({"root": )" + leaf("A") + R"(, "panes": ["A", {"id": "A", "title": "A", "cwdURL": "file:///tmp/",
                "agentSessionId": null, "agentKind": null}]})",
            layoutOf("A"), 0 },
        { "extra key beside pane", R"({"root": {"pane": {"_0": "A"}, "note": "x"}, "panes": )" + pairs({ "A" }) + "}",
            layoutOf("A"), 0 },
        { "nested splits",
            R"({"root": )" + split("horizontal", leaf("A"), split("vertical", leaf("B"), leaf("C"))) + R"(, "panes": )"
                + pairs({ "C", "A", "B" }) + R"(, "focusedPaneID": "B"})",
            layoutOf("H(A,V(B,C))", "B"), 0 },
        { "an id given twice: the later pair wins",
            R"({"root": )" + leaf("A") + R"(, "focusedPaneID": "A", "panes": ["A", )" + paneJson("A")
                + R"(, "A", {"id": "A", "title": "second", "cwdURL": "file:///tmp/"}]})",
            laterPairWins, 0 },
        { "the folder is not standardised on reading",
            R"({"root": )" + leaf("A") + R"(, "panes": ["A", {"id": "A", "title": "A", "cwdURL": "file:///tmp/./x/../"}]})",
            unstandardised, 0 },
        { "a pane on two leaves keeps its first leaf",
            R"({"root": )" + split("vertical", leaf("A"), split("horizontal", leaf("B"), leaf("A"))) + R"(, "panes": )"
                + pairs({ "A", "B" }) + R"(, "focusedPaneID": "A"})",
            layoutOf("V(A,B)", "A"), 1 },
        { "a leaf without a record is removed and its sibling takes the split's place",
            R"({"root": )" + split("vertical", leaf("A"), split("horizontal", leaf("B"), leaf("C"))) + R"(, "panes": )"
                + pairs({ "A", "C" }) + "}",
            layoutOf("V(A,C)"), 1 },
        { "a record without a leaf is dropped",
            R"({"root": )" + leaf("A") + R"(, "panes": )" + pairs({ "A", "Z" }) + R"(, "focusedPaneID": "A"})",
            layoutOf("A", "A"), 1 },
        { "records without any tree are dropped", R"({"panes": )" + pairs({ "A", "B" }) + "}", TerminalLayoutState(), 2 },
        { "a record under another key takes that key as id",
            R"({"root": )" + leaf("A") + R"(, "panes": ["A", {"id": "B", "title": "A", "cwdURL": "file:///tmp/"}]})",
            renamed, 1 },
        { "a focus naming no pane moves to the first pane",
            R"({"root": )" + split("horizontal", leaf("A"), leaf("B")) + R"(, "panes": )" + pairs({ "B", "A" })
                + R"(, "focusedPaneID": "Q"})",
            layoutOf("H(A,B)", "A"), 1 },
        { "a focus in an empty layout goes", R"({"panes": [], "focusedPaneID": "Q"})", TerminalLayoutState(), 1 },
        { "letter case tells panes apart",
            R"({"root": )" + split("vertical", leaf("a"), leaf("B")) + R"(, "panes": )" + pairs({ "A", "B" })
                + R"(, "focusedPaneID": "A"})",
            layoutOf("B", "B"), 3 },
        { "several faults at once",
            R"({"root": )" + split("vertical", leaf("A"), split("vertical", leaf("X"), leaf("A"))) + R"(, "panes": )"
                + pairs({ "A", "Y" }) + R"(, "focusedPaneID": "X"})",
            layoutOf("A", "A"), 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so messages of an earlier case are not counted again.
        Testing::MessageCapture log("tolva.terminalLayout");
        const auto decoded = decode(c.json);
        ASSERT_TRUE(decoded.has_value()) << decoded.error().description().toStdString();
        EXPECT_EQ(*decoded, c.expected);
        EXPECT_EQ(log.messages.size(), c.repairs) << log.messages.join(u'\n').toStdString();
        for (const QString& message : log.messages)
            EXPECT_TRUE(message.startsWith(u"Stored terminal layout repaired:")) << message.toStdString();
        // What was repaired reads back as it is, with nothing left to repair.
        TerminalLayoutState again = *decoded;
        EXPECT_TRUE(again.repairInvariants().isEmpty());
    }
    const QJsonObject written = unstandardised.toJson();
    // Element 0 is the key "A" and element 1 its record. Writing must keep the folder as it was
    // read, too.
    EXPECT_EQ(written[u"panes"].toArray()[1].toObject()[u"cwdURL"].toString(), u"file:///tmp/./x/../");
}

// Panes are written in the order of the tree's leaves, which keeps the output the same from one
// save to the next.
TEST(TerminalLayoutState, EncodingIsStableAndInTreeOrder)
{
    // The ids are out of alphabetical order on purpose: the tree gives Z, M, A, which a writer
    // that merely sorts would turn into A, M, Z.
    TerminalLayoutState state = layoutOf("V(Z,H(M,A))", "M");
    // Records outside the tree (only a state built by hand has them) follow, by identifier.
    state.panes.insert("Q", TerminalPane("Q", "Q", url("file:///tmp/")));
    // Inserted after Q but expected before it, so insertion order cannot pass for order by
    // identifier.
    state.panes.insert("B", TerminalPane("B", "B", url("file:///tmp/")));
    const QJsonArray written = state.toJson()[u"panes"].toArray();
    QStringList ids;
    // Keys sit at the even positions, hence the step of 2.
    for (qsizetype i = 0; i < written.size(); i += 2)
        ids.append(written[i].toString());
    EXPECT_EQ(ids, (QStringList { "Z", "M", "A", "B", "Q" }));

    const QByteArray once = QJsonDocument(state.toJson()).toJson();
    // A second state filled member by member must encode to the same bytes as the first.
    TerminalLayoutState copy;
    copy.panes = state.panes;
    copy.root = state.root;
    copy.focusedPaneID = state.focusedPaneID;
    EXPECT_EQ(QJsonDocument(copy.toJson()).toJson(), once);

    const QJsonObject empty = TerminalLayoutState().toJson();
    // An absent root and focus are left out, not written as null. "panes" stays even when empty,
    // because reading fails without that key.
    EXPECT_EQ(empty.keys(), QStringList { "panes" });
}
