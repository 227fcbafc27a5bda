/*
 * Draws one entry of the palette and reports a left press on it. setItem stores the entry, updates
 * the two chips and has them placed; paintEvent then works inward from the chips' positions,
 * giving detail its share at the right and the title and subtitle the rest. The chips are child
 * widgets that paint themselves, so their visibility and geometry must be settled before the row
 * is painted. A row can be given another entry at any time, and a press reports the id and index
 * it holds then.
 */
#include "CommandPalette/Views/CommandPaletteRow.h"

#include "CommandPalette/Views/CommandPaletteColors.h"
#include "CommandPalette/Views/CommandPaletteIcons.h"
#include "Shell/ShellTheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace CommandPalette {

namespace {

using CommandPaletteDomain::CommandPaletteItemKind;

constexpr int paddingX = 8;
constexpr int spacing = 9;
constexpr int iconSize = 28;

// Works on its own copy, so the widget's font that is passed in stays as it was.
QFont sized(QFont font, int pixels, QFont::Weight weight)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

CommandPaletteChip::CommandPaletteChip(const QString& text, QWidget* parent)
    : QWidget(parent)
    , text_(text)
{
    // Presses on a chip fall through to the row beneath, which would otherwise miss them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(sized(font(), 9, QFont::DemiBold));
    setAccessibleName(text);
}

void CommandPaletteChip::setText(const QString& text)
{
    if (text_ == text)
        return;
    text_ = text;
    setAccessibleName(text);
    // This only tells a layout that the size hint changed; a chip in a row is moved by placeChips,
    // which the row must call itself.
    updateGeometry();
    update();
}

QSize CommandPaletteChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Leaves 5 points on each side of the text and 2 above and below.
    return { metrics.horizontalAdvance(text_) + 10, metrics.height() + 4 };
}

void CommandPaletteChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(shape, CommandPaletteColors::chipFill());
    painter.setPen(Shell::ShellTheme::secondaryText().resolved(this));
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

CommandPaletteRow::CommandPaletteRow(QWidget* parent)
    : QWidget(parent)
    , shortcut_(new CommandPaletteChip(QString(), this))
    , returnHint_(new CommandPaletteChip(QStringLiteral("↵"), this))
{
    setFixedHeight(height);
    setCursor(Qt::PointingHandCursor);
}

QColor CommandPaletteRow::kindColor(CommandPaletteItemKind kind, const QWidget* widget)
{
    // File, symbol and command have fixed colours; the others take the theme's secondary text
    // colour, resolved for the given widget.
    switch (kind) {
    case CommandPaletteItemKind::file:
        return QColor(10, 132, 255);
    case CommandPaletteItemKind::symbol:
        return QColor(175, 82, 222);
    case CommandPaletteItemKind::command:
        return QColor(255, 149, 0);
    case CommandPaletteItemKind::agent:
    case CommandPaletteItemKind::session:
        break;
    }
    return Shell::ShellTheme::secondaryText().resolved(widget);
}

void CommandPaletteRow::setItem(const CommandPaletteItem& item, qint64 index, bool selected)
{
    // The list calls setItem for each row in view on every scroll step, so an unchanged row stops
    // here without a repaint. The cheap tests come first; the full comparison is still needed,
    // because an entry can keep its id while its title or hint changes.
    const bool sameEntry = item.id == item_.id && index == index_ && selected == selected_ && item == item_;
    if (sameEntry)
        return;
    item_ = item;
    index_ = index;
    selected_ = selected;
    setObjectName(QStringLiteral("commandPalette.row.") + item.id.rawValue);
    setAccessibleName(item.title);
    shortcut_->setObjectName(objectName() + QStringLiteral(".shortcut"));
    shortcut_->setText(item.shortcutHint.value_or(QString()));
    // An absent hint and an empty one both hide the chip, which would otherwise show as a bare
    // pill.
    shortcut_->setVisible(item.shortcutHint && !item.shortcutHint->isEmpty());
    returnHint_->setVisible(selected);
    // Comes after the texts and visibility are set, since it reads both. The row's size need not
    // change with its entry, so resizeEvent can't be relied on for this.
    placeChips();
    update();
}

void CommandPaletteRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChips();
}

// Places the chips from the right edge inward, the return hint outermost. In a row 400 wide a
// return chip of 20 sits at 372, and the shortcut ends at 363. A hidden chip takes no room, not
// even its gap.
void CommandPaletteRow::placeChips()
{
    int right = width() - paddingX;
    for (CommandPaletteChip* chip : { returnHint_, shortcut_ }) {
        if (chip->isHidden())
            continue;
        const QSize size = chip->sizeHint();
        chip->setGeometry(right - size.width(), (height - size.height()) / 2, size.width(), size.height());
        right -= size.width() + spacing;
    }
}

void CommandPaletteRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a point in on each side keeps the 1-point outline wholly inside the widget instead of
    // cut at its edges.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (selected_) {
        QPainterPath shape;
        shape.addRoundedRect(bounds, 7, 7);
        painter.fillPath(shape, CommandPaletteColors::selectionFill(this));
        painter.setPen(QPen(CommandPaletteColors::selectionStroke(this), 1));
        painter.drawPath(shape);
    }

    // The icon on its kind-coloured tile.
    const QColor tint = kindColor(item_.kind, this);
    const QRectF tile(paddingX, (height - iconSize) / 2.0, iconSize, iconSize);
    QColor tileFill = tint;
    tileFill.setAlphaF(selected_ ? 0.24f : 0.14f);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, 6, 6);
    painter.fillPath(tileShape, tileFill);
    const CommandPaletteIcons::Icon icon = CommandPaletteIcons::forItem(item_);
    // Both sizes are centred on the 28-point tile: 15 leaves 6.5 around the glyph, 13 leaves 7.5.
    const double glyph = icon.isAsset ? 15 : 13;
    const QRectF glyphRect(tile.center().x() - glyph / 2, tile.center().y() - glyph / 2, glyph, glyph);
    Shell::drawTemplateImage(painter, glyphRect, icon.image, tint);

    // Detail, then chips, at the right; the texts take what is left.
    int right = width() - paddingX;
    // Goes in the order of placeChips, so the last chip not hidden is the leftmost and its value
    // stands. With both hidden the texts reach to the padding.
    for (const CommandPaletteChip* chip : { returnHint_, shortcut_ }) {
        if (!chip->isHidden())
            right = chip->x() - spacing;
    }
    if (item_.detail) {
        painter.setFont(sized(font(), 10, QFont::Medium));
        const QFontMetrics metrics(painter.font());
        // Detail gets at most a quarter of the row, 100 points in a row of 400, so that a long one
        // can't crowd out the title.
        const QString detail = metrics.elidedText(*item_.detail, Qt::ElideRight, width() / 4);
        const int detailWidth = metrics.horizontalAdvance(detail);
        painter.setPen(Shell::ShellTheme::secondaryText().resolved(this));
        painter.drawText(QRect(right - detailWidth, 0, detailWidth, height), Qt::AlignVCenter | Qt::AlignRight, detail);
        right -= detailWidth + 8;
    }
    const int textLeft = paddingX + iconSize + spacing;
    // The texts start at 45, which is 8 + 28 + 9. In a very narrow row right can fall below that,
    // and the width is then held at 0.
    const int textWidth = std::max(0, right - textLeft);
    // The weight changes with selection and so do the text's widths; measuring with this same font
    // keeps the elision right in both cases.
    const QFont titleFont = sized(font(), 12, selected_ ? QFont::DemiBold : QFont::Medium);
    const QFont subtitleFont = sized(font(), 10, QFont::Normal);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    // Title and subtitle are centred as one block with 3 points between them; without a subtitle
    // the title is centred alone.
    const int block = titleMetrics.height() + (item_.subtitle ? 3 + subtitleMetrics.height() : 0);
    int y = (height - block) / 2;
    painter.setFont(titleFont);
    painter.setPen(Shell::ShellTheme::primaryText().resolved(this));
    painter.drawText(QRect(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(item_.title, Qt::ElideRight, textWidth));
    if (item_.subtitle) {
        y += titleMetrics.height() + 3;
        painter.setFont(subtitleFont);
        painter.setPen(Shell::ShellTheme::secondaryText().resolved(this));
        painter.drawText(QRect(textLeft, y, textWidth, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            subtitleMetrics.elidedText(*item_.subtitle, Qt::ElideRight, textWidth));
    }
}

// The signal goes out on the press, without waiting for the release. Other buttons go to QWidget,
// which ignores the press and so lets it pass to the parent. QWidget also treats a double click as
// another press, so that emits the signal a second time.
void CommandPaletteRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    Q_EMIT clicked(item_.id, index_);
}

} // namespace CommandPalette
