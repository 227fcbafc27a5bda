/*
 * Draws a small icon button whose look follows from its Configuration and its hover and pressed
 * state. configure stores the values, refreshes the cached picture if needed and asks for a
 * repaint; paintEvent then derives background and tint afresh and leaves the drawing to
 * paintChrome, which takes any widget.
 */
#include "Shell/ShellChromeButton.h"

#include "Shell/ShellEnvironment.h"
#include "Shell/ShellIconSet.h"
#include "Shell/ShellTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace Shell {

ShellChromeButton::ShellChromeButton(Configuration configuration, QWidget* parent) : ShellHoverButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(buttonSize, buttonSize);
    setAttribute(Qt::WA_Hover);
    // Connected once; the action is read at each click, so configure need not reconnect.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (configuration_.action)
            configuration_.action();
    });
    configure(std::move(configuration));
}

void ShellChromeButton::configure(Configuration configuration)
{
    // Compared before the move below overwrites the old values. The picture is made again for a
    // new icon or help text, after the icon set's generation has moved on, or if none was found
    // last time; a mere change of flags reuses it.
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
    // Pressed is tested first, so a button both pressed and hovered gets 0.14, not 0.08.
    if (isDown())
        return pressedOpacity;
    if (isHovering() && isEnabled())
        return hoverOpacity;
    return 0;
}

QColor ShellChromeButton::tint() const
{
    return configuration_.isActive ? ShellTheme::systemAccent() : ShellTheme::secondaryText().resolved(this);
}

void ShellChromeButton::paintChrome(QPainter& painter, const QWidget* button, double backgroundOpacity,
    const std::optional<ShellIconImage>& image, const QColor& tint)
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (backgroundOpacity > 0) {
        // The label colour is resolved for the widget passed in, so the square follows that
        // widget's scheme.
        QColor background = ShellTheme::primaryText().resolved(button);
        background.setAlphaF(static_cast<float>(backgroundOpacity));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(button->rect()), cornerRadius, cornerRadius);
        painter.fillPath(shape, background);
    }
    if (image) {
        const double side = ShellIconImage::chromeIconSize;
        // Centred by halving what is left: 26 - 13 leaves 6.5 on each side.
        drawTemplateImage(painter, QRectF((button->width() - side) / 2, (button->height() - side) / 2, side, side), *image, tint);
    }
}

void ShellChromeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Set on the painter, so the dimming covers background and icon together.
    painter.setOpacity(isEnabled() ? 1.0 : disabledAlpha);
    paintChrome(painter, this, backgroundOpacity(), image_, tint());
}

} // namespace Shell
