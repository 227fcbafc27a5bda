// The references outline: folders, files, enclosing symbols and references from a flat result,
// with their ids, order, counts and titles, and the declaration patterns as one table.
#include "EditorUI/Views/BasicEditorReferencesTree.h"

#include <gtest/gtest.h>

using namespace EditorUI;
using namespace EditorEngine;
using namespace EditorDomain;
using Node = BasicEditorReferencesTree::Node;

namespace {

// The range covers three columns of one line. Without a uri the location still has its path, yet
// the outline must put it under the shared "folder:virtual" node rather than a folder named from
// that path.
EditorReferenceLocation at(const QString& path, qint64 line, qint64 column, bool withUri = true)
{
    EditorReferenceLocation location;
    location.document = EditorDocumentDescriptor::file(path);
    location.range = EditorRange(EditorPosition(line, column), EditorPosition(line, column + 3));
    if (withUri)
        location.uri = QUrl::fromLocalFile(path).toString();
    return location;
}

// Preview lines numbered from `first`, the reference's own line marked.
EditorReferencePreview preview(const EditorReferenceLocation& location, qint64 first, const QStringList& lines)
{
    // locationID has to equal the id of the location it was made for, which is also the key the
    // tests insert it under in the state's previews.
    EditorReferencePreview made;
    made.locationID = location.id();
    made.document = location.document;
    for (qsizetype index = 0; index < lines.size(); ++index)
        made.lines.append({ first + index, lines[index], first + index == location.range.start.line });
    return made;
}

// Keeps the order of the nodes, so the result compares directly with the id lists in roots and
// children.
QStringList ids(const QList<Node>& nodes)
{
    QStringList list;
    for (const Node& node : nodes)
        list.append(node.id);
    return list;
}

} // namespace

TEST(BasicEditorReferencesTreeTests, declarationsByPattern)
{
    using K = Node::SymbolKind;
    struct Case {
        const char* line;
        const char* name;
        K kind;
    };
    // Rows beyond the plain forms pin the edges of the patterns: leading blanks and tabs are
    // skipped, a name may start with a dollar sign, and "publicfunc" shows that no space is
    // required between modifier and keyword.
    const Case found[] {
        { "export async function load(x) {", "load", K::function },
        { "function $init() {", "$init", K::function },
        { "  \tprivate func render() {", "render", K::function },
        { "func plain()", "plain", K::function },
        { "interface Shape {", "Shape", K::type },
        { "export type Id = string", "Id", K::type },
        { "struct Point {", "Point", K::type },
        { "let value = 1", "value", K::variable },
        { "export const limit = 3", "limit", K::variable },
        { "async function run() {", "run", K::function },
        { "publicfunc glued()", "glued", K::function },
        { "fileprivate func hidden()", "hidden", K::function },
        { "enum Mode {", "Mode", K::type },
        { "var count = 0", "count", K::variable },
    };
    for (const Case& c : found) {
        // Puts the source line into a failure message, as the assertions below are the same for
        // each row.
        SCOPED_TRACE(c.line);
        const auto declaration = BasicEditorReferencesTree::declaration(QString::fromUtf8(c.line));
        // Fatal, because the optional is dereferenced next; the first row without a declaration
        // ends the whole test.
        ASSERT_TRUE(declaration.has_value());
        EXPECT_EQ(declaration->name, QString::fromUtf8(c.name));
        EXPECT_EQ(declaration->kind, c.kind);
    }
    // Here static, override and @objc in front of func stop a match, and so does a keyword in
    // mid-line. The last entry is the exception, which the loop body expects to be found.
    for (const char* line : { "static func render()", "override func draw()", "@objc func tap()", "x = function named() {}", "", "   ",
             "return value", "\u00a0let ok = 1 // after a no-break space" }) {
        const auto declaration = BasicEditorReferencesTree::declaration(QString::fromUtf8(line));
        // A no-break space is a space separator: trimmed like a space.
        if (QString::fromUtf8(line).startsWith(QChar(0x00a0)))
            EXPECT_TRUE(declaration.has_value());
        else
            EXPECT_FALSE(declaration.has_value()) << line;
    }
}

TEST(BasicEditorReferencesTreeTests, buildsTheOutlineWithStableIdsOrderAndCounts)
{
    // With no locations there are no roots, and the first reference is nullopt rather than an
    // empty id.
    EditorReferencesState state;
    EXPECT_TRUE(BasicEditorReferencesTree(state).roots.isEmpty());
    EXPECT_EQ(BasicEditorReferencesTree(state).firstReferenceID(), std::nullopt);

    const auto inMain = at(QStringLiteral("/src/app/main.swift"), 12, 9);
    const auto onDeclaration = at(QStringLiteral("/src/app/main.swift"), 10, 10);
    const auto outside1 = at(QStringLiteral("/src/app/main.swift"), 2, 1);
    const auto outside2 = at(QStringLiteral("/src/app/main.swift"), 2, 7);
    const auto file10 = at(QStringLiteral("/src/app/file10.swift"), 1, 1);
    const auto file2 = at(QStringLiteral("/src/app/File2.swift"), 4, 1);
    const auto other = at(QStringLiteral("/lib/zeta/util.swift"), 3, 2);
    const auto virtualDoc = at(QStringLiteral("/virtual/gen.swift"), 5, 5, false);
    // Shuffled on purpose: inMain stands before onDeclaration and outside2 before outside1, so the
    // orders expected below can't come from the request.
    state.locations = { inMain, other, outside2, file10, virtualDoc, onDeclaration, outside1, file2 };
    const QStringList body { QStringLiteral("import Foo"), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
        QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("    func render() {"), QStringLiteral("        print(1)"),
        QStringLiteral("        render()") };
    state.previews.insert(inMain.id(), preview(inMain, 9, body.mid(8)));
    state.previews.insert(onDeclaration.id(), preview(onDeclaration, 9, body.mid(8)));
    state.previews.insert(outside1.id(), preview(outside1, 1, { QStringLiteral("import Foo"), QStringLiteral("   ") }));

    // Titles are compared without regard to case; by character code the capital W of "Workspace"
    // would sort before "app".
    const BasicEditorReferencesTree tree(state);
    // Folders by title: "app", "Workspace", "zeta".
    EXPECT_EQ(tree.roots, (QStringList { "folder:/src/app", "folder:virtual", "folder:/lib/zeta" }));
    // value() returns a copy that the const reference keeps alive, and an unknown id yields a
    // default-made node, so a wrong id shows up as failed expectations.
    const Node& app = tree.nodesByID.value(QStringLiteral("folder:/src/app"));
    EXPECT_EQ(app.title, QStringLiteral("app"));
    EXPECT_EQ(app.subtitle, QStringLiteral("/src"));
    // Counts references, not files: four in main.swift and one in each of the other two.
    EXPECT_EQ(app.count, 6);
    // Files in natural order: File2 before file10 before main.
    EXPECT_EQ(app.children, (QStringList { "file:file:///src/app/File2.swift", "file:file:///src/app/file10.swift", "file:file:///src/app/main.swift" }));
    EXPECT_EQ(tree.nodesByID.value(QStringLiteral("folder:virtual")).title, QStringLiteral("Workspace"));
    EXPECT_EQ(tree.nodesByID.value(QStringLiteral("folder:virtual")).subtitle, std::nullopt);

    const Node& main = tree.nodesByID.value(QStringLiteral("file:file:///src/app/main.swift"));
    EXPECT_EQ(main.count, 4);
    EXPECT_EQ(main.subtitle, QStringLiteral("file:///src/app/main.swift"));
    // The two references outside a symbol on line 2 share a group; the reference on the
    // declaration line and the one below it are grouped under it.
    EXPECT_EQ(main.children, (QStringList { "symbol:file:///src/app/main.swift:2:Line 2", "symbol:file:///src/app/main.swift:10:render" }));
    const Node& line2 = tree.nodesByID.value(main.children[0]);
    EXPECT_EQ(line2.subtitle, QStringLiteral("References outside a detected symbol"));
    EXPECT_EQ(line2.symbolKind, Node::SymbolKind::unknown);
    EXPECT_EQ(line2.count, 2);
    const Node& render = tree.nodesByID.value(main.children[1]);
    EXPECT_EQ(render.symbolKind, Node::SymbolKind::function);
    EXPECT_EQ(render.children, (QStringList { QStringLiteral("reference:") + onDeclaration.id(), QStringLiteral("reference:") + inMain.id() }));

    const Node& reference = tree.nodesByID.value(QStringLiteral("reference:") + inMain.id());
    // The title is the marked preview line with its indentation trimmed.
    EXPECT_EQ(reference.title, QStringLiteral("render()"));
    EXPECT_EQ(reference.subtitle, QStringLiteral("Line 12, column 9"));
    // Levels count from 0: folder, file, symbol, reference.
    EXPECT_EQ(reference.depth, 3);
    EXPECT_EQ(reference.parentID, render.id);
    // A blank reference line, or no preview: the display name and the position.
    EXPECT_EQ(tree.nodesByID.value(QStringLiteral("reference:") + outside1.id()).title, QStringLiteral("main.swift:2:1"));
    EXPECT_EQ(tree.nodesByID.value(QStringLiteral("reference:") + other.id()).title, QStringLiteral("util.swift:3:2"));

    // Collapsed, only the folders show; expanding one shows its files.
    EXPECT_EQ(ids(tree.visibleNodes({})), tree.roots);
    // Three folders plus the three files of app. The files are not in the expanded set, so their
    // symbols stay hidden.
    EXPECT_EQ(ids(tree.visibleNodes({ QStringLiteral("folder:/src/app") })).size(), 3 + 3);
    // First in outline order, not in the request: app is the first folder and File2.swift its
    // first file.
    EXPECT_EQ(tree.firstReferenceID(), QStringLiteral("reference:") + file2.id());
    // With everything expanded each node shows exactly once: 3 folders, 5 files, 6 symbol groups
    // and 8 references make 22.
    EXPECT_EQ(tree.visibleNodes(tree.expandableNodeIDs()).size(), qsizetype(tree.nodesByID.size()));
}

TEST(BasicEditorReferencesTreeTests, tiesKeepFirstAppearanceAndNamesAreTakenLiterally)
{
    // Two folders titled "x": the one whose file sorts first comes first, whatever the request's order.
    EditorReferencesState state;
    const auto late = at(QStringLiteral("/a/x/g.ts"), 1, 1);
    // e.ts sorts before g.ts, so /b/x must come first, against both the order of the request and
    // the order of the folder paths.
    const auto early = at(QStringLiteral("/b/x/e.ts"), 1, 1);
    // Percent signs in a path or a name are text, never placeholders.
    const auto percent = at(QStringLiteral("/w/a%1b/c%2.ts"), 3, 4);
    state.locations = { late, percent, early };
    const BasicEditorReferencesTree tree(state);
    EXPECT_EQ(tree.roots, (QStringList { "folder:/w/a%1b", "folder:/b/x", "folder:/a/x" }));
    const Node& file = tree.nodesByID.value(QStringLiteral("file:file:///w/a%1b/c%2.ts"));
    // Fatal, as the next line indexes the list.
    ASSERT_EQ(file.children.size(), 1);
    EXPECT_EQ(file.children[0], QStringLiteral("symbol:file:///w/a%1b/c%2.ts:3:Line 3"));
    // Filling "%1:%2:%3" by chained arg() calls would let the "%2" in the name take the line
    // number too, giving "c3.ts:3:4".
    EXPECT_EQ(tree.nodesByID.value(QStringLiteral("reference:") + percent.id()).title, QStringLiteral("c%2.ts:3:4"));
}
