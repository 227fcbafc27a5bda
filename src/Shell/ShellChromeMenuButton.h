#pragma once

#include "Shell/ShellHoverButton.h"
#include "Shell/ShellIcon.h"
#include "Shell/ShellIconImage.h"

#include <QMenu>
#include <QPointer>

#include <functional>
#include <optional>


namespace Shell {

// A 26-point toolbar button that opens a menu: the icon tinted with the shell accent when active,
// else the secondary label colour, over an 8 % rounded background while hovered. The menu's
// items are built anew each time it opens, so its texts follow the caller's state.
class ShellChromeMenuButton : public ShellHoverButton {
    Q_OBJECT
public:
    struct Configuration {
        ShellIcon icon = ShellIcon::layout;
        QString help;
        bool isActive = false;
        std::function<void(QMenu&)> content;
    };

    static constexpr int buttonSize = 26;
    static constexpr double hoverOpacity = 0.08;

    explicit ShellChromeMenuButton(Configuration configuration, QWidget* parent = nullptr);

    void configure(Configuration configuration);
    const Configuration& configuration() const { return configuration_; }

    QColor tint() const;
    // The menu as last built (none before it first opens).
    QMenu* menu() const { return menu_; }
    // Builds the menu from the content and shows it under the button.
    void showMenu();

    QSize sizeHint() const override { return { buttonSize, buttonSize }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Configuration configuration_;
    std::optional<ShellIconImage> image_;
    QPointer<QMenu> menu_;
};

} // namespace Shell
