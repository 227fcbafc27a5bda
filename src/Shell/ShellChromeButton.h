#pragma once

#include "Shell/ShellHoverButton.h"
#include "Shell/ShellIcon.h"
#include "Shell/ShellIconImage.h"

#include <functional>
#include <optional>

namespace Shell {

// A 26-point square toolbar button with one icon: hover 8 % and pressed 14 % backgrounds in the
// label colour, corner radius 6, dimmed to 35 % when disabled, tinted with the desktop's accent
// when active. It takes no keyboard focus and takes its presses, so it never moves the window.
class ShellChromeButton : public ShellHoverButton {
    Q_OBJECT
public:
    struct Configuration {
        ShellIcon icon = ShellIcon::settings;
        QString help;
        bool isEnabled = true;
        bool isActive = false;
        // Draws the button in the dark scheme whatever the window's scheme.
        bool prefersDarkChrome = false;
        std::function<void()> action;
    };

    static constexpr int buttonSize = 26;
    static constexpr double hoverOpacity = 0.08;
    static constexpr double pressedOpacity = 0.14;
    static constexpr double disabledAlpha = 0.35;
    static constexpr double cornerRadius = 6;

    explicit ShellChromeButton(Configuration configuration, QWidget* parent = nullptr);

    // Updates the button in place: a new action runs on the next click.
    void configure(Configuration configuration);
    const Configuration& configuration() const { return configuration_; }

    // 0.14 while pressed; 0.08 while hovered and enabled; 0 otherwise.
    double backgroundOpacity() const;
    QColor tint() const;
    // None when neither the icon set nor the system symbols have a picture for the icon.
    const std::optional<ShellIconImage>& image() const { return image_; }

    QSize sizeHint() const override { return { buttonSize, buttonSize }; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // A chrome square: the label colour at `backgroundOpacity` with rounded corners, and the
    // picture (when there is one) centred at 13 points in `tint`.
    static void paintChrome(QPainter& painter, const QWidget* button, double backgroundOpacity,
        const std::optional<ShellIconImage>& image, const QColor& tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Configuration configuration_;
    std::optional<ShellIconImage> image_;
    quint64 imageGeneration_ = 0;
};

} // namespace Shell
