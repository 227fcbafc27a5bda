#pragma once

#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

namespace Shell {

// A borderless panel that floats above the application's windows and takes typing, and that
// does not move when its background is dragged. It draws nothing itself; its content gives its
// look. On Linux the panel cannot take the keyboard without activating the application, and on
// Wayland the compositor decides whether it stays above other windows.
class FloatingGlassPanel : public QWidget {
    Q_OBJECT
public:
    explicit FloatingGlassPanel(const QRect& contentRect);
};

// Builds a floating panel around one content, made once, and shows, hides or toggles it; hiding
// keeps the panel and its content for the next show.
class FloatingGlassPanelController {
public:
    FloatingGlassPanelController(QSize size, const std::function<QWidget*()>& content);
    ~FloatingGlassPanelController();
    FloatingGlassPanelController(const FloatingGlassPanelController&) = delete;
    FloatingGlassPanelController& operator=(const FloatingGlassPanelController&) = delete;

    FloatingGlassPanel& window() const { return *window_; }
    QWidget* content() const { return content_; }

    void show();
    void hide();
    void toggle();

private:
    std::unique_ptr<FloatingGlassPanel> window_;
    QWidget* content_;
};

} // namespace Shell
