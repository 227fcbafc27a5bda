#pragma once

#include "Marrowick/View/Gpu/MetalError.h"

#include <QOpenGLWidget>
#include <QPointer>

#include <expected>
#include <memory>

class QOpenGLFramebufferObject;
class QTimer;

namespace Marrowick {

class GlGpuDevice;
class MetalTerminalRenderer;
class TerminalView;

// The GL surface of a terminal view: a child covering the view, under its scroller and overlays,
// that draws only when asked and keeps its framebuffer between frames (a skipped frame shows the
// last one). Its device and renderer live with its context: Qt drops the context when the widget
// moves to another top-level window, and they are made again in the new one.
class TerminalGpuView final : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit TerminalGpuView(TerminalView& terminal);
    ~TerminalGpuView() override;

    MetalTerminalRenderer* renderer() const { return renderer_.get(); }
    // The top-level window the view draws in: the one its renderer was made for, or the one it moved
    // to with its context (contexts shared across windows survive a move).
    QWidget* boundWindow() const { return boundWindow_; }
    // Renderers made so far (one per context).
    int renderersBuilt() const { return renderersBuilt_; }
    // Frames drawn (not counting frames refused while one was in flight).
    std::int64_t framesDrawn() const { return framesDrawn_; }

    // Proves OpenGL on an offscreen surface: a 3.3 core context and every program linked.
    static std::expected<void, MetalError> probe();
    // The format every GL view and the probe ask for.
    static QSurfaceFormat surfaceFormat();

Q_SIGNALS:
    // A new context could not be given a renderer.
    void rendererFailed(const Marrowick::MetalError& error);

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void releaseRenderer();
    void checkFrameCompletion();

    TerminalView& terminal_;
    std::unique_ptr<GlGpuDevice> device_;
    std::unique_ptr<MetalTerminalRenderer> renderer_;
    std::unique_ptr<QOpenGLFramebufferObject> scaledTarget_;
    QMetaObject::Connection contextConnection_;
    QPointer<QWidget> boundWindow_;
    // Device pixels of the framebuffer Qt made last; empty while there is none.
    QSize framebufferSize_;
    int renderersBuilt_ = 0;
    std::int64_t framesDrawn_ = 0;
};

} // namespace Marrowick
