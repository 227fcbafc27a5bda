/*
 * Builds a capsule button whose layout comes from one set of padding constants, shared by the size
 * hints, the title rectangle and the painting. The constructor fixes the font and height and
 * routes clicks to the stored action. A new title invalidates both the layout and the picture.
 * Painting lays down the capsule, its edge, the symbol and then the title, shortened afresh to the
 * current width.
 */
#include "Shell/ToolbarPill.h"

#include "Shell/ShellTheme.h"
#include "ShellDomain/ShellMetrics.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace Shell {

namespace {

constexpr int pillHeight = static_cast<int>(ShellDomain::ShellMetrics::toolbarPillHeight);
constexpr int pillPadding = 10;
constexpr int pillSpacing = 6;
constexpr double symbolSize = 11;

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace

ToolbarPill::ToolbarPill(QString systemName, QString title, std::function<void()> action, QWidget* parent)
    : ShellHoverButton(parent), symbol_(makeSystemSymbolImage(systemName, {})), title_(std::move(title)), action_(std::move(action))
{
    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    setFont(font);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(pillHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(title_);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // An empty action is allowed; the click then does nothing.
        if (action_)
            action_();
    });
}

void ToolbarPill::setTitle(const QString& title)
{
    title_ = title;
    setAccessibleName(title_);
    // The hint depends on the title's width, so the layout must ask again; a repaint alone would
    // keep the old size.
    updateGeometry();
    update();
}

QSize ToolbarPill::sizeHint() const
{
    // With text 80 wide the hint is 10 + 11 + 6 + 80 + 10 = 117.
    const int text = QFontMetrics(font()).horizontalAdvance(title_);
    return { pillPadding + static_cast<int>(symbolSize) + pillSpacing + text + pillPadding, pillHeight };
}

QSize ToolbarPill::minimumSizeHint() const
{
    // Leaves room for the ellipsis alone, so a layout may squeeze the pill until the title is
    // fully elided.
    return { pillPadding + static_cast<int>(symbolSize) + pillSpacing + QFontMetrics(font()).horizontalAdvance(QStringLiteral("…")) + pillPadding, pillHeight };
}

QRectF ToolbarPill::titleRect() const
{
    const double left = pillPadding + symbolSize + pillSpacing;
    // Starts at 27; a pill 137 wide leaves 100 for the title, and one under 37 gets zero instead
    // of a negative width.
    return { left, 0, std::max(0.0, width() - left - pillPadding), static_cast<double>(pillHeight) };
}

QString ToolbarPill::displayedTitle() const
{
    return QFontMetrics(font()).elidedText(title_, Qt::ElideMiddle, static_cast<int>(titleRect().width()));
}

void ToolbarPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = ShellTheme::primaryText().resolved(this);
    const double radius = pillHeight / 2.0;
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(capsule, isHovering() ? withAlpha(primary, 0.08) : ShellTheme::pillBackground().resolved(this));
    // Stroked inside the edge.
    QPainterPath edge;
    // A pen 0.5 wide centred 0.25 inside covers the outermost half unit without being clipped.
    edge.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), radius - 0.25, radius - 0.25);
    painter.strokePath(edge, QPen(withAlpha(primary, 0.08), 0.5));

    if (symbol_)
        drawTemplateImage(painter, QRectF(pillPadding, (pillHeight - symbolSize) / 2, symbolSize, symbolSize), *symbol_, primary);
    painter.setPen(primary);
    painter.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter, displayedTitle());
}

} // namespace Shell
