/*
 * Paints one workspace row by hand in a single paint event, without child widgets. The constructor
 * takes the item and fixes the height; afterwards only the selection changes, and a real change
 * just schedules a repaint. Fonts, text width and the shortened path are worked out afresh on each
 * call, so after a resize or a font change there is no stored value to bring up to date.
 */
#include "Kavrello/Window/KavrelloWorkspaceSwitcherRow.h"

#include "Kavrello/Colors/KavrelloColors.h"
#include "Shell/ShellIconImage.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace Kavrello {

namespace {

constexpr int padding = 10;
constexpr int iconSize = 12;
constexpr int iconGap = 8;
// The text column starts at 10 + 12 + 8 = 30 pixels; paintEvent and textWidth both rely on it, so
// the icon and the text keep clear of each other.
constexpr int textLeft = padding + iconSize + iconGap;
constexpr double cornerRadius = 8;

QFont sized(QFont font, int pixels, QFont::Weight weight)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

KavrelloWorkspaceSwitcherRow::KavrelloWorkspaceSwitcherRow(KavrelloWorkspaceSwitcherItem item, bool selected, const QString& name, int height,
    QWidget* parent)
    : QWidget(parent)
    , item_(std::move(item))
    , selected_(selected)
{
    setObjectName(name);
    // Read from item_, since the parameter was moved from in the initialiser list.
    setAccessibleName(item_.title);
    setFixedHeight(height);
    // Clicks and hover pass through to the widget underneath, so a mouse handler added to this
    // class would not run.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KavrelloWorkspaceSwitcherRow::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

QFont KavrelloWorkspaceSwitcherRow::titleFont() const
{
    return sized(font(), 12, selected_ ? QFont::DemiBold : QFont::Normal);
}

QFont KavrelloWorkspaceSwitcherRow::pathFont() const
{
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), 10, QFont::Normal);
}

int KavrelloWorkspaceSwitcherRow::textWidth() const
{
    // A row 200 wide leaves 200 - 30 - 10 = 160 for text; below 40 the result stays at 0, so
    // eliding and the text rectangles get no negative width.
    return std::max(0, width() - textLeft - padding);
}

QString KavrelloWorkspaceSwitcherRow::shownPath() const
{
    return QFontMetrics(pathFont()).elidedText(item_.rootPath, Qt::ElideMiddle, textWidth());
}

void KavrelloWorkspaceSwitcherRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor white(Qt::white);
    const QColor secondary = KavrelloColors::secondaryText().resolved(this);
    if (selected_) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(shape, palette().color(QPalette::Highlight));
    }
    if (const auto symbol = Shell::makeSystemSymbolImage(QStringLiteral("square.split.2x1"), QString())) {
        // Dividing by 2.0 keeps the half pixel when the height and the icon differ by an odd
        // number.
        const QRectF icon(padding, (height() - iconSize) / 2.0, iconSize, iconSize);
        Shell::drawTemplateImage(painter, icon, *symbol, selected_ ? white : secondary);
    }

    const QFont title = titleFont();
    const QFont path = pathFont();
    const QFontMetrics titleMetrics(title);
    const QFontMetrics pathMetrics(path);
    // Title and path one point apart, centred together.
    int top = (height() - (titleMetrics.height() + 1 + pathMetrics.height())) / 2;
    painter.setFont(title);
    painter.setPen(selected_ ? white : KavrelloColors::primaryText().resolved(this));
    painter.drawText(QRect(textLeft, top, textWidth(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(item_.title, Qt::ElideRight, textWidth()));
    top += titleMetrics.height() + 1;
    QColor pathColor = selected_ ? white : secondary;
    if (selected_)
        pathColor.setAlphaF(0.8f);
    painter.setFont(path);
    painter.setPen(pathColor);
    painter.drawText(QRect(textLeft, top, textWidth(), pathMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, shownPath());
}

} // namespace Kavrello
