/*
 * Lays out a warning strip by hand, without a Qt layout. One const function, place, works out the
 * shown text, the rectangles and the height for a given width; the size hints ask it for the
 * height and arrange applies its result to the children, so both follow the same rules. Changes of
 * message, button visibility, size or font lead back to arrange, which also stores the icon
 * position that painting uses.
 */
#include "EditorWorkbench/Views/EditorGroupBanner.h"

#include "Shell/ShellIconImage.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace EditorWorkbench {

namespace {
const QColor bannerSystemOrange(255, 149, 0);
constexpr int bannerSideInset = 12;
constexpr int bannerVerticalInset = 7;
constexpr int bannerIconSize = 14;
constexpr int bannerSpacing = 10;
// Between the message and the first button on one row: the flexible space and its bannerSpacing.
constexpr int bannerMessageGap = 8 + bannerSpacing;
// Between the message and the buttons below it.
constexpr int bannerRowGap = 6;
// 12 + 14 + 10 = 36 pixels, where the text and the leftmost wrapped button start.
constexpr int bannerTextLeft = bannerSideInset + bannerIconSize + bannerSpacing;
} // namespace

EditorGroupBanner::EditorGroupBanner(QWidget* parent)
    : QWidget(parent)
{
    // As wide as the group, however narrow; as high as its content needs at that width.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    label_ = new QLabel(this);
    QFont font = label_->font();
    font.setPixelSize(12);
    label_->setFont(font);
    label_->setWordWrap(true);
    // Characters in a message or file name that look like markup are shown as they are.
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void EditorGroupBanner::setMessage(const QString& message, const QString& name)
{
    if (message == message_ && name == name_)
        return;
    message_ = message;
    name_ = name;
    // Assistive tools get the whole message even when the label shows a shortened name.
    setAccessibleName(message_);
    updateGeometry();
    // Placed at once, because no resize event comes if the height stays the same.
    arrange();
}

QPushButton* EditorGroupBanner::addButton(const QString& text, bool prominent, std::function<void()> action)
{
    auto* button = new QPushButton(text, this);
    // Its answer is a click; the keyboard stays in the editor.
    button->setFocusPolicy(Qt::NoFocus);
    if (prominent)
        button->setDefault(true);
    else
        button->setFlat(true);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    // Order here is the order on screen. Qt keeps a child added to a visible parent hidden, so a
    // button added then takes part only once it is shown.
    buttons_.append(button);
    updateGeometry();
    return button;
}

void EditorGroupBanner::setButtonShown(QPushButton* button, bool shown)
{
    // Ignores a button that is not the banner's own, and one already in the wanted state.
    if (!buttons_.contains(button) || button->isHidden() != shown)
        return;
    button->setHidden(!shown);
    updateGeometry();
    arrange();
}

QList<QPushButton*> EditorGroupBanner::shownButtons() const
{
    QList<QPushButton*> shown;
    for (QPushButton* button : buttons_) {
        // isVisible would be false for every button while the banner itself is hidden, and the
        // height asked for beforehand would leave them out.
        if (!button->isHidden())
            shown.append(button);
    }
    return shown;
}

EditorGroupBanner::Placement EditorGroupBanner::place(int width) const
{
    Placement placement;
    const QFontMetrics metrics(label_->font());
    const int textRoom = std::max(1, width - bannerTextLeft - bannerSideInset);
    // Shortening changes this copy only, so the full name returns when the banner grows.
    placement.text = message_;
    // A name too long for a line of its own cannot wrap: it is shortened in its middle.
    if (!name_.isEmpty() && metrics.horizontalAdvance(name_) > textRoom)
        placement.text.replace(name_, metrics.elidedText(name_, Qt::ElideMiddle, textRoom - metrics.horizontalAdvance(QStringLiteral("\u201C\u201D"))));
    const QList<QPushButton*> shown = shownButtons();
    int buttonsWidth = 0;
    int buttonHeight = 0;
    for (const QPushButton* button : shown) {
        buttonsWidth += button->sizeHint().width() + (buttonsWidth > 0 ? bannerSpacing : 0);
        buttonHeight = std::max(buttonHeight, button->sizeHint().height());
    }
    const int oneLine = metrics.horizontalAdvance(placement.text) + 1;
    const int lineHeight = metrics.height();
    // With a oneLine of 201 and buttons of 60 and 70, the buttons take 140 and the row needs 36 +
    // 201 + 18 + 140 + 12 = 407 pixels; at 406 the message moves to the wrapped form.
    if (bannerTextLeft + oneLine + (shown.isEmpty() ? 0 : bannerMessageGap + buttonsWidth) + bannerSideInset <= width) {
        // One row: the message at the leading edge, the buttons at the trailing one.
        const int rowHeight = std::max(lineHeight, buttonHeight);
        // The lower of text and buttons is centred: a 16 pixel line beside 24 pixel buttons starts
        // at 7 + 4 = 11, and the banner is 38 high.
        placement.label = QRect(bannerTextLeft, bannerVerticalInset + (rowHeight - lineHeight) / 2, width - bannerTextLeft - bannerSideInset - (shown.isEmpty() ? 0 : bannerMessageGap + buttonsWidth), lineHeight);
        int x = width - bannerSideInset - buttonsWidth;
        for (const QPushButton* button : shown) {
            const QSize size = button->sizeHint();
            placement.buttons.append(QRect(x, bannerVerticalInset + (rowHeight - size.height()) / 2, size.width(), size.height()));
            x += size.width() + bannerSpacing;
        }
        placement.height = bannerVerticalInset + rowHeight + bannerVerticalInset;
        return placement;
    }
    // The message on the lines it needs, then the buttons in rows at the trailing edge.
    const int textHeight = metrics.boundingRect(QRect(0, 0, textRoom, 1 << 20), Qt::TextWordWrap, placement.text).height();
    placement.label = QRect(bannerTextLeft, bannerVerticalInset, textRoom, std::max(textHeight, lineHeight));
    // QRect::bottom is the last row inside, hence the 1: a label at 7 with height 32 ends at 38,
    // and the buttons start at 45.
    int y = placement.label.bottom() + 1 + bannerRowGap;
    QList<const QPushButton*> row;
    int rowWidth = 0;
    const auto finishRow = [&] {
        int x = width - bannerSideInset - rowWidth;
        int rowHeight = 0;
        for (const QPushButton* button : row) {
            const QSize size = button->sizeHint();
            // A button wider than the text room is narrowed to it. At width 200 the room is 152,
            // so a 180 wide button goes from 8 to 36 and still ends at 188.
            placement.buttons.append(QRect(std::max(bannerTextLeft, x), y, std::min(size.width(), textRoom), size.height()));
            x += size.width() + bannerSpacing;
            rowHeight = std::max(rowHeight, size.height());
        }
        y += rowHeight + bannerRowGap;
        row.clear();
        rowWidth = 0;
    };
    for (const QPushButton* button : shown) {
        const int next = rowWidth + (row.isEmpty() ? 0 : bannerSpacing) + button->sizeHint().width();
        // In a room of 252, buttons of 100 and 90 fill 200; a third of 80 would make 290 and
        // starts a new row. The first button of a row is taken whatever its width.
        if (!row.isEmpty() && next > textRoom)
            finishRow();
        rowWidth += (row.isEmpty() ? 0 : bannerSpacing) + button->sizeHint().width();
        row.append(button);
    }
    if (!row.isEmpty())
        finishRow();
    // y stands one gap past the last row, which is taken back: one 24 pixel row from 45 leaves y
    // at 75, so the height is 75 - 6 + 7 = 76.
    placement.height = (shown.isEmpty() ? placement.label.bottom() + 1 : y - bannerRowGap) + bannerVerticalInset;
    return placement;
}

int EditorGroupBanner::heightForWidth(int width) const
{
    return place(width).height;
}

QSize EditorGroupBanner::sizeHint() const
{
    // The floor of 200 keeps a very narrow width from giving a hint of many short lines.
    const int width = std::max(this->width(), 200);
    return { width, heightForWidth(width) };
}

QSize EditorGroupBanner::minimumSizeHint() const
{
    // Zero width lets the group shrink freely, while the height still covers the content at the
    // present width.
    return { 0, heightForWidth(std::max(width(), 1)) };
}

void EditorGroupBanner::arrange()
{
    const Placement placement = place(width());
    label_->setText(placement.text);
    label_->setGeometry(placement.label);
    // place lists its rectangles in this same order, so the indexes pair up.
    const QList<QPushButton*> shown = shownButtons();
    for (qsizetype index = 0; index < shown.size(); ++index)
        shown[index]->setGeometry(placement.buttons.value(index));
    // The triangle beside the message's first line.
    iconTop_ = placement.label.top() + (QFontMetrics(label_->font()).height() - bannerIconSize) / 2;
    // Asked only when the height is off, so arranging from a resize settles once the layout grants
    // it.
    if (placement.height != height())
        updateGeometry();
    update();
}

void EditorGroupBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void EditorGroupBanner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Gives places to buttons added since the last arrange, as addButton does not arrange.
    arrange();
}

void EditorGroupBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Both events can alter the text metrics and button size hints that the placement is built
    // from.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        arrange();
}

void EditorGroupBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor fill = bannerSystemOrange;
    fill.setAlphaF(0.12f);
    painter.fillRect(rect(), fill);
    QColor line = bannerSystemOrange;
    line.setAlphaF(0.35f);
    // The bottom pixel row is painted over the fill, so the two translucent layers blend there.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), line);
    painter.setRenderHint(QPainter::Antialiasing);
    if (const auto image = Shell::makeSystemSymbolImage(QStringLiteral("exclamationmark.triangle.fill"), QString()))
        Shell::drawTemplateImage(painter, QRectF(bannerSideInset, iconTop_, bannerIconSize, bannerIconSize), *image, bannerSystemOrange);
}

} // namespace EditorWorkbench
