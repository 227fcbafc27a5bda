#pragma once

#include "Marrowick/Core/Attribute.h"
#include "Marrowick/Core/CursorStyle.h"
#include "Marrowick/Core/MainLoopScheduler.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Marrowick {

class TerminalView;

// The cursor of a terminal view that draws with QPainter: a child widget one cell in size over
// the cursor cell. It draws a filled block, an underline or a bar in the caret colour (a hollow
// box while the terminal view lacks focus), the character under a block caret, and blinks by
// fading its painted opacity. Clicks pass through it to the terminal view.
//
// The fade moves in `blinkOpacitySteps` visible steps, and the caret wakes only when the next step
// is due and repaints only its own rectangle then; a caret that does not blink sets no timer.
class CaretView : public QWidget {
    Q_OBJECT
public:
    // Fade from opaque to clear, then back: one half of a blink cycle.
    static constexpr int blinkHalfPeriodMs = 700;
    // Opacity levels the fade shows between opaque and clear, both included.
    static constexpr int blinkOpacitySteps = 4;

    CaretView(const QRect& frame, CursorStyle style, TerminalView* terminal);
    ~CaretView() override;

    static constexpr bool isBlinkingStyle(CursorStyle style)
    {
        return style == CursorStyle::blinkBlock || style == CursorStyle::blinkUnderline || style == CursorStyle::blinkBar;
    }
    static constexpr bool isBlockStyle(CursorStyle style)
    {
        return style == CursorStyle::blinkBlock || style == CursorStyle::steadyBlock;
    }
    static constexpr bool isUnderlineStyle(CursorStyle style)
    {
        return style == CursorStyle::blinkUnderline || style == CursorStyle::steadyUnderline;
    }

    // The filled part of a focused caret of that style inside a caret of that size.
    static QRectF caretShapeRect(CursorStyle style, const QSizeF& size);
    // Opacity of the blink at a point of its cycle (0 to 1, one cycle = two half periods).
    static double blinkOpacityAt(double cycleProgress);
    // The same rounded to the visible steps.
    static double blinkOpacityStepAt(double cycleProgress);
    // Milliseconds into the cycle at which the visible step changes, in order.
    static const std::vector<int>& blinkStepChanges();

    TerminalView* terminal() const { return terminal_; }

    // Places the caret on a cell given in its parent's coordinates. Widgets sit on whole
    // pixels, so the widget covers the cell and the caret is drawn at the cell's exact place.
    void setCellRect(const QRectF& cell);
    // The cell in the caret's own coordinates.
    const QRectF& cellRect() const { return cellRect_; }

    CursorStyle caretStyle() const { return style_; }
    void setCaretStyle(CursorStyle style) { style_ = style; }

    bool tracksFocus() const { return tracksFocus_; }
    void setTracksFocus(bool tracks);

    QColor caretColor() const { return caretColor_; }
    void setCaretColor(const QColor& color);
    std::optional<QColor> caretTextColor() const { return caretTextColor_; }
    void setCaretTextColor(const std::optional<QColor>& color);

    // The character under the caret (a cell's code and attribute), drawn by block carets in the
    // font of the cell's style.
    void updateCharacterUnderCaret(std::int32_t code, const Attribute& attribute);
    bool hasCharacter() const { return characterText_.has_value(); }
    const std::optional<QString>& characterText() const { return characterText_; }
    const QFont& characterFont() const { return characterFont_; }

    // Stops any blink and shows the caret fully; with true, starts blinking again from opaque.
    void restartBlinkAnimation(bool blink);
    // Blinks when the style blinks, else stops with the caret fully shown; then repaints.
    void applyBlinkRule();
    bool isBlinking() const;
    double opacity() const { return opacity_; }

    // The colour of the character under a block caret without a caret text colour: of the
    // terminal's default foreground and background, the one that contrasts more with the caret.
    QColor defaultTextColor() const;

    // Whether the caret is drawn focused (filled) now.
    bool drawsFocused() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<TerminalView> terminal_;
    QRectF cellRect_;
    std::optional<QString> characterText_;
    QFont characterFont_;
    bool tracksFocus_ = true;
    CursorStyle style_;
    QColor caretColor_;
    std::optional<QColor> caretTextColor_;
    // Sets the opacity for the time since the blink started and waits for the next step.
    void blinkStep();

    std::unique_ptr<MainLoopScheduler::Task> blinkTask_;
    std::uint64_t blinkStartNs_ = 0;
    double opacity_ = 1.0;
};

} // namespace Marrowick
