/*
 * Draws a text dump of a terminal buffer's line ring, one row per storage slot, above a label with
 * the cursor and scroll numbers. The widget registers with the terminal view when built and
 * deregisters when destroyed. A refresh updates the label at once and schedules a repaint, which
 * reads the ring anew, so no buffer content is kept here. The terminal is looked up through the
 * view each time, and without one the dump is blank.
 */
#include "Marrowick/View/TerminalDebugView.h"

#include "Marrowick/Core/Terminal.h"
#include "Marrowick/View/TerminalView.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>

namespace Marrowick {

namespace {

// The style hint guides Qt to a typewriter face if Courier is not installed either.
QFont debugFont()
{
    QFont font = QFontDatabase::hasFamily(QStringLiteral("Lucida Sans Typewriter"))
        ? QFont(QStringLiteral("Lucida Sans Typewriter"))
        : QFont(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(8);
    return font;
}

// Pads with zeros to at least three digits: 7 becomes 007, while 1234 keeps its four.
QString number3(std::int64_t value)
{
    return QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0'));
}

} // namespace

TerminalDebugView::TerminalDebugView(const QRect& frame, TerminalView* terminalView, QWidget* parent)
    : QWidget(parent)
    , terminalView_(terminalView)
    , font_(debugFont())
{
    setGeometry(frame);
    dbg_ = new QLabel(QStringLiteral("WAITING"), this);
    dbg_->setFont(font_);
    // Eight pixels above the bottom edge, fourteen high.
    dbg_->setGeometry(0, frame.height() - 8 - 14, frame.width(), 14);
    // The view must exist at this point, although it may be destroyed before this widget later on.
    terminalView->setDebug(this);
    lineHeight_ = QFontMetricsF(font_).height();
}

TerminalDebugView::~TerminalDebugView()
{
    // The guarded pointer is null if the view went first. The comparison leaves another debug view
    // alone if it has since taken this one's place.
    if (terminalView_ && terminalView_->debug() == this)
        terminalView_->setDebug(nullptr);
}

Terminal* TerminalDebugView::terminal() const
{
    return terminalView_ ? terminalView_->terminal() : nullptr;
}

std::int64_t TerminalDebugView::slotCount() const
{
    const Terminal* terminal = this->terminal();
    return terminal == nullptr ? 0 : terminal->buffer().lines().allocatedSlots();
}

void TerminalDebugView::refresh()
{
    // Comes before the terminal check, so that a view that lost its terminal still repaints and
    // clears the old dump.
    update();
    const Terminal* terminal = this->terminal();
    if (terminal == nullptr)
        return;
    const Buffer& buffer = terminal->buffer();
    const CircularBufferLineList& lines = buffer.lines();
    dbg_->setText(QStringLiteral("x: %1 y: %2 yDisp: %3 yBase: %4 clc: %5 startIndex: %6")
                      .arg(buffer.x())
                      .arg(buffer.y())
                      .arg(buffer.yDisp())
                      .arg(buffer.yBase())
                      .arg(lines.allocatedSlots())
                      .arg(lines.startIndex()));
}

QString TerminalDebugView::lineText(const Terminal& terminal, const BufferLine* line) const
{
    if (line == nullptr)
        return QStringLiteral("<empty>");
    QString text;
    // Columns past the line's own cells repeat its last cell.
    for (std::int64_t col = 0; col < terminal.cols(); ++col) {
        const CharData& cell = (*line)[col];
        text += cell.code == 0 ? QStringLiteral(" ") : QString::fromStdString(terminal.stringForCharacterCode(cell.code));
    }
    return text;
}

QString TerminalDebugView::slotText(std::int64_t slot) const
{
    const Terminal* terminal = this->terminal();
    if (terminal == nullptr)
        return {};
    const Buffer& buffer = terminal->buffer();
    const CircularBufferLineList& lines = buffer.lines();
    const std::int64_t slots = lines.allocatedSlots();
    // Also rejects everything when the ring has no slots, so the remainders below never divide by
    // zero.
    if (slot < 0 || slot >= slots)
        return {};
    const std::int64_t start = lines.startIndex();
    // Example with 5 slots and start 2: slot 1 maps to 3, and the line stored in it has logical
    // index 4, as (4 + 2) mod 5 is 1. With 4 lines, index 4 is past the count and shows as empty,
    // while index 3 is read.
    const std::int64_t mapped = (slot + start) % slots;
    const QString markers = QString(slot == buffer.yDisp() ? QLatin1Char('D') : QLatin1Char(' '))
        + QString(slot == buffer.yBase() ? QLatin1Char('B') : QLatin1Char(' '));

    // Storage slot `slot` holds the line of logical index (slot - start) mod slots; slots past
    // the line count hold none.
    const std::int64_t stored = ((slot - start) % slots + slots) % slots;
    const BufferLine* storedLine = stored < lines.count() ? &lines.read(stored) : nullptr;
    // The ring makes an empty line for a mapped slot that has none; beyond the line count it is
    // left alone, so the dump never adds lines the buffer does not have.
    const BufferLine* mappedLine = mapped < lines.count() ? &lines.read(mapped) : nullptr;

    return QLatin1Char('[') + number3(slot) + QLatin1Char(':') + number3(mapped) + QLatin1Char(']') + markers
        + lineText(*terminal, storedLine) + QLatin1Char('[') + number3(slot) + QLatin1Char(']') + markers
        + lineText(*terminal, mappedLine);
}

void TerminalDebugView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::black);
    painter.setFont(font_);
    const std::int64_t slots = slotCount();
    for (std::int64_t slot = 0; slot < slots; ++slot) {
        // Slot 0 one row below the top row; later slots further down.
        const double baseline = static_cast<double>(slot + 2) * lineHeight_;
        // Stops at the first row whose top lies below the widget, so a long ring costs no more
        // than the visible rows. At line height 10 and height 100, slot 9 has baseline 110 and is
        // still drawn; slot 10 ends the loop.
        if (baseline - lineHeight_ > QWidget::height())
            break;
        painter.drawText(QPointF(0, baseline), slotText(slot));
    }
}

} // namespace Marrowick
