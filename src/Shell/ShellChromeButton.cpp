#include "Shell/ShellChromeButton.h"

#include "Shell/ShellEnvironment.h"
#include "Shell/ShellIconSet.h"
#include "Shell/ShellTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace Shell {

ShellChromeButton::ShellChromeButton(Configuration configuration, QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(buttonSize, buttonSize);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (configuration_.action)
            configuration_.action();
    });
    configure(std::move(configuration));
}

void ShellChromeButton::configure(Configuration configuration)
{
    const bool iconChanged = configuration.icon != configuration_.icon || configuration.help != configuration_.help
        || !image_ || imageGeneration_ != ShellIconSet::generation();
    configuration_ = std::move(configuration);
    setEnabled(configuration_.isEnabled);
    ShellEnvironment::setColorScheme(this, configuration_.prefersDarkChrome ? std::optional(ColorScheme::dark) : std::nullopt);
    setToolTip(configuration_.help);
    setAccessibleName(configuration_.help);
    if (iconChanged) {
        image_ = makeChromeIconImage(configuration_.icon, configuration_.help);
        imageGeneration_ = ShellIconSet::generation();
        setAccessibleDescription(image_ ? image_->accessibilityDescription : QString());
    }
    update();
}

double ShellChromeButton::backgroundOpacity() const
{
    if (isDown())
        return pressedOpacity;
    if (hovering_ && isEnabled())
        return hoverOpacity;
    return 0;
}

QColor ShellChromeButton::tint() const
{
    return configuration_.isActive ? ShellTheme::systemAccent() : ShellTheme::secondaryText().resolved(this);
}

void ShellChromeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : disabledAlpha);
    if (const double opacity = backgroundOpacity(); opacity > 0) {
        QColor background = ShellTheme::primaryText().resolved(this);
        background.setAlphaF(static_cast<float>(opacity));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(shape, background);
    }
    if (image_) {
        const double side = ShellIconImage::chromeIconSize;
        drawTemplateImage(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), *image_, tint());
    }
}

void ShellChromeButton::enterEvent(QEnterEvent* event)
{
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ShellChromeButton::leaveEvent(QEvent* event)
{
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace Shell
