/*
 * Checks the layout tree and the pane and tab records that go with it. Tree edits return a new
 * tree and leave their input as it was, so the tests compare results with trees parsed from short
 * text. The record tests cover how folder URLs are tidied on construction, what counts as equal,
 * and how a tab is written to JSON and read back.
 */
#include "TreeNotation.h"

#include "TerminalDomain/TerminalTab.h"

#include <gtest/gtest.h>

using namespace TerminalDomain;
using Testing::tree;

TEST(TerminalLayoutNode, QueriesReadLeavesLeadingFirst)
{
    // Leaves are read depth first with the leading child before the trailing one, so the order
    // follows the text from left to right.
    const TerminalLayoutNode node = tree("V(H(A,B),V(C,H(D,E)))");
    EXPECT_EQ(node.paneIDs(), (QList<TerminalPaneID> { "A", "B", "C", "D", "E" }));
    EXPECT_EQ(node.firstPaneID(), TerminalPaneID("A"));
    EXPECT_EQ(tree("H(V(X,Y),Z)").firstPaneID(), TerminalPaneID("X"));
    EXPECT_TRUE(node.contains("D"));
    EXPECT_FALSE(node.contains("d")) << "identifiers compare with their letter case";
    EXPECT_EQ(node.splitAxis(), TerminalSplitAxis::vertical);
    EXPECT_EQ(tree("A").splitAxis(), std::nullopt);
}

// Both edits act on every leaf with the given identifier, not just the first, and an unknown
// identifier leaves the tree equal to what it was.
TEST(TerminalLayoutNode, RemovingPromotesTheSiblingAndReplacingKeepsEveryOtherPlace)
{
    const struct {
        const char* tree;
        const char* removed;
        const char* expected; // "" for no tree
    } removals[] = {
        { "A", "A", "" },
        { "V(A,B)", "A", "B" },
        { "V(A,B)", "B", "A" },
        { "V(A,H(B,C))", "C", "V(A,B)" },
        { "H(V(A,B),V(C,D))", "B", "H(A,V(C,D))" },
        { "V(A,B)", "Z", "V(A,B)" },
        { "V(A,A)", "A", "" },
        { "H(A,V(A,B))", "A", "B" },
    };
    // A split that loses one child is replaced by the other. In H(A,V(A,B)) the inner split
    // shrinks to B, then the outer one loses its leading A, and B alone remains. V(A,A) loses both
    // children, so no tree is left.
    for (const auto& r : removals) {
        SCOPED_TRACE(std::string(r.tree) + " without " + r.removed);
        const auto result = tree(r.tree).removing(r.removed);
        if (*r.expected == 0)
            EXPECT_EQ(result, std::nullopt);
        else
            EXPECT_EQ(result, tree(r.expected));
    }

    EXPECT_EQ(tree("V(A,H(B,A))").replacing("A", tree("H(X,Y)")), tree("V(H(X,Y),H(B,H(X,Y)))"));
    EXPECT_EQ(tree("V(A,B)").replacing("Z", tree("X")), tree("V(A,B)"));
}

TEST(TerminalLayoutNode, EqualityGoesByShapeAndCopiesShareSubtrees)
{
    EXPECT_EQ(tree("V(A,H(B,C))"), tree("V(A,H(B,C))"));
    EXPECT_NE(tree("V(V(A,B),C)"), tree("V(A,V(B,C))")) << "same leaves, different nesting";
    EXPECT_NE(tree("V(A,B)"), tree("H(A,B)"));
    EXPECT_NE(tree("V(A,B)"), tree("V(B,A)"));

    const TerminalLayoutNode original = tree("V(H(A,B),H(C,D))");
    const TerminalLayoutNode copy = original;
    EXPECT_EQ(copy.asSplit()->leading, original.asSplit()->leading) << "a copy shares its children";
    // An edit rebuilds only the path to what changed.
    const auto edited = original.removing("D");
    ASSERT_TRUE(edited);
    // D sits in the trailing half, so the leading child H(A,B) is off the edited path and is
    // carried over.
    EXPECT_EQ(edited->asSplit()->leading, original.asSplit()->leading);
    EXPECT_EQ(notation(original), "V(H(A,B),H(C,D))") << "the input is unchanged";
}

// Lexical means that the path text alone decides: dot segments are resolved even past a folder
// that does not exist, and a ".." above the root is dropped. Names such as ".config" or "a..b"
// only contain dots and stay whole.
TEST(TerminalPane, StandardisesItsFolderLexicallyOnConstructionOnly)
{
    const struct {
        const char* given;
        const char* standardised;
    } cases[] = {
        { "file:///home/me/project/", "file:///home/me/project/" },
        { "file:///home/me/./project/", "file:///home/me/project/" },
        { "file:///home/me/work/../project", "file:///home/me/project" },
        { "file:///home/me/project/..", "file:///home/me/" },
        { "file:///home/me/project/.", "file:///home/me/project/" },
        { "file:///../../etc", "file:///etc" },
        { "file:///home/me/My%20Project/../My%20Work/", "file:///home/me/My%20Work/" },
        { "file:///home/me/no-such-folder/../x/", "file:///home/me/x/" },
        { "file:///home/me/.config/", "file:///home/me/.config/" },
        { "file:///home/me/a..b/", "file:///home/me/a..b/" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const TerminalPane pane("p", "t", QUrl(QString::fromUtf8(c.given)));
        // The fully encoded form keeps %20 as written, so the comparison covers the escapes too.
        EXPECT_EQ(pane.cwdURL.toString(QUrl::FullyEncoded), QString::fromUtf8(c.standardised));
    }

    TerminalPane assigned("p", "t", QUrl(QStringLiteral("file:///x/")));
    assigned.cwdURL = QUrl(QStringLiteral("file:///x/../y"));
    EXPECT_EQ(assigned.cwdURL, QUrl(QStringLiteral("file:///x/../y"))) << "only the constructor standardises";
}

TEST(TerminalPane, EqualityComparesEveryFieldExactly)
{
    const TerminalPane base("A", "Terminal", QUrl(QStringLiteral("file:///tmp/")));
    // These are equal because construction has already removed the "./" from the second folder.
    EXPECT_EQ(base, TerminalPane("A", "Terminal", QUrl(QStringLiteral("file:///tmp/./"))));
    EXPECT_NE(base, TerminalPane("a", "Terminal", QUrl(QStringLiteral("file:///tmp/"))));
    EXPECT_NE(base, TerminalPane("A", "Terminal", QUrl(QStringLiteral("file:///tmp"))));
    // An optional text that is present but empty differs from one that was left out.
    EXPECT_NE(base, TerminalPane("A", "Terminal", QUrl(QStringLiteral("file:///tmp/")), QString()));
    EXPECT_NE(base, TerminalPane("A", "Terminal", QUrl(QStringLiteral("file:///tmp/")), std::nullopt, QStringLiteral("claude")));
}

TEST(TerminalTab, StandardisesOnConstructionAndStoresItsThreeKeys)
{
    const TerminalTab tab(QStringLiteral("t1"), QStringLiteral("build"), QUrl(QStringLiteral("file:///srv/a/../b/")));
    EXPECT_EQ(tab.cwdURL, QUrl(QStringLiteral("file:///srv/b/")));
    const QJsonObject json = tab.toJson();
    // QJsonObject returns its keys sorted, so this order says nothing about the order in which
    // they were written.
    EXPECT_EQ(json.keys(), (QStringList { "cwdURL", "id", "title" }));
    EXPECT_EQ(TerminalTab::fromJson(json), tab);

    QJsonObject missing = json;
    // Every other key stays in place, so the error can only come from the title, and its path must
    // name that key.
    missing.remove(u"title");
    const auto decoded = TerminalTab::fromJson(missing);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().kind, DomainCoding::DecodingError::Kind::keyNotFound);
    EXPECT_EQ(decoded.error().codingPath, QStringList { "title" });
}
