// Text drawn over the selection and under a block caret stays readable with the default colours,
// and the caret alone shows over an empty cell.
#include "DrawingTestSupport.h"

#include "Marrowick/View/CaretView.h"
#include "Marrowick/View/ColorContrast.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Marrowick {
namespace {

using Testing::DrawingFixture;

// The strongest contrast any pixel of the area has against `background`: the text's own colour
// where a glyph is solid.
double strongestContrast(const QImage& image, const QRect& area, const QColor& background)
{
    // Starts at 1, the lowest ratio two colours can have, so an area filled with `background`
    // gives 1, and so does an empty rectangle.
    double strongest = 1;
    // QRect's bottom() and right() are inclusive, hence `<=` in both loops; `<` would skip the
    // last row and column.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = std::max(strongest, ColorContrast::contrastRatio(image.pixelColor(x, y), background));
    }
    return strongest;
}

TEST(Readability, ContrastRatioFollowsTheWcagDefinition)
{
    // The two ends of the scale: (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR(ColorContrast::contrastRatio(Qt::black, Qt::white), 21, 1e-9);
    EXPECT_NEAR(ColorContrast::contrastRatio(QColor(0x30, 0x8c, 0xc6), Qt::white), 3.6, 0.1);
    EXPECT_EQ(ColorContrast::moreContrasting(Qt::white, QColor(Qt::gray), QColor(Qt::black)), QColor(Qt::black));
}

TEST(Readability, SelectedTextUsesTheDesktopsHighlightedTextColour)
{
    DrawingFixture f;
    f.view.feed("WWWW");
    f.view.selection = std::pair { Position { 0, 0 }, Position { 4, 0 } };
    f.view.getTerminal().refreshAll();
    const QImage image = f.render();
    const QColor highlight = f.view.selectedTextBackgroundColor();
    // Proves the selection was painted at all. Without it, the contrast below would be measured
    // against a colour that is not in the picture.
    ASSERT_EQ(DrawingFixture::pixel(image, 1, 1), highlight);
    EXPECT_GE(strongestContrast(image, DrawingFixture::cellRect(0, 0, 4), highlight), 3.0);
    EXPECT_GT(DrawingFixture::inkIn(image, DrawingFixture::cellRect(0, 0), highlight), 10);
}

class CaretReadability : public ::testing::Test {
protected:
    QImage renderCaret()
    {
        f.view.updateDisplay();
        CaretView& caret = *f.view.caretView();
        caret.setCaretStyle(CursorStyle::steadyBlock);
        caret.restartBlinkAnimation(false);
        f.view.setTerminalFocus(true);
        QImage image(caret.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Leaving out DrawWindowBackground keeps the image transparent wherever the caret itself
        // paints nothing.
        caret.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    DrawingFixture f;
};

TEST_F(CaretReadability, TheCharacterUnderABlockCaretContrastsWithTheCaret)
{
    // The carriage return moves the cursor back to column 0, so the caret stands on the W and not
    // after it.
    f.view.feed("W\r");
    const QImage image = renderCaret();
    const QColor caret = f.view.caretColor();
    EXPECT_GE(strongestContrast(image, image.rect(), caret), 3.0);
}

TEST_F(CaretReadability, AnEmptyCellUnderABlockCaretShowsOnlyTheCaret)
{
    const QImage image = renderCaret();
    // Nothing was fed, yet the caret has a character to draw; the zero ink below therefore comes
    // from a blank cell, not from a skipped drawing step.
    ASSERT_TRUE(f.view.caretView()->hasCharacter());
    EXPECT_EQ(DrawingFixture::inkIn(image, image.rect(), f.view.caretColor()), 0);
}

} // namespace
} // namespace Marrowick
