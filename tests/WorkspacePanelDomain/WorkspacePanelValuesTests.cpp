#include "WorkspacePanelDomain/WorkspacePanelItemKind.h"
#include "WorkspacePanelDomain/WorkspacePanelTab.h"

#include <gtest/gtest.h>

namespace WorkspacePanelDomain {
namespace {

TEST(WorkspacePanelTab, RawValuesInTableOrder)
{
    const char* raw[] = { "files", "search", "sourceControl", "worktrees" };
    for (std::size_t i = 0; i < allWorkspacePanelTabs.size(); ++i) {
        EXPECT_EQ(rawValue(allWorkspacePanelTabs[i]), QLatin1String(raw[i]));
        EXPECT_EQ(workspacePanelTabFromRawValue(QString::fromLatin1(raw[i])), allWorkspacePanelTabs[i]);
    }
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
