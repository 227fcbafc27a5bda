#include "Marrowick/View/Gpu/TerminalGpuView.h"

#include "Marrowick/View/Gpu/GlGpuDevice.h"
#include "Marrowick/View/Gpu/GlShareGroupResources.h"
#include "Marrowick/View/Gpu/MetalTerminalRenderer.h"
#include "Marrowick/View/TerminalView.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QResizeEvent>

#include <cmath>

namespace Marrowick {

QSurfaceFormat TerminalGpuView::surfaceFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    format.setSwapInterval(0);
    return format;
}

std::expected<void, MetalError> TerminalGpuView::probe()
{
    const MetalError unavailable { MetalError::Code::deviceUnavailable, {} };
    QOffscreenSurface surface;
    surface.setFormat(surfaceFormat());
    surface.create();
    if (!surface.isValid())
        return std::unexpected(unavailable);
    QOpenGLContext context;
    context.setFormat(surfaceFormat());
    // With the application's contexts shared, the proof joins their group: the programs it links
    // are the ones every view then draws with.
    if (QOpenGLContext* global = QOpenGLContext::globalShareContext())
        context.setShareContext(global);
    if (!context.create())
        return std::unexpected(unavailable);
    const QSurfaceFormat made = context.format();
    if (made.profile() != QSurfaceFormat::CoreProfile || made.version() < qMakePair(3, 3))
        return std::unexpected(unavailable);
    if (!context.makeCurrent(&surface))
        return std::unexpected(unavailable);
    std::optional<MetalError> failure;
    {
        GlShareGroupResources& shared = GlShareGroupResources::of(context);
        auto device = GlGpuDevice::create({}, shared.programs);
        if (device)
            shared.programs = (*device)->programs();
        else
            failure = device.error();
    }
    context.doneCurrent();
    if (failure)
        return std::unexpected(*failure);
    return {};
}

TerminalGpuView::TerminalGpuView(TerminalView& terminal) : QOpenGLWidget(&terminal), terminal_(terminal)
{
    setObjectName(QStringLiteral("marrowick.gpuView"));
    setFormat(surfaceFormat());
    // Draws on request only; a frame that draws nothing keeps the last one.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    // The terminal view handles input; this only shows it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QOpenGLWidget::frameSwapped, this, &TerminalGpuView::checkFrameCompletion);
    connect(this, &QOpenGLWidget::resized, this, [this] {
        framebufferSize_ = size() * devicePixelRatio();
        // A new framebuffer holds nothing of the last frame.
        if (renderer_)
            renderer_->invalidateLastFrame();
    });
}

TerminalGpuView::~TerminalGpuView()
{
    makeCurrent();
    releaseRenderer();
    doneCurrent();
}

void TerminalGpuView::releaseRenderer()
{
    // With the context current: the renderer's buffers and textures are deleted here.
    renderer_.reset();
    scaledTarget_.reset();
    device_.reset();
}

void TerminalGpuView::initializeGL()
{
    releaseRenderer();
    QObject::disconnect(contextConnection_);
    // The context goes away when the widget moves to another top-level window: everything made in
    // it goes first, and the next initializeGL makes it again.
    contextConnection_ = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        framebufferSize_ = {};
        makeCurrent();
        releaseRenderer();
        doneCurrent();
    });
    // The views of one share group (every view, with the application's contexts shared) link the
    // programs once and place each glyph once.
    GlShareGroupResources& shared = GlShareGroupResources::of(*context());
    auto device = GlGpuDevice::create(
        [this] {
            if (QOpenGLContext::currentContext() != context())
                makeCurrent();
        },
        shared.programs);
    if (!device) {
        Q_EMIT rendererFailed(device.error());
        return;
    }
    device_ = std::move(*device);
    shared.programs = device_->programs();
    auto renderer = MetalTerminalRenderer::create(*device_, terminal_, shared.glyphs);
    if (!renderer) {
        device_.reset();
        Q_EMIT rendererFailed(renderer.error());
        return;
    }
    renderer_ = std::move(*renderer);
    shared.glyphs = renderer_->glyphAtlasSet();
    renderer_->requestRedraw = [this] { update(); };
    boundWindow_ = window();
    ++renderersBuilt_;
    // Everything is new: every row is drawn.
    terminal_.redrawAll();
}

void TerminalGpuView::paintGL()
{
    if (!renderer_ || !device_)
        return;
    // A context shared across windows survives a move to another one, and its renderer with it.
    boundWindow_ = window();
    const double ratio = devicePixelRatioF();
    const int widgetWidth = static_cast<int>(std::lround(width() * ratio));
    const int widgetHeight = static_cast<int>(std::lround(height() * ratio));
    const double scale = renderer_->frameScale();
    const int width = static_cast<int>(std::lround(this->width() * scale));
    const int height = static_cast<int>(std::lround(this->height() * scale));
    // A scale of its own draws into a framebuffer of that size, shown scaled.
    const bool scaled = width != widgetWidth || height != widgetHeight;
    if (scaled) {
        if (!scaledTarget_ || scaledTarget_->size() != QSize(width, height))
            scaledTarget_ = width > 0 && height > 0 ? std::make_unique<QOpenGLFramebufferObject>(width, height) : nullptr;
        if (!scaledTarget_) {
            renderer_->draw(0, 0);
            return;
        }
        device_->setTargetFramebuffer(scaledTarget_->handle());
    } else {
        scaledTarget_.reset();
        device_->setTargetFramebuffer(defaultFramebufferObject());
    }
    if (renderer_->draw(width, height) == MetalTerminalRenderer::FrameResult::drawn) {
        ++framesDrawn_;
        if (scaled) {
            auto* gl = context()->extraFunctions();
            gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, scaledTarget_->handle());
            gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebufferObject());
            gl->glBlitFramebuffer(0, 0, width, height, 0, 0, widgetWidth, widgetHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            gl->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        }
    }
}

void TerminalGpuView::resizeEvent(QResizeEvent* event)
{
    // Qt makes a new framebuffer on every resize event, and the window goes on showing the old
    // one's texture when the new one has the same size: a pane whose view went through an empty
    // size and back (its split rebuilt around it) stayed black until the window was resized. Once
    // there is a framebuffer, an empty size keeps it (nothing of it shows) and a resize to its own
    // size keeps it too; it still holds the last frame.
    if (isValid() && !framebufferSize_.isEmpty()
        && (event->size().isEmpty() || event->size() * devicePixelRatio() == framebufferSize_)) {
        if (!event->size().isEmpty())
            update();
        return;
    }
    QOpenGLWidget::resizeEvent(event);
}

void TerminalGpuView::checkFrameCompletion()
{
    if (!renderer_ || !renderer_->frameInFlight())
        return;
    makeCurrent();
    renderer_->checkFrameCompletion();
    doneCurrent();
}

} // namespace Marrowick
