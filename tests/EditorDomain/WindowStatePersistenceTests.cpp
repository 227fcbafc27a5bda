/*
 * Checks how an editor window state is written to JSON, read back and repaired. The builders at
 * the top supply known states, which the tests encode and decode, damage as text, or break in
 * memory. Text is read by two routes, a direct reader and the decoders run over a parsed
 * QJsonDocument, and wherever the direct one gives a state the two must agree. Decoding refuses
 * text of the wrong shape but lets through references to groups that do not exist; restoring
 * consistency is the separate job of the repair step, which the last two tests cover.
 */
#include "JsonTestSupport.h"
#include "LayoutInvariants.h"
#include "TabGroupFixtures.h"

#include "EditorDomain/EditorLayoutService.h"

#include <QFile>
#include <QJsonDocument>

#include <random>

using namespace EditorDomain;
using namespace EditorDomainTest;
using Kind = DecodingError::Kind;
using O = EditorSplitOrientation;

namespace {

// The directory macro must expand to a string literal, as it is joined to "/" by literal
// concatenation. A file that cannot be opened is reported with its name but does not stop the
// test, so the comparisons that follow fail as well.
QByteArray readData(const char* name)
{
    QFile file(QStringLiteral(EDITOR_DOMAIN_TEST_DATA "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Gives the same id for the same name on every call. The JSON texts below spell out gid("G") by
// hand as BBBBBBBB-0000-4000-8000-000000000047, so a change to how ids are made from names has to
// be carried into them.
EditorGroupID gid(const char* name)
{
    return EditorGroupID(uuidOf(name, 'b'));
}

EditorLayout leaf(const char* name)
{
    return EditorLayout::group(gid(name));
}

// The smallest consistent state: one leaf, one group without tabs, focused and alone in the order
// of use. It has no active tab, which the test of optional keys relies on.
EditorWindowState initialGolden()
{
    EditorWindowState state;
    state.layout = leaf("G");
    // The map key and the id inside the group must be the same; a mismatch is one of the things
    // repair corrects.
    state.groups.insert(gid("G"), group({}, std::nullopt, {}, "G"));
    state.focusedGroupID = gid("G");
    state.mruGroupIDs = { gid("G") };
    return state;
}

// Three groups: L beside a stack of T over B, with tabs, a pinned preview and two view states.
EditorWindowState nestedGolden()
{
    // The direct reader test edits the encoded form of this state by searching for exact pieces of
    // text, such as the location 120, the offset 512.5 and the title main.swift. Changing those
    // values here means changing the searches too.
    EditorWindowState state;
    state.layout = EditorLayout::split(O::horizontal, { leaf("L"), EditorLayout::split(O::vertical, { leaf("T"), leaf("B") }) });
    auto left = group({ "main.swift", "README.md" }, "README.md", { "README.md", "main.swift" }, "L");
    // Index 1 is README.md. It is the only pinned tab, so the text "isPinned": true occurs once in
    // the encoded state.
    left.tabs[1].isPinned = true;
    auto top = group({ "diff" }, "diff", { "diff" }, "T");
    top.tabs[0].bufferID = QUrl(QStringLiteral("tolva-diff://comparison/all%20changes"));
    top.tabs[0].isPreview = true;
    top.tabs[0].isDirtySnapshot = true;
    state.groups.insert(gid("L"), left);
    state.groups.insert(gid("T"), top);
    state.groups.insert(gid("B"), group({}, std::nullopt, {}, "B"));
    state.focusedGroupID = gid("T");
    // Each group is listed once and the focused group comes first. Repair must find nothing to do
    // in this state.
    state.mruGroupIDs = { gid("T"), gid("L"), gid("B") };
    state.viewStates.insert(QUrl::fromLocalFile(QStringLiteral("/p/main.swift")), EditorViewState { EditorSelection(120, 4), 0, 512.5 });
    // The space and the accented letter make the URL pass through percent-encoding on its way to
    // the file and back.
    state.viewStates.insert(QUrl::fromLocalFile(QStringLiteral("/p/a b/\u00e9.md")), EditorViewState { EditorSelection(0, 0), 12.25, 0 });
    return state;
}

// The "groups" and "viewStates" arrays follow map order, which readers must not rely on: compare
// them as sets.
std::string normalised(const QByteArray& text)
{
    // Only the two map-ordered arrays are sorted; a difference in the order of tabs or of
    // mruGroupIDs still shows up. Indentation is lost here, so the test checks it separately.
    QJsonObject object = json(text.constData()).toObject();
    for (const char* key : { "groups", "viewStates" }) {
        std::vector<std::string> entries;
        for (const QJsonValue& entry : object[QLatin1String(key)].toArray())
            entries.push_back(compact(entry));
        // Sorting the compact texts makes equal contents line up whatever order the map gave.
        // Repeated entries are kept, so a group written twice would still differ from the golden
        // file.
        std::sort(entries.begin(), entries.end());
        QJsonArray sorted;
        for (const std::string& entry : entries)
            sorted.append(json(entry.c_str()));
        object[QLatin1String(key)] = sorted;
    }
    return compact(object);
}

// Checks the two directions against the file separately. A key misspelt the same way in the writer
// and the reader would survive a plain round trip, but not this.
void expectGolden(const EditorWindowState& state, const char* file)
{
    SCOPED_TRACE(file);
    const QByteArray golden = readData(file);
    const auto encoded = EditorLayoutService::encode(state);
    // A failed ASSERT leaves only this helper, so the caller still goes on to the next golden
    // file.
    ASSERT_TRUE(encoded);
    EXPECT_EQ(normalised(*encoded), normalised(golden));
    const auto decoded = EditorLayoutService::decode(golden);
    // The service returns an empty optional without a reason, so on failure the text is decoded
    // again through decodeJson just to print the error.
    ASSERT_TRUE(decoded) << decodeJson<EditorWindowState>(golden).error().description().toStdString();
    EXPECT_EQ(*decoded, state);
}

} // namespace

TEST(EditorWindowStatePersistence, GoldenFilesRoundTrip)
{
    expectGolden(initialGolden(), "window-state-initial.json");
    expectGolden(nestedGolden(), "window-state-nested.json");

    // The written form is indented and its keys are sorted at every level.
    const QByteArray text = *EditorLayoutService::encode(nestedGolden());
    EXPECT_TRUE(text.contains("\n    \""));
    // These lines check the order of the top-level keys. Nested keys are covered by the direct
    // reader test, which compares the whole text with QJsonDocument's own output.
    EXPECT_LT(text.indexOf("\"focusedGroupID\""), text.indexOf("\"groups\""));
    EXPECT_LT(text.indexOf("\"groups\""), text.indexOf("\"layout\""));
    EXPECT_LT(text.indexOf("\"layout\""), text.indexOf("\"mruGroupIDs\""));
    EXPECT_LT(text.indexOf("\"mruGroupIDs\""), text.indexOf("\"viewStates\""));
}

TEST(EditorWindowStatePersistence, OptionalKeysAndUnvalidatedContent)
{
    auto state = initialGolden();
    // An optional without a value is left out of the object altogether, not written as null.
    state.focusedGroupID.reset();
    const auto object = QJsonDocument::fromJson(*EditorLayoutService::encode(state)).object();
    EXPECT_FALSE(object.contains(QLatin1String("focusedGroupID")));
    EXPECT_FALSE(object[QLatin1String("groups")].toArray()[0].toObject()[QLatin1String("group")].toObject().contains(QLatin1String("activeTabID")));
    EXPECT_EQ(*EditorLayoutService::decode(*EditorLayoutService::encode(state)), state);

    // A leaf naming a group missing from "groups" reads back as it stands.
    auto dangling = initialGolden();
    dangling.layout = EditorLayout::split(O::vertical, { leaf("G"), leaf("missing") });
    // The order of use may likewise name a group that does not exist; decoding keeps the entry and
    // repair drops it.
    dangling.mruGroupIDs.push_back(gid("gone"));
    EXPECT_EQ(*EditorLayoutService::decode(*EditorLayoutService::encode(dangling)), dangling);

    // An unknown key beside the one case key is ignored.
    const auto extra = decodeJson<EditorLayout>(json(R"({"group":{"_0":{"rawValue":"BBBBBBBB-0000-4000-8000-000000000047"}},"note":1})"));
    // Only the known case keys are counted. "group" plus "note" is one case and is accepted, while
    // "group" plus "split" is two and fails, as the test of broken inputs shows.
    ASSERT_TRUE(extra);
    EXPECT_EQ(*extra, leaf("G"));

    // Later entries win over earlier ones for one group or one URL.
    const QByteArray duplicates = R"({"layout":{"group":{"_0":{"rawValue":"BBBBBBBB-0000-4000-8000-000000000047"}}},"mruGroupIDs":[],
        "groups":[{"group":{"id":"BBBBBBBB-0000-4000-8000-000000000047","tabs":[],"mruTabIDs":[]}},
                  {"group":{"id":"bbbbbbbb-0000-4000-8000-000000000047","tabs":[{"id":"AAAAAAAA-0000-4000-8000-000000000041","bufferID":"file:///A",
                   "title":"A","isPinned":false,"isPreview":false,"isDirtySnapshot":false}],"mruTabIDs":[]}}],
        "viewStates":[{"url":"file:///x","state":{"selection":{"location":1,"length":0},"scrollHorizontal":0,"scrollVertical":1}},
                      {"url":"file:///x","state":{"selection":{"location":2,"length":0},"scrollHorizontal":0,"scrollVertical":2}}]})";
    const auto decoded = EditorLayoutService::decode(duplicates);
    ASSERT_TRUE(decoded);
    // The two ids differ only in letter case and are the same UUID, so they share one map entry.
    // The tab count of 1 shows that the second group replaced the first, which had no tabs.
    EXPECT_EQ(decoded->groups.size(), 1);
    EXPECT_EQ(decoded->groups.value(gid("G")).tabs.size(), 1u);
    EXPECT_EQ(decoded->viewStates.value(QUrl(QStringLiteral("file:///x"))).scrollVertical, 2);

    // Titles and URLs with every kind of character come back as they were.
    auto odd = initialGolden();
    auto strange = tab("odd");
    // A backslash followed by the letter n stands right before a real newline, so a writer or
    // reader that mixes up the two escapes changes the title.
    strange.title = QStringLiteral("q\"b\\n\n t\t c\u0001 \u00e9 \u4e2d \U0001F600 \u2028");
    // In a path, # and ? would begin a fragment or a query and % would begin an escape, so the
    // written URL has to encode all three.
    strange.bufferID = QUrl::fromLocalFile(QStringLiteral("/a b/\u00e9#?%.txt"));
    odd.groups[gid("G")].tabs.push_back(strange);
    odd.groups[gid("G")].mruTabIDs.push_back(strange.id);
    odd.viewStates.insert(strange.bufferID, EditorViewState { EditorSelection(1, 2), -0.5, 1e300 });
    EXPECT_EQ(EditorLayoutService::decode(*EditorLayoutService::encode(odd)), odd);
    // A lone surrogate has no UTF-8 form: it is written as an escape, so the file stays valid
    // UTF-8 and the title comes back exactly.
    auto lone = initialGolden();
    auto broken = tab("lone");
    broken.title = QString(QChar(0xD800)) + u'x';
    // The tab is not added to the group's order of use. The state must come back with that gap,
    // since decoding does not repair.
    lone.groups[gid("G")].tabs.push_back(broken);
    const auto loneText = EditorLayoutService::encode(lone);
    ASSERT_TRUE(loneText);
    // fromUtf8 replaces malformed sequences with U+FFFD, so only valid UTF-8 comes back byte for
    // byte.
    EXPECT_EQ(QString::fromUtf8(*loneText).toUtf8(), *loneText);
    EXPECT_EQ(EditorLayoutService::decode(*loneText), lone);

    // A scroll offset with no JSON form is not written into an unreadable file.
    auto infinite = initialGolden();
    infinite.viewStates.insert(QUrl(QStringLiteral("file:///x")), EditorViewState { {}, std::numeric_limits<double>::infinity(), 0 });
    // One offset that cannot be written makes the whole encoding fail, so callers have to handle
    // an empty result.
    EXPECT_EQ(EditorLayoutService::encode(infinite), std::nullopt);
}

namespace {

// What the full reader makes of a text: the parsed document read by the values' decoders.
std::optional<EditorWindowState> fullyDecoded(const QByteArray& text)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // A JSON document may also have an array at the top level; a window state has to be an object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    auto state = EditorWindowState::fromJson(document.object(), {});
    // The error is dropped so that the result has the same type as the direct reader's and the two
    // can be compared as they are.
    return state ? std::optional(std::move(*state)) : std::nullopt;
}

} // namespace

TEST(EditorWindowStatePersistence, DirectReaderAgreesWithTheFullReader)
{
    // What this system writes is QJsonDocument's own text, and is read straight back.
    auto odd = nestedGolden();
    auto strange = tab("odd");
    // U+FFFD is a genuine character of this title, although it is also what a failed UTF-8
    // conversion produces. A reader that took it for damage would refuse or change the title.
    strange.title = QStringLiteral("q\"b\\/\n\u0001\u007f \u00e9 \u4e2d \U0001F600 \u2028 \ufffd");
    odd.groups[gid("L")].tabs.push_back(strange);
    odd.viewStates.insert(strange.bufferID, EditorViewState { EditorSelection(1, 2), -0.5, 1e300 });
    odd.viewStates.insert(QUrl(QStringLiteral("file:///y")), EditorViewState { EditorSelection(0, 0), 0.1, 123456.789e-3 });
    for (const auto& state : { initialGolden(), nestedGolden(), odd }) {
        const QByteArray text = *EditorLayoutService::encode(state);
        EXPECT_EQ(text, QJsonDocument::fromJson(text).toJson(QJsonDocument::Indented));
        // For text the service wrote itself, the direct reader has to succeed; giving up is
        // acceptable only for the altered texts further down.
        EXPECT_EQ(EditorWindowState::fromJsonText(text), state);
    }

    // Forms it leaves to the full reader, or reads to the full reader's state.
    const QByteArray golden = *EditorLayoutService::encode(nestedGolden());
    // Replaces the first occurrence in a copy of the golden text. The check on the position
    // catches a search text that the encoded form no longer contains.
    const auto replaced = [&](const char* from, const char* to) {
        QByteArray text = golden;
        const auto at = text.indexOf(from);
        EXPECT_GE(at, 0) << from;
        return text.replace(at, qsizetype(strlen(from)), to);
    };
    // Each variant changes one thing: a repeated or unknown key, a null optional, unusual escapes,
    // number forms, or bytes around the document. Some still mean the same, as 120.0 and 1.2e2 are
    // both 120. Others are not valid JSON, such as 0120 with its leading zero, or do not fit their
    // type: 99999999999999999999 is beyond 64 bits and 1e400 is beyond a double. The expected
    // result is not listed, because the full reader decides it.
    const QByteArray variants[] = {
        replaced("\"mruGroupIDs\"", "\"mruGroupIDs\": [], \"mruGroupIDs\""),
        replaced("\"mruGroupIDs\"", "\"note\": {\"x\": [1, null]}, \"mruGroupIDs\""),
        replaced("\"focusedGroupID\": {", "\"focusedGroupID\": null, \"unused\": {"),
        replaced("\"title\": \"main.swift\"", "\"title\": \"\\ud83d\\ude00\\ud800 \\u00E9\\/\""),
        replaced("\"location\": 120", "\"location\": 120.0"),
        replaced("\"location\": 120", "\"location\": 1.2e2"),
        replaced("\"location\": 120", "\"location\": 0120"),
        replaced("\"location\": 120", "\"location\": 99999999999999999999"),
        replaced("\"scrollVertical\": 512.5", "\"scrollVertical\": -0"),
        replaced("\"scrollVertical\": 512.5", "\"scrollVertical\": 1e400"),
        replaced("\"scrollVertical\": 512.5", "\"scrollVertical\": 2.2250738585072011e-308"),
        replaced("\"scrollVertical\": 512.5", "\"scrollVertical\": 0.30000000000000004441"),
        replaced("\"orientation\": \"vertical\"", "\"orientation\": \"vertical\", \"orientation\": \"horizontal\""),
        replaced("\"isPinned\": true", "\"isPinned\": 1"),
        "\xef\xbb\xbf" + golden,
        golden + "x",
        golden + "\n\t ",
        golden.toLower(),
    };
    for (const QByteArray& text : variants) {
        SCOPED_TRACE(text.toStdString());
        const auto full = fullyDecoded(text);
        // The direct reader may decline a text, and then there is nothing to compare. If it does
        // answer, the answer has to match, so it must never give a state for text that the full
        // reader refuses.
        if (const auto direct = EditorWindowState::fromJsonText(text)) {
            EXPECT_EQ(direct, full);
        }
        // Holds whether or not the direct reader answered: the service must end up with the full
        // reader's result, failure included.
        EXPECT_EQ(EditorLayoutService::decode(text), full);
    }

    // Random damage to a written text: wherever the direct reader gives a state, the full reader
    // gives the same one.
    std::mt19937 random(5);
    // Mostly characters that JSON itself uses, so that many edits leave text that still parses.
    // Bytes are picked singly, so part of a multi-byte character can be inserted and leave broken
    // UTF-8.
    const QByteArray alphabet = "{}[]:,\"\\ 0123456789.-+eEtrufalsn/\x01\x7f\xc3\xa9\xed\xa0\x80\xf0\x9f\x98\x80";
    int read = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray text = golden;
        for (int edits = 1 + int(random() % 3); edits > 0; --edits) {
            // Computed afresh for each edit because the text changes length. The position is
            // always below the current size, which the overwriting case needs for its index.
            const auto at = qsizetype(random() % quint32(text.size()));
            const char byte = alphabet[qsizetype(random() % quint32(alphabet.size()))];
            switch (random() % 4) {
            case 0:
                text.remove(at, 1);
                break;
            case 1:
                text.insert(at, byte);
                break;
            case 2:
                text[at] = byte;
                break;
            default:
                // Copies a run of 1 to 40 bytes from elsewhere in the text, which can repeat whole
                // keys and values. mid() cuts the run short at the end of the text.
                text.insert(at, text.mid(qsizetype(random() % quint32(text.size())), 1 + qsizetype(random() % 40)));
                break;
            }
        }
        const auto direct = EditorWindowState::fromJsonText(text);
        if (!direct)
            continue;
        ++read;
        // Stops at the first disagreement and prints the damaged text, which can then be tried on
        // its own.
        ASSERT_EQ(direct, fullyDecoded(text)) << text.toStdString();
    }
    // Enough damaged texts stay readable for the comparison to mean something.
    EXPECT_GT(read, 100);
}

TEST(EditorWindowStatePersistence, BrokenInputsFailTheWholeState)
{
    const char* groupID = R"({"rawValue":"BBBBBBBB-0000-4000-8000-000000000047"})";
    // Everything except the layout is valid, so a failure can only come from the part under test.
    // withGroups does the same for the groups array.
    auto withLayout = [&](const char* layout) {
        return QStringLiteral(R"({"layout":%1,"mruGroupIDs":[],"groups":[],"viewStates":[]})").arg(QString::fromUtf8(layout)).toUtf8();
    };
    auto withGroups = [&](const char* groups) {
        return QStringLiteral(R"({"layout":{"group":{"_0":%1}},"mruGroupIDs":[],"groups":%2,"viewStates":[]})")
            .arg(QString::fromUtf8(groupID), QString::fromUtf8(groups))
            .toUtf8();
    };
    // The path joins the keys from the top level down to the failure with dots, and an array
    // element appears as "Index n". An empty path means the document itself.
    struct Case {
        QByteArray json;
        Kind kind;
        const char* path;
        const char* message;
    };
    const QByteArray tabFields = R"("bufferID":"file:///A","title":"A","isPinned":false,"isPreview":false,"isDirtySnapshot":false)";
    // The three kinds divide the failures. A value of the wrong JSON type is a typeMismatch: 0 is
    // not accepted for a Bool. A value of the right type with unusable content is dataCorrupted,
    // such as the orientation "Vertical", since case matters, or a UUID in braces, which QUuid
    // alone would accept. An absent required key is keyNotFound, and its path includes that key. A
    // layout node without exactly one known case is a typeMismatch at the node, so {"leaf":{}}
    // counts as zero cases.
    const Case cases[] = {
        { withLayout(R"({"group":{"_0":{"rawValue":"BBBBBBBB-0000-4000-8000-000000000047"}},"split":{"orientation":"vertical","children":[]}})"),
            Kind::typeMismatch, "layout", "Invalid number of keys found, expected one." },
        { withLayout(R"({})"), Kind::typeMismatch, "layout", "Invalid number of keys found, expected one." },
        { withLayout(R"({"split":{"orientation":"vertical","children":[{"leaf":{}}]}})"), Kind::typeMismatch, "layout.split.children.Index 0",
            "Invalid number of keys found, expected one." },
        { withLayout(R"({"split":{"orientation":"diagonal","children":[]}})"), Kind::dataCorrupted, "layout.split.orientation", "diagonal" },
        { withLayout(R"({"split":{"orientation":"Vertical","children":[]}})"), Kind::dataCorrupted, "layout.split.orientation", "Vertical" },
        { withLayout(R"({"group":{"_0":"BBBBBBBB-0000-4000-8000-000000000047"}})"), Kind::typeMismatch, "layout.group._0", "Dictionary" },
        { withLayout(R"({"group":{"_0":{"rawValue":"not-a-uuid"}}})"), Kind::dataCorrupted, "layout.group._0.rawValue", "UUID" },
        { withGroups(R"([{"id":"BBBBBBBB-0000-4000-8000-000000000047","tabs":[],"mruTabIDs":[]}])"), Kind::keyNotFound, "groups.Index 0.group",
            "\"group\"" },
        { withGroups(R"([{"group":{"id":"BBBBBBBB-0000-4000-8000-000000000047","tabs":[]}}])"), Kind::keyNotFound, "groups.Index 0.group.mruTabIDs",
            "\"mruTabIDs\"" },
        { withGroups(QByteArray(R"([{"group":{"id":"BBBBBBBB-0000-4000-8000-000000000047","mruTabIDs":[],"tabs":[{"id":"{AAAAAAAA-0000-4000-8000-000000000041}",)")
                + tabFields + "}]}}]"),
            Kind::dataCorrupted, "groups.Index 0.group.tabs.Index 0.id", "UUID" },
        { withGroups(R"([{"group":{"id":"BBBBBBBB-0000-4000-8000-000000000047","mruTabIDs":[],"tabs":[{"id":"AAAAAAAA-0000-4000-8000-000000000041",
              "bufferID":"file:///A","title":"A","isPinned":0,"isPreview":false,"isDirtySnapshot":false}]}}])"),
            Kind::typeMismatch, "groups.Index 0.group.tabs.Index 0.isPinned", "Bool" },
        { withGroups(R"([{"group":{"id":"BBBBBBBB-0000-4000-8000-000000000047","mruTabIDs":[],"tabs":[{"id":"AAAAAAAA-0000-4000-8000-000000000041",
              "bufferID":"","title":"A","isPinned":false,"isPreview":false,"isDirtySnapshot":false}]}}])"),
            Kind::dataCorrupted, "groups.Index 0.group.tabs.Index 0.bufferID", "URL" },
        { R"({"layout":{"group":{"_0":{"rawValue":"BBBBBBBB-0000-4000-8000-000000000047"}}},"mruGroupIDs":[],"groups":[],
             "viewStates":[{"url":"file:///x","state":{"selection":{"location":1,"length":0},"scrollHorizontal":"0","scrollVertical":1}}]})",
            Kind::typeMismatch, "viewStates.Index 0.state.scrollHorizontal", "Double" },
        { R"({"layout":{"group":{"_0":{"rawValue":"BBBBBBBB-0000-4000-8000-000000000047"}}},"groups":[],"viewStates":[]})", Kind::keyNotFound, "mruGroupIDs",
            "\"mruGroupIDs\"" },
        { R"({"layout":{"group":{"_0":{"rawValue":"BBBBBBBB-0000-4000-8000-000000000047"}}},"mruGroupIDs":[{}],"groups":[],"viewStates":[]})",
            Kind::keyNotFound, "mruGroupIDs.Index 0.rawValue", "\"rawValue\"" },
        { R"([])", Kind::typeMismatch, "", "Dictionary" },
        { R"({"layout":)", Kind::dataCorrupted, "", "not valid JSON" },
    };
    for (const Case& c : cases) {
        expectDecodingFails<EditorWindowState>({ c.json.constData(), c.kind, c.path, c.message });
        // The service reduces every one of these errors to an empty result. One bad tab deep
        // inside a group is enough to lose the whole state; nothing is restored in part.
        EXPECT_EQ(EditorLayoutService::decode(c.json), std::nullopt);
    }

    // Nesting beyond what the reader takes is an error, not a crash.
    QByteArray deep;
    // Each round opens two objects and an array, so the text nests 15000 levels deep. Reading must
    // stop at a limit instead of recursing until the stack runs out.
    for (int i = 0; i < 5000; ++i)
        deep += R"({"split":{"orientation":"vertical","children":[)";
    EXPECT_EQ(EditorLayoutService::decode(withLayout(deep.constData())), std::nullopt);
}

namespace {

// Collects Qt log messages for as long as the object lives, then puts the earlier handler back.
// The handler is process-wide and messages are not passed on, so nothing logged meanwhile reaches
// the usual output. Do not nest two captures: they share one list, and the inner one would clear
// it.
struct LogCapture {
    // Static because qInstallMessageHandler takes a plain function pointer, which has no object to
    // store into.
    static inline QStringList messages;
    static void handler(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        // The category is put in front of the text so that a test can check both with one prefix.
        messages.append(QString::fromLatin1(context.category) + u' ' + message);
    }
    LogCapture()
    {
        // Cleared before the handler goes in, so messages left from an earlier capture are not
        // counted.
        messages.clear();
        previous = qInstallMessageHandler(&handler);
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

} // namespace

TEST(EditorWindowStateRepair, RestoresTheInvariants)
{
    // breakIt damages a consistent state in one way, and check looks at the particular outcome,
    // beyond the invariants that are verified for every case.
    struct Case {
        const char* name;
        bool fromNested; // else from the starting state
        std::function<void(EditorWindowState&)> breakIt;
        std::function<void(const EditorWindowState&)> check;
    };
    // One repair can call for another. Dropping the leaf X from a split of G and X leaves a split
    // with one child, which has to collapse until the layout is the bare leaf G.
    const Case cases[] = {
        { "a leaf naming no group", false, [](EditorWindowState& s) { s.layout = EditorLayout::split(O::horizontal, { leaf("G"), leaf("X") }); },
            [](const EditorWindowState& s) { EXPECT_EQ(s.layout, leaf("G")); } },
        { "a group in no leaf", false, [](EditorWindowState& s) { s.groups.insert(gid("X"), group({ "a" }, "a", { "a" }, "X")); },
            [](const EditorWindowState& s) { EXPECT_FALSE(s.groups.contains(gid("X"))); } },
        { "a one-child split", false,
            [](EditorWindowState& s) {
                // Two one-child splits, one inside the other: both levels have to go, not just the
                // outer one.
                s.layout = EditorLayout::split(O::vertical, { EditorLayout::split(O::horizontal, { leaf("G") }) });
            },
            [](const EditorWindowState& s) { EXPECT_EQ(s.layout, leaf("G")); } },
        { "a second leaf of one group", false, [](EditorWindowState& s) { s.layout = EditorLayout::split(O::horizontal, { leaf("G"), leaf("G") }); },
            [](const EditorWindowState& s) { EXPECT_EQ(s.layout, leaf("G")); } },
        { "an empty tree", false,
            [](EditorWindowState& s) {
                s.layout = EditorLayout::split(O::horizontal, {});
                s.groups.clear();
                s.focusedGroupID.reset();
                s.mruGroupIDs.clear();
            },
            [](const EditorWindowState& s) {
                // With no leaf and no group left to build on, repair has to create a group, and it
                // starts without tabs.
                EXPECT_EQ(s.groups.size(), 1);
                EXPECT_TRUE(s.groups.first().tabs.empty());
            } },
        { "focus and order of use naming what is gone", true,
            [](EditorWindowState& s) {
                s.focusedGroupID = gid("gone");
                // "gone" and the second B are dropped, leaving B and L. T exists but is not
                // listed, so it is added at the end, giving B, L, T. The focus named a missing
                // group and moves to B, the front of that order.
                s.mruGroupIDs = { gid("gone"), gid("B"), gid("B"), gid("L") };
            },
            [](const EditorWindowState& s) {
                EXPECT_EQ(s.focusedGroupID, gid("B"));
                EXPECT_EQ(s.mruGroupIDs, (std::vector { gid("B"), gid("L"), gid("T") }));
            } },
        { "a group's active tab and tab order", true,
            [](EditorWindowState& s) {
                auto& left = s.groups[gid("L")];
                left.activeTabID = uuidOf("gone");
                // The same rule for tabs: the unknown entry and the repeat are dropped and the
                // unlisted README.md is added at the end. The active tab, which was also unknown,
                // becomes main.swift.
                left.mruTabIDs = { uuidOf("gone"), uuidOf("main.swift"), uuidOf("main.swift") };
                // An empty order of use is filled again from the group's tabs, here just "diff".
                s.groups[gid("T")].mruTabIDs.clear();
            },
            [](const EditorWindowState& s) {
                EXPECT_EQ(s.groups.value(gid("L")).activeTabID, uuidOf("main.swift"));
                EXPECT_EQ(s.groups.value(gid("L")).mruTabIDs, (std::vector { uuidOf("main.swift"), uuidOf("README.md") }));
                EXPECT_EQ(s.groups.value(gid("T")).mruTabIDs, std::vector { uuidOf("diff") });
            } },
        { "a group filed under another id", true,
            [](EditorWindowState& s) { s.groups[gid("B")].id = uuidOf("other", 'c'); },
            [](const EditorWindowState& s) { EXPECT_EQ(s.groups.value(gid("B")).id, gid("B").rawValue); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto broken = c.fromNested ? nestedGolden() : initialGolden();
        c.breakIt(broken);
        QStringList repairs;
        // Created after the state has been damaged and right before the repair, so the messages
        // counted below come from the repair alone.
        LogCapture logs;
        const auto fixed = EditorLayoutService::repaired(broken, &repairs);
        EXPECT_EQ(brokenInvariant(fixed), "");
        for (const auto& g : fixed.groups)
            EXPECT_EQ(brokenTabInvariant(g), "");
        EXPECT_FALSE(repairs.isEmpty());
        // Every repair is both reported in the list and logged once, so the two counts must agree.
        EXPECT_EQ(LogCapture::messages.size(), repairs.size());
        for (const QString& message : LogCapture::messages)
            EXPECT_TRUE(message.startsWith(QStringLiteral("tolva.session-persistence "))) << message.toStdString();
        c.check(fixed);
        // A repaired state needs no more repairs.
        QStringList again;
        EXPECT_EQ(EditorLayoutService::repaired(fixed, &again), fixed);
        EXPECT_TRUE(again.isEmpty());
    }

    QStringList none;
    // A consistent state passes through unchanged, with nothing reported.
    EXPECT_EQ(EditorLayoutService::repaired(nestedGolden(), &none), nestedGolden());
    EXPECT_TRUE(none.isEmpty());
}

TEST(EditorWindowStateRepair, NoDecodedStateBringsTheServiceDown)
{
    // Random damage to a good state: every operation must run on the damaged state, and the
    // repaired state must keep the invariants through further operations.
    const EditorLayoutService service;
    // The seed fixes the generator, but the numbers a uniform_int_distribution draws from it
    // depend on the standard library, so a failing round number repeats only with the same one.
    std::mt19937 random(99);
    std::uniform_int_distribution<int> damage(0, 6);
    // "gone" belongs to no group in the golden state, so the operations below are also called with
    // ids they cannot find.
    const std::vector<EditorGroupID> ids { gid("L"), gid("T"), gid("B"), gid("gone") };
    auto anyID = [&] { return ids[std::uniform_int_distribution<size_t>(0, ids.size() - 1)(random)]; };
    for (int round = 0; round < 300; ++round) {
        auto state = nestedGolden();
        // The three damages build on one another and may repeat, so a group can be removed and
        // also be focused.
        for (int d = 0; d < 3; ++d) {
            switch (damage(random)) {
            case 0:
                state.groups.remove(anyID());
                break;
            case 1:
                // The old layout becomes the first child, so drawing this case again nests the
                // tree deeper and adds another leaf without a group.
                state.layout = EditorLayout::split(O::vertical, { state.layout, leaf("gone") });
                break;
            case 2:
                state.focusedGroupID = anyID();
                break;
            case 3:
                state.mruGroupIDs.push_back(anyID());
                break;
            case 4:
                // Discards the whole tree and leaves no leaf, while the groups stay in the map.
                state.layout = EditorLayout::split(O::horizontal, { EditorLayout::split(O::vertical, {}) });
                break;
            case 5:
                // Without this check, operator[] would insert a default group under L and so undo
                // an earlier removal.
                if (state.groups.contains(gid("L")))
                    state.groups[gid("L")].activeTabID = uuidOf("gone");
                break;
            case 6:
                state.focusedGroupID.reset();
                break;
            }
        }
        // Through the file and back, as a restore would see it.
        state = *EditorLayoutService::decode(*EditorLayoutService::encode(state));
        // A copy takes the operations without being repaired first. Their results are not checked;
        // it is enough that each one returns.
        auto raw = state;
        service.split(O::horizontal, raw);
        service.openTab(tab("n"), anyID(), raw);
        service.moveTab(uuidOf("main.swift"), anyID(), anyID(), 0, raw);
        service.closeGroup(anyID(), raw);
        service.focusGroup(anyID(), raw);

        auto fixed = EditorLayoutService::repaired(state);
        ASSERT_EQ(brokenInvariant(fixed), "") << round;
        service.splitDown(fixed);
        // Dereferencing the focus relies on the repaired state always having one, even after a
        // round that reset it. L or its tab may have been lost to the damage, so the move also has
        // to cope with a missing source.
        service.moveTab(uuidOf("main.swift"), gid("L"), *fixed.focusedGroupID, std::nullopt, fixed);
        // keys() returns a copy of the ids, so closing groups inside the loop does not disturb the
        // iteration.
        for (const auto& id : fixed.groups.keys()) {
            // The reference is used only to empty the group. It must not be used after closeGroup,
            // which may remove the entry it points to.
            auto& g = fixed.groups[id];
            // Ends only because each close takes the front tab out of the group.
            while (!g.tabs.empty())
                service.groupService.close(g.tabs.front().id, g);
            service.closeGroup(id, fixed);
        }
        // By now closing has been asked for every group, so the invariants must also hold when the
        // last one is closed.
        ASSERT_EQ(brokenInvariant(fixed), "") << round;
    }
}
