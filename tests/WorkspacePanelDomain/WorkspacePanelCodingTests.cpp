/*
 * Checks the JSON forms of the panel's value types from both sides. Golden files fix the exact
 * bytes written and must decode back to an equal value, while small JSON fragments check the raw
 * values of enumerations and the errors of malformed input. The fragments go through one parsing
 * helper, and failures are compared by kind, by coding path and, where a case gives one, by
 * message.
 */
#include "PanelTreeFixture.h"

#include "WorkspacePanelDomain/WorkspacePanelRootDescriptor.h"
#include "WorkspacePanelDomain/WorkspacePanelSearchQuery.h"
#include "WorkspacePanelDomain/WorkspacePanelSearchResult.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace PanelTreeFixture;
using DomainCoding::DecodingError;
using Kind = DomainCoding::DecodingError::Kind;

namespace {

QJsonValue parse(const QByteArray& json)
{
    QJsonParseError error;
    // A JSON document has an object or an array at its top, so a bare fragment such as "folder" or
    // 3 is wrapped in an array and taken out again as element 0.
    const QJsonDocument document = QJsonDocument::fromJson("[" + json + "]", &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    return document.array().at(0);
}

QByteArray golden(const char* name)
{
    // WORKSPACE_PANEL_GOLDEN_DIR is joined to "/%1" as adjacent literals, so the build has to
    // define it as a quoted string.
    QFile file(QStringLiteral(WORKSPACE_PANEL_GOLDEN_DIR "/%1").arg(QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Written as the golden file has it, and read back from it equal to the value.
template <typename T>
void expectGolden(const char* name, const T& value)
{
    // Adds the file name to each failure below, since all golden checks share these lines.
    SCOPED_TRACE(name);
    const QByteArray text = golden(name);
    const QByteArray written = QJsonDocument(value.toJson()).toJson(QJsonDocument::Indented);
    // Bytes are compared, not parsed values: indentation, key order and the newline at the end of
    // the golden file all count.
    EXPECT_EQ(written, text) << written.toStdString();
    const auto decoded = T::fromJson(QJsonDocument::fromJson(text).object());
    // An assertion that ends the helper here keeps the next line from reading a value that was not
    // decoded.
    ASSERT_TRUE(decoded.has_value()) << decoded.error().description().toStdString();
    EXPECT_EQ(*decoded, value);
}

} // namespace

TEST(WorkspacePanelCoding, GoldenFormsRoundTrip)
{
    WorkspacePanelItem tree = PanelTreeFixture::tree().rootItems.at(0);
    // A decorated file; the others carry no decoration and no "gitDecoration" key.
    WorkspacePanelItem readme = tree.children.at(2);
    // The children are values, so the decoration is set on a copy and the copy is then put back at
    // index 2.
    readme.gitDecoration = WorkspacePanelGitDecoration { "M", GitDomain::GitChangeStatus::modified, false };
    tree.children[2] = readme;
    expectGolden("item-tree.json", tree);

    expectGolden("root-descriptor.json", WorkspacePanelRootDescriptor(id("root-1f2e"), QUrl::fromLocalFile("/home/me/Tolva Projects/app")));
    expectGolden("selection.json", WorkspacePanelSelectionState { { id("r1/src"), id("r1/docs") }, id("r1/docs") });
    expectGolden("selection-without-editing.json", WorkspacePanelSelectionState { { id("r1/src") }, std::nullopt });
    expectGolden("inline-edit-rename.json",
        WorkspacePanelInlineEditState { id("r1/readme.md"), " draft ", WorkspacePanelInlineEditMode::Rename { id("r1/readme.md"), "readme.md" } });
    expectGolden("inline-edit-create-folder.json",
        WorkspacePanelInlineEditState { id("r1/.__draft-folder"), "New Folder", WorkspacePanelInlineEditMode::CreateFolder { id("r1") } });
    expectGolden("search-query.json", WorkspacePanelSearchQuery { "needle", true });
    expectGolden("search-result.json", WorkspacePanelSearchResult { "src/a.c:12", "app/src/a.c", 12, QStringLiteral("int needle = 1; // Éclair") });
}

TEST(WorkspacePanelCoding, EnumerationsAreTheirRawValues)
{
    const auto kind = [](const char* json) { return DomainCoding::decodeRawValue<WorkspacePanelItemKind>(parse(json), {}); };
    EXPECT_EQ(kind(R"("folder")"), WorkspacePanelItemKind::folder);
    // Raw values are case-sensitive. "Folder" is a string, the right JSON type, but names no case,
    // hence dataCorrupted; the number 3 below already has the wrong type, hence typeMismatch.
    EXPECT_EQ(kind(R"("Folder")").error().kind, Kind::dataCorrupted);
    EXPECT_EQ(kind("3").error().kind, Kind::typeMismatch);
    EXPECT_EQ(DomainCoding::decodeRawValue<WorkspacePanelFolderLoadState>(parse(R"("loaded")"), {}), WorkspacePanelFolderLoadState::loaded);
    EXPECT_EQ(DomainCoding::decodeRawValue<WorkspacePanelTab>(parse(R"("sourceControl")"), {}), WorkspacePanelTab::sourceControl);
    EXPECT_EQ(WorkspacePanelItemID::fromJson(parse(R"("any / text")")), id("any / text"));
}

TEST(WorkspacePanelCoding, BrokenFormsFailWithTypedErrors)
{
    const QString invalidKeys = QStringLiteral("Invalid number of keys found, expected one.");
    // Both helpers go straight to the error, so they are only for JSON that must fail to decode.
    const auto mode = [](const QByteArray& json) { return WorkspacePanelInlineEditMode::fromJson(parse(json)).error(); };
    const auto item = [](const QByteArray& json) { return WorkspacePanelItem::fromJson(parse(json)).error(); };
    struct Case {
        const char* label;
        std::function<DecodingError()> decode;
        Kind kind;
        QStringList path;
        // Left empty, the message is not compared; only the cases about the number of keys fill it
        // in.
        QString message = {};
    };
    // The members of an item without its braces and without "children", so that a case can leave
    // that key out or add further ones.
    const QByteArray itemHead = R"("id": "r/a", "name": "a", "kind": "file", "folderLoadState": "loaded")";
    const Case cases[] = {
        { "two cases", [&] { return mode(R"({"createFile": {"parent": "r"}, "rename": {}})"); }, Kind::typeMismatch, {}, invalidKeys },
        { "no case", [&] { return mode("{}"); }, Kind::typeMismatch, {}, invalidKeys },
        { "unknown case", [&] { return mode(R"({"delete": {"parent": "r"}})"); }, Kind::typeMismatch, {}, invalidKeys },
        { "case without its value", [&] { return mode(R"({"rename": {"item": "r/a"}})"); }, Kind::keyNotFound, { "rename", "originalName" } },
        { "not an object", [&] { return mode(R"(["rename"])"); }, Kind::typeMismatch, {} },
        { "item without children", [&] { return item("{" + itemHead + "}"); }, Kind::keyNotFound, { "children" } },
        { "child of another kind", [&] {
              // The child's object ends up with "kind" twice, "file" from the shared head and then
              // "Folder". The later one counts, so decoding fails at children, Index 0, kind,
              // which also shows that the path names the position in the array.
              return item(R"({"id": "r", "name": "r", "kind": "folder", "folderLoadState": "loaded", "children": [{)" + itemHead
                  + R"(, "children": [], "kind": "Folder"}]})");
          },
            Kind::dataCorrupted, { "children", "Index 0", "kind" } },
        { "decoration with an unknown status", [&] {
              return item("{" + itemHead + R"(, "children": [], "gitDecoration": {"badge": "M", "status": "Z", "containsChanges": false}})");
          },
            Kind::dataCorrupted, { "gitDecoration", "status" } },
    };
    for (const Case& c : cases) {
        const DecodingError error = c.decode();
        EXPECT_EQ(error.kind, c.kind) << c.label;
        EXPECT_EQ(error.codingPath, c.path) << c.label;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(error.message, c.message) << c.label;
        }
    }

    // Keys a type does not know are ignored, also beside a case key; null is an absent optional.
    EXPECT_EQ(WorkspacePanelInlineEditMode::fromJson(parse(R"({"createFolder": {"parent": "r"}, "extra": 1})")),
        WorkspacePanelInlineEditMode(WorkspacePanelInlineEditMode::CreateFolder { id("r") }));
    // The decoded item has to equal one built with no decoration at all, so null and a missing key
    // give the same value.
    EXPECT_EQ(WorkspacePanelItem::fromJson(parse("{" + itemHead + R"(, "children": [], "gitDecoration": null, "size": 3})")),
        file("r", "a"));
}
