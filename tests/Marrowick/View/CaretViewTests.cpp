// The caret: its shape per style and focus, the character under a block caret, blinking, and how
// focus and window activation drive it.
#include "ViewTestSupport.h"

#include "Marrowick/View/CaretView.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QImage>
#include <QWindow>

#include <gtest/gtest.h>

namespace Marrowick {
namespace {

using Testing::FixedCellView;

// qRgb gives full alpha, so a pixel matches only where the caret is painted fully opaque.
constexpr QRgb caretRed = qRgb(255, 0, 0);
constexpr QRgb textBlue = qRgb(0, 0, 255);

// A caret of 10 x 20 over a cell holding "W", rendered into a transparent image.
class CaretDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The carriage return moves the cursor back onto the W; without it the caret would stand
        // over the empty cell to its right.
        view.feed("W\r");
        view.updateDisplay();
        caret().setCaretColor(QColor(caretRed));
        caret().setCaretTextColor(QColor(textBlue));
    }

    CaretView& caret() { return *view.caretView(); }

    // Style and focus are set before drawing because the painted shape depends on both. Passing
    // only DrawChildren leaves out the window background, so pixels the caret does not paint keep
    // the transparent fill that isClear looks for.
    QImage render(CursorStyle style, bool focused)
    {
        caret().setCaretStyle(style);
        caret().restartBlinkAnimation(false);
        view.setTerminalFocus(focused);
        QImage image(caret().size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        caret().render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    static bool isRed(const QImage& image, int x, int y) { return image.pixel(x, y) == caretRed; }
    static bool isClear(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) == 0; }

    FixedCellView<> view { QSizeF(10, 20), std::nullopt, QRect(0, 0, 400, 200) };
};

TEST(CaretShape, FilledPartPerStyle)
{
    const QSizeF cell(7, 17);
    struct Case {
        CursorStyle style;
        QRectF expected;
    };
    // Blinking and steady variants share one shape. The underline and the bar are 2 units thick,
    // so in a cell 17 high the underline starts at 17 - 2 = 15.
    const Case cases[] = {
        { CursorStyle::blinkBlock, QRectF(0, 0, 7, 17) },
        { CursorStyle::steadyBlock, QRectF(0, 0, 7, 17) },
        { CursorStyle::blinkUnderline, QRectF(0, 15, 7, 2) },
        { CursorStyle::steadyUnderline, QRectF(0, 15, 7, 2) },
        { CursorStyle::blinkBar, QRectF(0, 0, 2, 17) },
        { CursorStyle::steadyBar, QRectF(0, 0, 2, 17) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaretView::caretShapeRect(c.style, cell), c.expected) << static_cast<int>(c.style);
}

TEST(CaretShape, BlinkFadesOutWithEaseInAndBack)
{
    EXPECT_DOUBLE_EQ(CaretView::blinkOpacityAt(0), 1.0);
    EXPECT_NEAR(CaretView::blinkOpacityAt(0.5), 0.0, 1e-9);
    EXPECT_NEAR(CaretView::blinkOpacityAt(1), 1.0, 1e-9);
    // Ease-in: slow at first, so a quarter into the cycle it is still mostly visible.
    EXPECT_GT(CaretView::blinkOpacityAt(0.25), 0.6);
    // The fade back mirrors the fade out around the middle of the cycle. The check above rules out
    // a linear fade, which would give 0.5 at a quarter.
    EXPECT_NEAR(CaretView::blinkOpacityAt(0.25), CaretView::blinkOpacityAt(0.75), 1e-9);
    EXPECT_GT(CaretView::blinkOpacityAt(0.1), CaretView::blinkOpacityAt(0.3));
}

TEST_F(CaretDrawing, FocusedShapes)
{
    // The underline covers the last two of the 20 rows, 18 and 19.
    const QImage underline = render(CursorStyle::steadyUnderline, true);
    EXPECT_TRUE(isRed(underline, 5, 19));
    EXPECT_TRUE(isRed(underline, 0, 18));
    EXPECT_TRUE(isClear(underline, 5, 10));

    const QImage bar = render(CursorStyle::blinkBar, true);
    EXPECT_TRUE(isRed(bar, 0, 10));
    EXPECT_TRUE(isRed(bar, 1, 10));
    EXPECT_TRUE(isClear(bar, 3, 10));
}

TEST_F(CaretDrawing, BlockShowsTheCharacterInTheCaretTextColour)
{
    const QImage block = render(CursorStyle::steadyBlock, true);
    EXPECT_TRUE(isRed(block, 0, 0));
    // Glyph edges are blended with the red behind them, so mostly blue pixels are counted instead
    // of exact matches, and the low limit leaves room for different fonts.
    int blueish = 0;
    for (int y = 0; y < block.height(); ++y) {
        for (int x = 0; x < block.width(); ++x) {
            const QRgb pixel = block.pixel(x, y);
            if (qBlue(pixel) > 200 && qRed(pixel) < 60)
                ++blueish;
        }
    }
    EXPECT_GT(blueish, 5) << "the W under the caret is drawn in the caret text colour";
    // Stops the test here if there is no text, since the next line dereferences the optional.
    ASSERT_TRUE(caret().characterText().has_value());
    EXPECT_EQ(*caret().characterText(), QStringLiteral("W"));
}

TEST_F(CaretDrawing, UnfocusedCaretIsAHollowBoxWhateverTheStyle)
{
    // These styles fill different areas when focused, yet all must give the same picture: the
    // middle of each edge red and the centre clear.
    for (const CursorStyle style : { CursorStyle::steadyBar, CursorStyle::blinkUnderline, CursorStyle::steadyBlock }) {
        const QImage image = render(style, false);
        EXPECT_TRUE(isRed(image, 0, 10)) << static_cast<int>(style);
        EXPECT_TRUE(isRed(image, 9, 10)) << static_cast<int>(style);
        EXPECT_TRUE(isRed(image, 5, 0)) << static_cast<int>(style);
        EXPECT_TRUE(isRed(image, 5, 19)) << static_cast<int>(style);
        EXPECT_TRUE(isClear(image, 5, 10)) << static_cast<int>(style);
    }
    // Not tracking focus: drawn focused anyway.
    view.setCaretViewTracksFocus(false);
    const QImage image = render(CursorStyle::steadyUnderline, false);
    // This is the check that tells the two shapes apart: a hollow box would paint its left edge
    // here, whereas the bottom row is red in both.
    EXPECT_TRUE(isClear(image, 0, 10));
    EXPECT_TRUE(isRed(image, 5, 19));
}

TEST_F(CaretDrawing, BoldCellUsesTheBoldFont)
{
    // The attribute has to be set before feeding, since it applies to characters written
    // afterwards. The B overwrites the W, because the cursor was left in the first column.
    view.getTerminal().curAttr.style = CharacterStyle::bold;
    view.feed("B\r");
    view.updateDisplay();
    EXPECT_TRUE(caret().characterFont().bold());
    EXPECT_EQ(*caret().characterText(), QStringLiteral("B"));
}

TEST(CaretBeforeFirstCharacter, DrawsNothing)
{
    // Built without a terminal view, so nothing has given it a character. Even a block style with
    // a colour set must then leave the image untouched.
    CaretView caret(QRect(0, 0, 10, 20), CursorStyle::steadyBlock, nullptr);
    caret.setCaretColor(QColor(caretRed));
    QImage image(10, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    caret.render(&image);
    EXPECT_EQ(qAlpha(image.pixel(5, 10)), 0);
    EXPECT_FALSE(caret.hasCharacter());
}

TEST(CaretBlinking, StyleFocusAndWindowActivationStartAndStopIt)
{
    FixedCellView<> view(QSizeF(8, 16), std::nullopt, QRect(0, 0, 300, 200));
    CaretView& caret = *view.caretView();
    Terminal& terminal = view.getTerminal();

    view.cursorStyleChanged(terminal, CursorStyle::blinkUnderline);
    EXPECT_EQ(caret.caretStyle(), CursorStyle::blinkUnderline);
    EXPECT_TRUE(caret.isBlinking());
    EXPECT_EQ(caret.cellRect().size(), QSizeF(8, 16));

    view.cursorStyleChanged(terminal, CursorStyle::steadyBlock);
    EXPECT_FALSE(caret.isBlinking());
    // Stopping in the middle of a fade must bring the caret back to full opacity, or a steady
    // caret could stay half faded.
    EXPECT_DOUBLE_EQ(caret.opacity(), 1.0);

    // Back to a blinking style first, so that the stop checked below can only come from losing
    // focus.
    view.cursorStyleChanged(terminal, CursorStyle::blinkBar);
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    // sendEvent delivers the event before it returns and does not take ownership, so an event on
    // the stack works and the result can be checked at once.
    QCoreApplication::sendEvent(&view, &out);
    EXPECT_FALSE(caret.isBlinking());
    EXPECT_DOUBLE_EQ(caret.opacity(), 1.0);
    EXPECT_FALSE(view.hasTerminalFocus());

    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(&view, &in);
    EXPECT_TRUE(caret.isBlinking());
    EXPECT_TRUE(view.hasTerminalFocus());

    // Any window losing activation stops every caret's blink; gaining it restarts blinking styles.
    Q_EMIT qGuiApp->focusWindowChanged(nullptr);
    EXPECT_FALSE(caret.isBlinking());
    // The window is not shown; the signal is emitted by hand, and a non-null pointer stands for an
    // active window.
    QWindow window;
    Q_EMIT qGuiApp->focusWindowChanged(&window);
    EXPECT_TRUE(caret.isBlinking());
}

} // namespace
} // namespace Marrowick
