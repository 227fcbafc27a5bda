/*
 * Checks two kinds of picture the panel views rely on: the named symbols, which must resolve to
 * SVG, and the icon font, which must register a single time and hold the glyphs the icon list
 * names.
 */
#include "Shell/ShellIconSet.h"
#include "WorkspacePanel/Views/CodiconView.h"
#include "WorkspacePanel/Views/WorkspacePanelSymbols.h"

#include <QFontDatabase>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace WorkspacePanel;

TEST(PanelResources, EverySymbolTheViewsDrawHasAPicture)
{
    for (const QString& name : WorkspacePanelSymbols::allNames())
        EXPECT_TRUE(Shell::systemSymbolSvg(name).has_value()) << name.toStdString() << " is missing from the symbol map or the embedded icons";
}

TEST(PanelResources, TheCodiconFontIsRegisteredOnceAndDrawsTheNamedGlyphs)
{
    for (int i = 0; i < 1000; ++i)
        CodiconView view(Codicon::sync, 13);
    // The count is shared by the views, so it stays at 1 however many are built.
    EXPECT_EQ(CodiconView::registrations(), 1);
    ASSERT_TRUE(CodiconView::registerFontIfNeeded()) << "the font resource is embedded";
    EXPECT_TRUE(QFontDatabase::families().contains(CodiconView::fontName));

    QFont font(CodiconView::fontName);
    font.setPixelSize(13);
    const QRawFont raw = QRawFont::fromFont(font);
    // Qt substitutes another family when the requested one is unavailable, so the family is
    // confirmed before its glyphs are tested.
    EXPECT_EQ(raw.familyName(), CodiconView::fontName);
    for (const Codicon icon : allCodicons) {
        // U+ECB2, "fetch", is in no release of the font; no view draws it.
        if (icon == Codicon::fetch)
            continue;
        EXPECT_TRUE(raw.supportsCharacter(glyph(icon))) << rawValue(icon).toStdString();
    }

    EXPECT_EQ(rawValue(allCodicons.front()), QStringLiteral("sourceControl"));
    EXPECT_EQ(rawValue(allCodicons.back()), QStringLiteral("ellipsis"));
    EXPECT_EQ(codiconFromRawValue("stashPop"), Codicon::stashPop);
    // The lookup is case sensitive: a capital S gives no icon.
    EXPECT_EQ(codiconFromRawValue("StashPop"), std::nullopt);
}
