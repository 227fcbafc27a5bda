/*
 * Builds the compact notice and routes its clicks: the close button runs onClose_, a left click
 * released elsewhere on the toast runs onTap_. Both text lines come from line(), which cuts them
 * to a fixed width; for a whole path the constructor then replaces the cut detail with the pieces
 * from brokenToWidth(). The members keep the uncut texts, since the labels may hold shortened
 * ones.
 */
#include "Notifications/KavrelloInfoToast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace Notifications {

namespace {

// The label belongs to the parent through Qt. The cut is made once for the given width and is not
// redone when the label is resized.
QLabel* line(QWidget* parent, const QString& text, double pixelSize, bool bold, const QColor& color, int width)
{
    auto* label = new QLabel(parent);
    // Titles and bodies come from programs in panes: shown as they are written, never as markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    // Pixel sizes are whole numbers and halves round up: the title's 11.5 becomes 12.
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setBold(bold);
    label->setFont(font);
    // One line; longer texts end in an ellipsis.
    label->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
    // A tool tip that looks like rich text would be rendered as such. Converting it first shows
    // the full text literally, even where the label is cut.
    label->setToolTip(Qt::convertFromPlainText(text));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

// Nothing is dropped, so the lines joined without a separator give the text back; an empty text
// gives no lines. With room for 8 equally wide characters, /usr/local/bin first fits as "/usr/loc"
// and is cut back to "/usr/", then gives "local/" and "bin".
QStringList KavrelloInfoToast::brokenToWidth(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        // The longest piece that fits, at least one character so a narrow width still ends.
        qsizetype end = start + 1;
        while (end < text.size() && metrics.horizontalAdvance(text.mid(start, end + 1 - start)) <= width)
            ++end;
        // The last piece fits whole and needs no break at a slash.
        if (end < text.size()) {
            // The search runs backwards from the last character that fits, and a slash before
            // start belongs to an earlier line.
            const qsizetype slash = text.lastIndexOf(u'/', end - 1);
            if (slash >= start && slash + 1 > start && slash + 1 < end)
                end = slash + 1;
        }
        lines.append(text.mid(start, end - start));
        start = end;
    }
    return lines;
}

KavrelloInfoToast::KavrelloInfoToast(const QString& iconName, const QColor& tint, const QString& title,
    const QString& detail, std::function<void()> onTap, std::function<void()> onClose, Detail detailStyle, QWidget* parent)
    : KavrelloToastCard(parent)
    , iconName_(iconName)
    , tint_(tint)
    , title_(title)
    , detail_(detail)
    , onTap_(std::move(onTap))
    , onClose_(std::move(onClose))
{
    setObjectName(QStringLiteral("kavrello.toast.info"));
    auto* row = new QHBoxLayout(body());
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(9);
    auto* glyph = new QLabel(body());
    glyph->setPixmap(icon(iconName, tint, 12, devicePixelRatioF()));
    row->addWidget(glyph, 0, Qt::AlignVCenter);

    // What is left for text once the side margins, icon, two gaps and close button are taken off:
    // 320 - 12 - 12 - 9 - 12 - 9 - 14 = 252. The figures repeat the layout values around here and
    // must follow them.
    const int textWidth = maximumCardWidth - 12 - 12 - 9 - 12 - 9 - 14;
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    QLabel* titleLine = line(body(), title, 11.5, true, palette().color(QPalette::WindowText), textWidth);
    titleLine->setObjectName(QStringLiteral("kavrello.toast.info.title"));
    column->addWidget(titleLine);
    QLabel* detailLine = line(body(), detail, 10, false, secondary, textWidth);
    detailLine->setObjectName(QStringLiteral("kavrello.toast.info.detail"));
    // Starts from the full detail, not from the label's text, which line() has already cut. The
    // label's own metrics match the font it is drawn in.
    if (detailStyle == Detail::wholePath)
        detailLine->setText(brokenToWidth(detail, detailLine->fontMetrics(), textWidth).join(u'\n'));
    column->addWidget(detailLine);
    row->addLayout(column, 1);

    close_ = new QToolButton(body());
    close_->setObjectName(QStringLiteral("kavrello.toast.info.close"));
    close_->setAutoRaise(true);
    close_->setFocusPolicy(Qt::NoFocus);
    close_->setIcon(QIcon(KavrelloToastCard::icon(QStringLiteral("x"), secondary, 9, devicePixelRatioF())));
    close_->setFixedSize(14, 14);
    close_->setToolTip(QStringLiteral("Close"));
    connect(close_, &QToolButton::clicked, this, [this] {
        // Without a callback the button does nothing; the toast does not close itself.
        if (onClose_)
            onClose_();
    });
    row->addWidget(close_, 0, Qt::AlignVCenter);
    body()->setMaximumWidth(maximumCardWidth);
    setMaximumWidth(maximumCardWidth + 2 * margin);
}

void KavrelloInfoToast::mouseReleaseEvent(QMouseEvent* event)
{
    // The position is tested at release, so dragging off the toast before letting go does not
    // count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        onTap_();
}

} // namespace Notifications
