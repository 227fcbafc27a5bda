#include "Marrowick/View/CaretView.h"

#include "Marrowick/Core/CharacterStyle.h"
#include "Marrowick/View/TerminalView.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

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

    blink_ = new QVariantAnimation(this);
    blink_->setStartValue(0.0);
    blink_->setEndValue(1.0);
    blink_->setDuration(2 * blinkHalfPeriodMs);
    blink_->setLoopCount(-1);
    connect(blink_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = blinkOpacityAt(value.toDouble());
        update();
    });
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
    const double phase = std::clamp(cycleProgress, 0.0, 1.0) * 2;
    // Fades out over the first half and plays the same fade backwards over the second.
    const double fade = phase <= 1 ? phase : 2 - phase;
    return 1 - easeIn().valueForProgress(fade);
}

void CaretView::setCellRect(const QRectF& cell)
{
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
        characterText_ = QString::fromStdString(terminal_->getTerminal().stringForCharacterCode(code));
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

void CaretView::restartBlinkAnimation(bool blink)
{
    blink_->stop();
    opacity_ = 1.0;
    if (blink)
        blink_->start();
    update();
}

void CaretView::applyBlinkRule()
{
    restartBlinkAnimation(isBlinkingStyle(style_));
}

bool CaretView::isBlinking() const
{
    return blink_->state() == QAbstractAnimation::Running;
}

bool CaretView::drawsFocused() const
{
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
    if (!isBlockStyle(style_))
        return;
    const QColor textColor = caretTextColor_.value_or(terminal_->nativeForegroundColor());
    const QFontMetricsF normal(terminal_->fontSet().normal);
    const double baseline = cell.bottom() - std::ceil(normal.descent() + std::max(0.0, normal.leading()));
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(textColor);
    painter.setFont(characterFont_);
    painter.drawText(QPointF(cell.left(), baseline), *characterText_);
}

} // namespace Marrowick
