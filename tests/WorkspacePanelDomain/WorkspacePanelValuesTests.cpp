/*
 * Pins down the rules of the panel's small value types: the exact spelling of raw names, what
 * constructors clean up, how draft names are trimmed and what counts as equal. The last test
 * covers the function that turns text into an accessibility token. No state passes between the
 * tests; some borrow tree() and id() from the panel tree fixture.
 */
#include "WorkspacePanelDomain/AccessibilityToken.h"
#include "WorkspacePanelDomain/WorkspacePanelItemKind.h"
#include "WorkspacePanelDomain/WorkspacePanelTab.h"

#include <gtest/gtest.h>

namespace WorkspacePanelDomain {
namespace {

TEST(WorkspacePanelTab, RawValuesInTableOrder)
{
    // The names stand in the order of allWorkspacePanelTabs, and the loop runs to that table's
    // size, so raw needs one entry for each tab.
    const char* raw[] = { "files", "search", "sourceControl", "worktrees" };
    for (std::size_t i = 0; i < allWorkspacePanelTabs.size(); ++i) {
        EXPECT_EQ(rawValue(allWorkspacePanelTabs[i]), QLatin1String(raw[i]));
        EXPECT_EQ(workspacePanelTabFromRawValue(QString::fromLatin1(raw[i])), allWorkspacePanelTabs[i]);
    }
    // The lookup is exact: a capital letter is enough to miss, and an empty string gives no
    // default tab.
    EXPECT_EQ(workspacePanelTabFromRawValue(u"SourceControl"), std::nullopt);
    EXPECT_EQ(workspacePanelTabFromRawValue(u""), std::nullopt);
}

TEST(WorkspacePanelItemKind, RawValuesAreExact)
{
    EXPECT_EQ(workspacePanelItemKindFromRawValue(u"folder"), WorkspacePanelItemKind::folder);
    EXPECT_EQ(workspacePanelItemKindFromRawValue(u"file"), WorkspacePanelItemKind::file);
    EXPECT_EQ(workspacePanelItemKindFromRawValue(u"Folder"), std::nullopt);
    EXPECT_EQ(workspacePanelItemKindFromRawValue(u""), std::nullopt);
}

} // namespace
} // namespace WorkspacePanelDomain

#include "PanelTreeFixture.h"

#include "WorkspacePanelDomain/GitPanelState.h"
#include "WorkspacePanelDomain/SearchPanelState.h"
#include "WorkspacePanelDomain/WorkspacePanelRootDescriptor.h"

namespace WorkspacePanelDomain {
namespace {

TEST(WorkspacePanelValues, InitialisersApplyTheirRules)
{
    EXPECT_EQ(WorkspacePanelVisibleItem(WorkspacePanelItem {}, -3).depth(), 0);
    EXPECT_EQ(WorkspacePanelVisibleItem(WorkspacePanelItem {}, 2).depth(), 2);
    EXPECT_EQ(WorkspacePanelItem {}.folderLoadState, WorkspacePanelFolderLoadState::loaded);

    // The path has a dot part, a step back and a trailing slash. Standardizing turns
    // a/./b/../project/ into a/project, and the trailing slash does not leave the name empty.
    const WorkspacePanelRootDescriptor dotted(PanelTreeFixture::id("r"), QUrl::fromLocalFile("/tmp/a/./b/../project/"));
    EXPECT_EQ(dotted.url, QUrl::fromLocalFile("/tmp/a/project"));
    EXPECT_EQ(dotted.displayName, "project");
    // The name comes from the URL as given, before standardizing.
    EXPECT_EQ(WorkspacePanelRootDescriptor(PanelTreeFixture::id("r"), QUrl::fromLocalFile("/tmp/x/..")).displayName, "..");
    EXPECT_EQ(WorkspacePanelRootDescriptor(PanelTreeFixture::id("r"), QUrl::fromLocalFile("/tmp/x"), "Shown").displayName, "Shown");
}

TEST(WorkspacePanelValues, TrimmedDraftNameDropsWhiteSpaceAndLineBreaksAtTheEnds)
{
    struct Case {
        QString draft;
        QString trimmed;
    };
    // Only the ends are trimmed, so the two spaces between a and b stay. A text of white space
    // alone trims to an empty string.
    const Case cases[] = {
        { "  my file \n", "my file" },
        { "\n\t ", "" },
        { QStringLiteral("\u00a0\u2003name\u2028\u0085\u000b\u000c\r"), "name" }, // Zs, Zl, NEL, VT, FF, CR
        { QStringLiteral("\u200bname\u200b"), QStringLiteral("\u200bname\u200b") }, // zero-width space is not Z
        { "a  b", "a  b" },
    };
    for (const Case& c : cases) {
        const WorkspacePanelInlineEditState edit { {}, c.draft, WorkspacePanelInlineEditMode::CreateFile {} };
        EXPECT_EQ(edit.trimmedDraftName(), c.trimmed);
    }
}

TEST(WorkspacePanelValues, EqualityComparesSubtreesAndSetsByContent)
{
    WorkspacePanelState a = PanelTreeFixture::tree();
    WorkspacePanelState b = PanelTreeFixture::tree();
    EXPECT_EQ(a, b);
    b.expandedIDs = { PanelTreeFixture::id("r2/empty"), PanelTreeFixture::id("r2"), PanelTreeFixture::id("r1/src"),
        PanelTreeFixture::id("r1") };
    EXPECT_EQ(a, b);
    // A grandchild's name alone.
    WorkspacePanelItem renamed = a.rootItems[0].children[1].children[1].children[0];
    // The id stays the same, so the comparison has to go down to guide's child and look at its
    // name.
    renamed.name = "other.md";
    b.rootItems[0].children[1].children[1].children = { renamed };
    EXPECT_NE(a.rootItems, b.rootItems);

    EXPECT_EQ(GitPanelState {}, GitPanelState {});
    GitPanelState empty;
    // A null message that is present differs from no message at all; comparing the texts alone
    // would call them equal.
    empty.statusMessage = QString();
    EXPECT_NE(empty, GitPanelState {});
    GitPanelState groups;
    groups.collapsedGroups = { GitDomain::GitResourceGroup::staged, GitDomain::GitResourceGroup::untracked };
    GitPanelState reversed;
    reversed.collapsedGroups = { GitDomain::GitResourceGroup::untracked, GitDomain::GitResourceGroup::staged };
    EXPECT_EQ(groups, reversed);

    SearchPanelState search { {}, { { "a.txt:1", "a.txt", 1, "one" } }, std::nullopt };
    SearchPanelState otherPreview = search;
    // The other fields of the result stay equal, so the preview text takes part in the comparison.
    otherPreview.results[0].preview = "two";
    EXPECT_NE(search, otherPreview);
}

} // namespace
} // namespace WorkspacePanelDomain

TEST(AccessibilityToken, KeepsLettersDigitsAndThreeMarksOfAnyScript)
{
    // A character that is not kept becomes one dash, so the space and the bracket in My File (1)
    // give two. Different texts can share a token: src/my file.c and src-my-file.c both give
    // src-my-file.c. The text has to be read by code point, since an emoji taken as two UTF-16
    // units would give two dashes.
    const std::pair<QString, QString> cases[] = {
        { "src/my file.c", "src-my-file.c" },
        { "My File (1).txt", "My-File--1-.txt" },      // runs are not merged
        { "a b/c!.txt", "a-b-c-.txt" },
        { "docs/Read Me.md", "docs-Read-Me.md" },
        { "", "" },
        { QString::fromUtf8("caf\u00e9_\u65e5\u672c-\u0661"), QString::fromUtf8("caf\u00e9_\u65e5\u672c-\u0661") }, // accents, CJK, Arabic digit
        { QString::fromUtf8("e\u0301x"), QString::fromUtf8("e\u0301x") },       // a letter with its combining mark is one character
        { QString::fromUtf8("\U0001F600.md"), "-.md" },                        // one emoji, two UTF-16 units, one "-"
        { QString::fromUtf8("\U0001D400"), QString::fromUtf8("\U0001D400") },  // a letter outside the first plane
    };
    for (const auto& [text, token] : cases)
        EXPECT_EQ(WorkspacePanelDomain::accessibilityToken(text), token) << text.toStdString();
}
