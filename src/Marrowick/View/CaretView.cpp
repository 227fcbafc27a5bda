/*
 * Shows the terminal's caret as a child widget laid over one cell and lets it blink by fading.
 * Setters store a colour, the cell or the character and ask for an update; paintEvent draws from
 * that state, and nothing appears until characterText_ holds a value. Blinking is a chain of tasks
 * on the terminal's scheduler: each blinkStep sets opacity_ from the time since blinkStartNs_ and
 * schedules the next one for the moment the rounded opacity changes again.
 */
#include "Marrowick/View/CaretView.h"

#include "Marrowick/Core/CharacterStyle.h"
#include "Marrowick/View/ColorContrast.h"
#include "Marrowick/View/TerminalView.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Marrowick {

namespace {

// The ease-in timing of the fade: a cubic Bézier from (0, 0) through (0.42, 0) and (1, 1).
const QEasingCurve& easeIn()
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

} // namespace

CaretView::CaretView(const QRect& frame, CursorStyle style, TerminalView* terminal)
    : QWidget(terminal)
    , terminal_(terminal)
    , style_(style)
    , caretColor_(palette().color(QPalette::Highlight))
{
    // Clicks go to the terminal view underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setCellRect(QRectF(frame));
}

CaretView::~CaretView() = default;

QRectF CaretView::caretShapeRect(CursorStyle style, const QSizeF& size)
{
    if (isBlockStyle(style))
        return QRectF(QPointF(0, 0), size);
    if (isUnderlineStyle(style))
        return QRectF(0, size.height() - 2, size.width(), 2);
    return QRectF(0, 0, 2, size.height());
}

double CaretView::blinkOpacityAt(double cycleProgress)
{
    // Progress 0.25 gives fade 0.5, and 0.75 gives phase 1.5 and fade 0.5 again, so both show the
    // same opacity; 0 and 1 are fully opaque, 0.5 fully clear.
    const double phase = std::clamp(cycleProgress, 0.0, 1.0) * 2;
    // Fades out over the first half and plays the same fade backwards over the second.
    const double fade = phase <= 1 ? phase : 2 - phase;
    return 1 - easeIn().valueForProgress(fade);
}

// Rounds the opacity to blinkOpacitySteps even levels, 0 and 1 included. Equal levels come out as
// identical doubles, so the callers can compare them with !=.
double CaretView::blinkOpacityStepAt(double cycleProgress)
{
    constexpr double steps = blinkOpacitySteps - 1;
    return std::round(blinkOpacityAt(cycleProgress) * steps) / steps;
}

const std::vector<int>& CaretView::blinkStepChanges()
{
    static const std::vector<int> changes = [] {
        constexpr int cycleMs = 2 * blinkHalfPeriodMs;
        std::vector<int> result;
        double previous = blinkOpacityStepAt(0);
        // Each millisecond of the cycle is tried once and the result kept for later calls. The
        // list is ascending, as the binary search in blinkStep needs.
        for (int ms = 1; ms <= cycleMs; ++ms) {
            const double step = blinkOpacityStepAt(static_cast<double>(ms) / cycleMs);
            if (step != previous)
                result.push_back(ms);
            previous = step;
        }
        return result;
    }();
    return changes;
}

void CaretView::setCellRect(const QRectF& cell)
{
    // The widget takes every whole pixel the cell touches, and cellRect_ keeps the fraction. A
    // cell from 10.5 to 18.9 covers pixels 10 to 18, the -1 being there because QRect's corner is
    // inclusive, and cellRect_ starts at 0.5.
    const QRect covering(QPoint(static_cast<int>(std::floor(cell.left())), static_cast<int>(std::floor(cell.top()))),
        QPoint(static_cast<int>(std::ceil(cell.right())) - 1, static_cast<int>(std::ceil(cell.bottom())) - 1));
    cellRect_ = cell.translated(-QPointF(covering.topLeft()));
    if (geometry() != covering)
        setGeometry(covering);
    update();
}

void CaretView::setTracksFocus(bool tracks)
{
    tracksFocus_ = tracks;
    update();
}

void CaretView::setCaretColor(const QColor& color)
{
    caretColor_ = color;
    update();
}

void CaretView::setCaretTextColor(const std::optional<QColor>& color)
{
    caretTextColor_ = color;
    update();
}

void CaretView::updateCharacterUnderCaret(std::int32_t code, const Attribute& attribute)
{
    if (terminal_ && terminal_->terminal() != nullptr) {
        // A cell never written to holds no character: the caret alone shows there.
        characterText_ = code == 0 ? QString() : QString::fromStdString(terminal_->getTerminal().stringForCharacterCode(code));
        const auto& fonts = terminal_->fontSet();
        const bool bold = attribute.style.contains(CharacterStyle::bold);
        const bool italic = attribute.style.contains(CharacterStyle::italic);
        characterFont_ = bold ? (italic ? fonts.boldItalic : fonts.bold) : (italic ? fonts.italic : fonts.normal);
    } else {
        characterText_ = QStringLiteral(" ");
        characterFont_ = QFont();
    }
    update();
}

// Drops the pending task and returns to full opacity, so a caret that doesn't blink stays solid
// and one that does starts its cycle visible.
void CaretView::restartBlinkAnimation(bool blink)
{
    blinkTask_.reset();
    opacity_ = 1.0;
    if (blink && terminal_) {
        blinkStartNs_ = terminal_->uptimeNanoseconds();
        blinkStep();
    }
    update();
}

void CaretView::blinkStep()
{
    constexpr std::uint64_t cycleNs = 2 * blinkHalfPeriodMs * 1'000'000ull;
    // A timer may fire a little early: a step due within 2 ms counts as reached.
    constexpr std::uint64_t toleranceNs = 2'000'000;
    const std::uint64_t now = terminal_->uptimeNanoseconds();
    // Measured from the start of blinking, not summed step by step, so late timers don't add up to
    // a drift.
    const std::uint64_t phaseNs = ((now >= blinkStartNs_ ? now - blinkStartNs_ : 0) + toleranceNs) % cycleNs;
    const double opacity = blinkOpacityStepAt(static_cast<double>(phaseNs) / static_cast<double>(cycleNs));
    if (opacity != opacity_) {
        opacity_ = opacity;
        // Painted now, inside this wake-up: a posted update would wake the event loop again.
        repaint();
    }
    // The next step change after this point of the cycle, or the first one of the next cycle.
    const auto& changes = blinkStepChanges();
    const auto phaseMs = static_cast<int>(phaseNs / 1'000'000);
    // Strictly later changes only: a step reached early through the tolerance isn't scheduled
    // twice.
    const auto next = std::upper_bound(changes.begin(), changes.end(), phaseMs);
    const std::uint64_t nextNs = next != changes.end() ? static_cast<std::uint64_t>(*next) * 1'000'000
                                                       : cycleNs + static_cast<std::uint64_t>(changes.front()) * 1'000'000;
    // phaseNs already includes the tolerance, so it is added back to aim at the true moment. With
    // a change at 100 ms and 38 ms gone, phaseNs is 40 ms and the delay 62 ms; firing at 98 ms
    // would still count as 100.
    blinkTask_ = terminal_->scheduler().scheduleAfter(static_cast<double>(nextNs - phaseNs + toleranceNs) / 1e9, [this] {
        // Keeps the running task's handle alive until this callback ends, while blinkStep puts the
        // next task in blinkTask_.
        const auto finished = std::move(blinkTask_);
        blinkStep();
    });
}

void CaretView::applyBlinkRule()
{
    restartBlinkAnimation(isBlinkingStyle(style_));
}

bool CaretView::isBlinking() const
{
    return blinkTask_ != nullptr;
}

QColor CaretView::defaultTextColor() const
{
    if (!terminal_)
        return Qt::black;
    // The terminal's own colour pair: whichever of the two reads on the caret colour.
    return ColorContrast::moreContrasting(caretColor_, terminal_->nativeForegroundColor(),
        terminal_->nativeBackgroundColor());
}

bool CaretView::drawsFocused() const
{
    // Without focus tracking the caret counts as focused.
    if (tracksFocus_ && terminal_)
        return terminal_->hasTerminalFocus();
    return true;
}

void CaretView::paintEvent(QPaintEvent*)
{
    if (!characterText_ || !terminal_)
        return;
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setOpacity(opacity_);
    const QRectF cell = cellRect_;
    if (!drawsFocused()) {
        // Stroked on the cell's edge: half of the 3-pixel line falls inside.
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(caretColor_);
        pen.setWidthF(3);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell);
        return;
    }
    const QRectF shape = caretShapeRect(style_, cell.size()).translated(cell.topLeft());
    painter.fillRect(shape, caretColor_);
    // The other shapes leave the cell's character visible; a block covers it, so it is drawn again
    // on top.
    if (!isBlockStyle(style_))
        return;
    if (characterText_->isEmpty())
        return;
    const QColor textColor = caretTextColor_.value_or(defaultTextColor());
    const QFontMetricsF normal(terminal_->fontSet().normal);
    // The normal font sets the baseline for all four faces, so bold or italic text doesn't shift.
    // Descent 3.2 and leading 0.5 round up to 4; negative leading counts as 0.
    const double baseline = cell.bottom() - std::ceil(normal.descent() + std::max(0.0, normal.leading()));
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(textColor);
    painter.setFont(characterFont_);
    painter.drawText(QPointF(cell.left(), baseline), *characterText_);
}

} // namespace Marrowick
