/*
 * Checks the symbol scan from two sides: through files written to a temporary tree, and through
 * the patterns and the line test called directly. A helper writes one text, scans it and flattens
 * each symbol to a string, so a table of snippets can be compared with lists of expected strings.
 * A second test covers files that cannot be decoded or opened. The last one builds lines from
 * parts and requires the line test to accept each line that a pattern matches, because a
 * declaration turned away there would go missing without any error.
 */
#include "IndexingTestSupport.h"
#include "WorkspaceIndexing/LocalWorkspaceFileIndexer.h"
#include "WorkspaceIndexing/SymbolPattern.h"

#include <gtest/gtest.h>

using namespace WorkspaceIndexing;
using namespace WorkspaceIndexingDomain;
using EditorDomain::EditorLanguageIdentifier;
using IndexingTesting::TempTree;
using Language = EditorLanguageIdentifier;

namespace {

// The symbols of a file holding `text`, as "kind name line:column".
QStringList scan(const QByteArray& text, Language language, const char* name = "file")
{
    // The scan reads the file from disk by its path, so the tree has to stay in scope until
    // regexSymbols has returned.
    TempTree tree;
    tree.write(name, text);
    QStringList found;
    for (const WorkspaceIndexedSymbol& symbol :
        LocalWorkspaceFileIndexer::regexSymbols(WorkspaceIndexedFile(tree.path(name), name, language, text.size()))) {
        // The two-string arg fills %1 and %2 in one pass. Each later arg fills the lowest marker
        // left, so line has to come before column.
        found.append(QStringLiteral("%1 %2 %3:%4")
                         .arg(DomainCoding::rawValue(symbol.kind), symbol.name)
                         .arg(symbol.location.line)
                         .arg(symbol.location.column));
        // These checks run for each symbol of each snippet. The file name serves as the relative
        // path, so Foo at 1:20 in the default file has the id "file:1:20:Foo". They are EXPECT and
        // not ASSERT because a fatal assertion needs a function returning void.
        EXPECT_EQ(symbol.id, QStringLiteral("%1:%2:%3:%4").arg(name).arg(symbol.location.line).arg(symbol.location.column).arg(symbol.name));
        EXPECT_EQ(symbol.language, language);
    }
    return found;
}

} // namespace

// Positions are 1-based and point at the name, not at the keyword: "public final class " is 19
// characters long, so Foo stands at column 20. Columns count UTF-16 units and not bytes: a
// no-break space takes two bytes in UTF-8 but one unit, so in the row with "def" after it the name
// is at column 6 and not 7.
TEST(SymbolScanner, FindsDeclarationsWithUtf16Columns)
{
    struct Case {
        Language language;
        // Read up to the first NUL when it is turned into a QByteArray, so a snippet cannot
        // contain one.
        const char* text;
        // Listed in the order of the text. The whole list is compared, so an extra symbol fails a
        // row just as a missing one does, and an empty list means that nothing may be found.
        QStringList symbols;
    } cases[] = {
        { Language::swift, "public final class Foo: Bar {", { "class Foo 1:20" } },
        { Language::swift, "static let shared = X()", {} },
        { Language::swift, "static func make()", { "function make 1:13" } },
        { Language::swift, "\tfunc go()", { "function go 1:7" } },
        { Language::swift, "private struct S {}\nfileprivate enum E {}\nprotocol P {}\nopen var v = 1", { "struct S 1:16", "enum E 2:18",
                                                                                                         "protocol P 3:10", "variable v 4:10" } },
        { Language::typescript, "export default abstract class Widget", { "class Widget 1:31" } },
        { Language::typescriptReact, "export const $store = x", { "constant $store 1:14" } },
        { Language::javascript, "async function load() {}\ninterface I {}\ntype T = 1", { "function load 1:16", "interface I 2:11", "type T 3:6" } },
        { Language::c, "struct point {", { "class point 1:8" } },
        { Language::cpp, "enum class Color {", { "enum Color 1:12" } },
        // C and C++ definitions: the name before the parameters, whatever the return type and its
        // specifiers; a method's class left out. Statements, calls and declarations ending in ";"
        // are no definitions.
        { Language::c, "int compute_total(int a)\n{\n    return compute_total(a - 1);\n}", { "function compute_total 1:5" } },
        { Language::c, "static inline const char *dup_name (const char *s) {", { "function dup_name 1:27" } },
        { Language::c, "unsigned long long hash(const char* s)\nint prototype(int a);\nint traced(int a); // later", { "function hash 1:20" } },
        { Language::cpp, "std::vector<int> make_list(int n)\nvoid Widget::spin() const {\n    int size() const { return n; }", { "function make_list 1:18",
                                                                                                                       "function spin 2:14", "function size 3:9" } },
        { Language::cpp, "    virtual void paint() = 0;\n    else if (ready)\n    x = run(y)\n    return run(x,\n    printf(\"%d\",\n#define MAX(a) a", {} },
        { Language::cpp, "struct Gadget {\n    Gadget& operator=(const Gadget&)", { "class Gadget 1:8" } },
        // A nested type defined out of its class is named as written; a declaration of a type or
        // of a variable of it ends in ";" and defines nothing, a one-line definition does.
        { Language::cpp, "struct CommandPaletteStore::Fetch {\nenum class Outer::Mode : int {", { "class CommandPaletteStore::Fetch 1:8",
                                                                                               "enum Outer::Mode 2:12" } },
        { Language::cpp, "class CommandPaletteStore;\nstruct stat st;\nenum class Mode : int;\nclass Later; // defined below",
            {} },
        { Language::c, "struct pair { int a; int b; };\nstruct point\n", { "class pair 1:8", "class point 2:8" } },
        { Language::python, "    async def run(self):", { "function run 1:15" } },
        { Language::python, "\n\nclass Third:", { "class Third 3:7" } },
        { Language::kotlin, "data class Point(val x: Int)\nprivate fun f() = 1\ninterface K", { "class Point 1:12", "function f 2:13",
                                                                                                  "interface K 3:11" } },
        { Language::java, "public sealed interface Shape {}\nrecord R() {}\npublic enum Dir {}", { "interface Shape 1:25", "class R 2:8",
                                                                                                   "enum Dir 3:13" } },
        { Language::csharp, "internal static class Util {", { "class Util 1:23" } },
        // Names start with an ASCII letter or underscore and run on through Unicode word characters;
        // a no-break space is white space.
        { Language::python, "class \U0001F600x:\n\u00A0def caf\u00E9():", { "function caf\u00E9 2:6" } },
        { Language::typescript, "/*\U0001F600*/ class X", {} },
        { Language::swift, "let \u00E9t\u00E9 = 1\nlet _x\U0001F600 = 2", { "variable _x 2:5" } },
        // Every line ending counts, a CR LF pair as one.
        { Language::python, "def a():\rdef b():\r\ndef c():\u0085def d():\u2028def e():\u2029def f():",
            { "function a 1:5", "function b 2:5", "function c 3:5", "function d 4:5", "function e 5:5", "function f 6:5" } },
        // Only a line's start declares; a keyword may be a name.
        { Language::swift, "class func", { "class func 1:7" } },
        { Language::typescript, "export class A {}; export const B = 1", { "class A 1:14" } },
        { Language::json, "{\"class\": \"x\"}", {} },
        { Language::markdown, "class Foo", {} },
        { Language::shell, "function f() {}", {} },
    };
    // The file is called "file" in each case, so the language can come only from the table and not
    // from an extension.
    for (const Case& c : cases)
        EXPECT_EQ(scan(QByteArray(c.text), c.language), c.symbols) << c.text;
}

TEST(SymbolScanner, UnreadableFilesHaveNoSymbols)
{
    // In UTF-8 the byte E9 opens a three-byte sequence, but a colon follows it here, so the text
    // is invalid. One bad byte costs the whole file its symbols: Ok on the second line is not
    // reported either.
    EXPECT_TRUE(scan("class Caf\xe9:\nclass Ok:\n", Language::python).isEmpty());
    // Called directly, since the helper would create the file. A path that does not exist gives an
    // empty list.
    EXPECT_TRUE(LocalWorkspaceFileIndexer::regexSymbols(WorkspaceIndexedFile("/no/such/file.py", "file.py", Language::python, 0)).isEmpty());
}

// The line test that keeps most lines away from the expressions must pass every line an expression
// matches: lines made of every leading space, word and following text that matter.
TEST(SymbolPattern, TheLineTestPassesEveryLineThePatternsMatch)
{
    // The empty string stands for a declaration at the very start of a line. The no-break, em and
    // ideographic spaces and the line separator catch a line test that skips ASCII blanks alone.
    const QStringList spaces { "", " ", "\t", "\u00A0", "\u2003", "\u3000", "\f", "\v", "\u2028" };
    // The last three are not keywords, but a line need not begin with one to declare something: in
    // C the return type can be any name, as in "x *g (y) {".
    const QStringList words { "public", "private", "internal", "fileprivate", "open", "final", "class", "struct", "enum", "protocol", "static",
        "func", "let", "var", "export", "default", "abstract", "interface", "type", "async", "function", "const", "def", "protected", "data",
        "fun", "val", "sealed", "record", "Class", "x", "_class" };
    // The tails add a second keyword, a name with a dollar sign, and parameter lists with and
    // without a space before them. The last two are close opposites for C: " h(z); // on" ends as
    // a declaration, while " k() { return 1; }" is a definition on one line.
    const QStringList tails { " Name", "  Name: X", " class N", " func f", "\tdef g", " $s", " static func h", " enum class C", "(x)", " f(x)", " *g (y) {", " h(z); // on", " k() { return 1; }" };
    int matched = 0;
    for (const Language language : { Language::swift, Language::typescript, Language::python, Language::kotlin, Language::java, Language::c }) {
        const std::vector<SymbolPattern>& patterns = SymbolPattern::patterns(language);
        // With no patterns, any_of would be false for each line and the language would go through
        // the loops untested.
        ASSERT_FALSE(patterns.empty());
        for (const QString& space : spaces) {
            for (const QString& word : words) {
                for (const QString& tail : tails) {
                    const QString line = space + word + tail;
                    // The view borrows the buffer of line, which must stay alive and unchanged
                    // while the patterns run. QString holds UTF-16 units, so the cast keeps the
                    // contents and size() is already the length in char16_t.
                    const std::u16string_view view(reinterpret_cast<const char16_t*>(line.utf16()), static_cast<size_t>(line.size()));
                    const bool anyMatch = std::any_of(patterns.begin(), patterns.end(), [&](const SymbolPattern& p) {
                        const auto groups = p.expression.firstMatchGroups(view);
                        // The size is checked before index 1 is read, and that entry can itself be
                        // empty when its group took no part in the match.
                        return groups && groups->size() > 1 && (*groups)[1];
                    });
                    matched += anyMatch;
                    // The rule holds in one direction only. The line test may pass a line that no
                    // pattern matches, which just costs time, but it may not refuse one that
                    // matches.
                    if (anyMatch) {
                        EXPECT_TRUE(SymbolPattern::mayDeclare(language, line)) << line.toStdString();
                    }
                }
            }
        }
    }
    // The check in the loop runs for matching lines only, so patterns that had stopped matching
    // would leave it with nothing to test. The floor rules that out; the loops build 6 * 9 * 32 *
    // 13 = 22464 lines.
    EXPECT_GT(matched, 300);
    // A line test that returned true for everything would pass the loops above. These lines show
    // that it does turn some away, here one where "class" is only the beginning of a later word.
    EXPECT_FALSE(SymbolPattern::mayDeclare(Language::python, u"    return class_"));
    EXPECT_FALSE(SymbolPattern::mayDeclare(Language::json, u"class X"));
    EXPECT_FALSE(SymbolPattern::mayDeclare(Language::c, u"  } else {"));
    EXPECT_FALSE(SymbolPattern::mayDeclare(Language::c, u"    run(x, y);  "));
    EXPECT_FALSE(SymbolPattern::mayDeclare(Language::c, u"    value = compute(value, 1) // on"));
    // A language without patterns gives an empty list, not an error.
    EXPECT_EQ(SymbolPattern::patterns(Language::yaml).size(), 0u);
    EXPECT_EQ(SymbolPattern::patterns(Language::swift).size(), 6u);
    EXPECT_EQ(SymbolPattern::patterns(Language::csharp).size(), 3u);
}
