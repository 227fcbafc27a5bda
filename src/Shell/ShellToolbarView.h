#pragma once

#include "Shell/ShellHeaderStyle.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;

namespace Shell {

class WindowDragSurface;

// A toolbar band: leading, centre and trailing regions in one row (6 apart, 8 from the band's
// ends, 10 more after the trailing region) on a header background of the style's height, with
// the style's bottom hairline when both the style and `showBottomHairline` ask for it. The centre
// takes the spare width over a window drag surface, so empty space there moves the window and a
// double click maximises it. Text in the band is the system font at 12 pixels, medium, in the
// secondary label colour.
class ShellToolbarView : public QWidget {
    Q_OBJECT
public:
    struct Configuration {
        ShellHeaderStyle style = ShellHeaderStyle::toolbar();
        // Room for window buttons before the leading region. The window manager draws them in its
        // own title bar, outside this band, so the room reserved is none.
        bool reservesTrafficLights = false;
        bool showBottomHairline = true;
    };

    static constexpr int trafficLightReserve = 0;

    ShellToolbarView(QWidget* leading, QWidget* centre, QWidget* trailing, Configuration configuration, QWidget* parent = nullptr);

    void configure(const Configuration& configuration);
    const Configuration& configuration() const { return configuration_; }

    QWidget* leading() const { return leading_; }
    QWidget* centre() const { return centre_; }
    QWidget* trailing() const { return trailing_; }
    WindowDragSurface* dragSurface() const { return dragSurface_; }
    bool drawsBottomHairline() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyForeground();

    Configuration configuration_;
    QHBoxLayout* row_;
    QPointer<QWidget> leading_;
    WindowDragSurface* dragSurface_;
    QPointer<QWidget> centre_;
    QPointer<QWidget> trailing_;
};

} // namespace Shell
