/*
 * Builds a one-row toolbar band and paints its background. The constructor lays out the regions
 * once around a stretching drag surface; configure can then run again to change margins, height
 * and style without touching the widgets. Painting takes the colour scheme afresh each time, while
 * the text colour sits in the palette and is renewed when the environment reports a change.
 */
#include "Shell/ShellToolbarView.h"

#include "Shell/ShellEnvironment.h"
#include "Shell/ShellHeaderSurface.h"
#include "Shell/ShellTheme.h"
#include "Shell/WindowDragSurface.h"
#include "ShellDomain/ShellMetrics.h"

#include <QHBoxLayout>
#include <QPainter>

namespace Shell {

namespace {

constexpr int padding = static_cast<int>(ShellDomain::ShellMetrics::toolbarHorizontalPadding);
constexpr int spacing = static_cast<int>(ShellDomain::ShellMetrics::toolbarItemSpacing);
constexpr int trailingPadding = 10;

} // namespace

ShellToolbarView::ShellToolbarView(QWidget* leading, QWidget* centre, QWidget* trailing, Configuration configuration, QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)), leading_(leading), dragSurface_(new WindowDragSurface(this)), centre_(centre),
      trailing_(trailing)
{
    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    setFont(font);
    row_->setSpacing(spacing);
    // Any region may be null and is then left out of the row; the drag surface is added
    // regardless, so it takes up the freed width.
    if (leading_ != nullptr)
        row_->addWidget(leading_, 0, Qt::AlignVCenter);
    // The centre fills the drag surface; presses its own widgets leave alone reach the surface.
    auto* centreLayout = new QHBoxLayout(dragSurface_);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    if (centre_ != nullptr)
        centreLayout->addWidget(centre_);
    dragSurface_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The only item with a stretch factor, so spare width goes here and not to the side regions.
    row_->addWidget(dragSurface_, 1);
    if (trailing_ != nullptr)
        row_->addWidget(trailing_, 0, Qt::AlignVCenter);
    configure(configuration);
    applyForeground();
}

void ShellToolbarView::configure(const Configuration& configuration)
{
    configuration_ = configuration;
    const int reserve = configuration_.reservesTrafficLights ? trafficLightReserve : 0;
    row_->setContentsMargins(padding + reserve, 0, padding + trailingPadding, 0);
    // The cast drops any fraction: a style height of 44.5 gives a band 44 high.
    setFixedHeight(static_cast<int>(configuration_.style.height));
    update();
}

bool ShellToolbarView::drawsBottomHairline() const
{
    return configuration_.showBottomHairline && configuration_.style.showsBottomDivider;
}

void ShellToolbarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ColorScheme scheme = ShellEnvironment::colorScheme(this);
    ShellHeaderSurface::paint(painter, rect(), configuration_.style, scheme);
    // Painted after the background, which would otherwise cover it. In a band 44 high it fills the
    // row at y = 43.
    if (drawsBottomHairline())
        painter.fillRect(QRect(0, height() - 1, width(), 1), configuration_.style.divider.resolved(scheme));
}

bool ShellToolbarView::event(QEvent* event)
{
    // The background needs no work here because paintEvent resolves the scheme itself. The event
    // still goes on to QWidget.
    if (event->type() == ShellEnvironment::changeEventType())
        applyForeground();
    return QWidget::event(event);
}

void ShellToolbarView::applyForeground()
{
    // Starts from the current palette so that roles other than these three keep their colours.
    // Child widgets inherit the result unless they set their own.
    QPalette palette = this->palette();
    const QColor text = ShellTheme::secondaryText().resolved(this);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Text, text);
    setPalette(palette);
}

} // namespace Shell
