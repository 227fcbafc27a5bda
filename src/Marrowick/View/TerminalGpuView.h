#pragma once

#include "Marrowick/Core/MainLoopScheduler.h"
#include "Marrowick/View/Gpu/MetalError.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QOpenGLFramebufferObject;

namespace Marrowick {

class GlGpuDevice;
class GlRenderContext;
class MetalTerminalRenderer;
class TerminalView;

// The GL surface of a terminal view: a child covering the view, under its scroller and overlays.
// Its renderer draws with the application's one GL context into a framebuffer of the view's own;
// a frame reads back only the rows it drew and shows them as a plain widget does, so the window
// flushes only that band and stays a raster window (no OpenGL composition of the whole window on
// every frame), overlays above it blend as over any widget, and a move to another window changes
// nothing. It draws only when asked; a skipped frame keeps the last one.
// Qt's direct paths cost more: a QOpenGLWidget has the whole window composed with OpenGL on every
// frame (about 33 ms a frame under Mesa's software driver, against 1.5 ms for this read of a whole
// screen), and a native child window keeps no back buffer between frames (a keystroke would draw
// every row, or copy a kept framebuffer in at about 6.5 ms) and shows nothing over it blended.
class TerminalGpuView final : public QWidget {
    Q_OBJECT
public:
    // The context must be ready.
    TerminalGpuView(TerminalView& terminal, GlRenderContext& context);
    ~TerminalGpuView() override;

    // None until the first frame makes it.
    MetalTerminalRenderer* renderer() const { return renderer_.get(); }
    GlGpuDevice* device() const { return device_.get(); }
    // The top-level window the last frame was drawn for.
    QWidget* boundWindow() const { return boundWindow_; }
    // Renderers made so far.
    int renderersBuilt() const { return renderersBuilt_; }
    // Frames drawn (not counting frames refused while one was in flight).
    std::int64_t framesDrawn() const { return framesDrawn_; }
    // A frame on the next turn of the event loop (several requests make one); a hidden view draws
    // when it is shown again.
    void requestFrame();
    // The frame asked for, drawn and shown now (a display update that is already the coalesced
    // one need not wait for the next turn); nothing when none is asked for or the view is hidden.
    void drawRequestedFrame();
    // What the frames drawn so far show, in device pixels.
    QImage grabFramebuffer();
    // A large band drawn and left to read once the driver is done with it (see drawFrame).
    bool readPending() const { return readQueued_; }
    // Called each time what frames drew has been read into the image.
    std::function<void()> frameRead;

Q_SIGNALS:
    // The renderer could not be made.
    void rendererFailed(const Marrowick::MetalError& error);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Rows of the framebuffer (device pixels, y up).
    struct Band {
        int bottom = 0;
        int top = 0;
    };

    bool buildRenderer();
    // Draws the frame asked for; the rectangle (in the view's units) of the image it changed. With
    // `mayDeferRead` the band is left to read: a small one by the paint of that rectangle, a large
    // one on the next turn (the rectangle is then empty).
    QRect drawFrame(bool mayDeferRead);
    QRect drawNextFrame(bool mayDeferRead);
    // The band's rectangle in the view's units.
    QRect bandRect(const Band& band) const;
    // Reads what frames drew and the image does not hold yet; the rectangle it changed.
    QRect readUnread();
    void readBack(int bottom, int top);
    // Reads a large band once the driver has drawn it, testing without waiting: meanwhile this
    // thread goes on with the output.
    void readWhenDrawn();

    TerminalView& terminal_;
    QPointer<GlRenderContext> context_;
    std::unique_ptr<GlGpuDevice> device_;
    std::unique_ptr<MetalTerminalRenderer> renderer_;
    // The view's pixels, and the framebuffer of another scale drawn into first when one is asked.
    std::unique_ptr<QOpenGLFramebufferObject> target_;
    std::unique_ptr<QOpenGLFramebufferObject> scaledTarget_;
    QImage image_;
    // Drawn into the framebuffer, not read into the image yet.
    std::optional<Band> unread_;
    bool readQueued_ = false;
    std::unique_ptr<MainLoopScheduler::Task> readRetest_;
    QPointer<QWidget> boundWindow_;
    bool frameRequested_ = false;
    bool frameQueued_ = false;
    bool failed_ = false;
    int renderersBuilt_ = 0;
    std::int64_t framesDrawn_ = 0;
};

} // namespace Marrowick
