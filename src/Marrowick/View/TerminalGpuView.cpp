#include "Marrowick/View/TerminalGpuView.h"

#include "Marrowick/View/BackingStoreSettle.h"
#include "Marrowick/View/Gpu/GlGpuDevice.h"
#include "Marrowick/View/Gpu/GlRenderContext.h"
#include "Marrowick/View/KeyEchoPriority.h"
#include "Marrowick/View/MetalTerminalRenderer.h"
#include "Marrowick/View/TerminalView.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace Marrowick {

TerminalGpuView::TerminalGpuView(TerminalView& terminal, GlRenderContext& context)
    : QWidget(&terminal), terminal_(terminal), context_(&context)
{
    setObjectName(QStringLiteral("marrowick.gpuView"));
    // Every frame covers the whole view.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The terminal view handles input; this only shows it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

TerminalGpuView::~TerminalGpuView()
{
    // With the context current, the renderer's buffers, textures and framebuffers are deleted.
    if (context_)
        context_->makeCurrent();
    renderer_.reset();
    scaledTarget_.reset();
    target_.reset();
    device_.reset();
}

bool TerminalGpuView::buildRenderer()
{
    const auto fail = [this](const MetalError& error) {
        failed_ = true;
        Q_EMIT rendererFailed(error);
        return false;
    };
    if (!context_ || !context_->makeCurrent())
        return fail(MetalError { MetalError::Code::deviceUnavailable, {} });
    GlRenderContext& shared = *context_;
    auto device = GlGpuDevice::create(
        [context = context_] {
            if (context)
                context->makeCurrent();
        },
        shared.programs);
    if (!device)
        return fail(device.error());
    device_ = std::move(*device);
    auto renderer = MetalTerminalRenderer::create(*device_, terminal_, shared.glyphs);
    if (!renderer) {
        device_.reset();
        return fail(renderer.error());
    }
    renderer_ = std::move(*renderer);
    shared.glyphs = renderer_->glyphAtlasSet();
    renderer_->requestRedraw = [this] { requestFrame(); };
    renderer_->requestDeferredRedraw = [this] { terminal_.redrawDeferredCells(); };
    ++renderersBuilt_;
    return true;
}

void TerminalGpuView::requestFrame()
{
    frameRequested_ = true;
    if (frameQueued_ || !isVisible())
        return;
    frameQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            frameQueued_ = false;
            // Frames of its own (new glyphs shown late, the caret) wait for a key typed elsewhere too.
            if (frameRequested_ && KeyEchoPriority::shared().hold(*this, [this] { requestFrame(); }))
                return;
            drawRequestedFrame();
        },
        Qt::QueuedConnection);
}

void TerminalGpuView::drawRequestedFrame()
{
    if (!frameRequested_ || !isVisible())
        return;
    // Shown now, not on a later turn of the event loop: the band is painted and flushed as soon
    // as it is read.
    if (const QRect changed = drawFrame(true); !changed.isEmpty())
        repaint(changed);
}

QRect TerminalGpuView::drawFrame(bool mayDeferRead)
{
    // A frame still being drawn and not read refuses the next. A paint, or output that has all
    // come (a keystroke's echo), reads it now, waiting for the driver; while more output waits,
    // the renderer puts this frame off until the driver is done, and this thread goes on with the
    // output meanwhile.
    QRect earlier;
    if ((!mayDeferRead || !terminal_.outputStreaming()) && readQueued_ && renderer_ && renderer_->frameInFlight())
        earlier = readUnread();
    return earlier | drawNextFrame(mayDeferRead);
}

QRect TerminalGpuView::drawNextFrame(bool mayDeferRead)
{
    frameRequested_ = false;
    if (failed_ || (!renderer_ && !buildRenderer()))
        return {};
    if (!context_ || !context_->makeCurrent())
        return {};
    boundWindow_ = window();
    const double ratio = devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio)));
    const double scale = renderer_->frameScale();
    const QSize drawn(static_cast<int>(std::lround(width() * scale)), static_cast<int>(std::lround(height() * scale)));
    if (pixels.isEmpty() || drawn.isEmpty()) {
        renderer_->draw(0, 0);
        return {};
    }
    if (!target_ || target_->size() != pixels) {
        target_ = GlGpuDevice::makeTarget(pixels);
        if (!target_->isValid()) {
            target_.reset();
            failed_ = true;
            Q_EMIT rendererFailed(MetalError { MetalError::Code::deviceUnavailable, {} });
            return {};
        }
        // Frames are opaque (cleared opaque, blended over): the window's own format, painted as a copy.
        image_ = QImage(pixels, QImage::Format_RGB32);
        // A new framebuffer holds nothing of the last frame.
        renderer_->invalidateLastFrame();
        unread_.reset();
    }
    image_.setDevicePixelRatio(ratio);
    // A scale of its own draws into a framebuffer of that size, shown scaled.
    const bool scaled = drawn != pixels;
    if (scaled) {
        if (!scaledTarget_ || scaledTarget_->size() != drawn)
            scaledTarget_ = GlGpuDevice::makeTarget(drawn);
        device_->setTargetFramebuffer(scaledTarget_->handle());
    } else {
        scaledTarget_.reset();
        device_->setTargetFramebuffer(target_->handle());
    }
    if (renderer_->draw(drawn.width(), drawn.height()) != MetalTerminalRenderer::FrameResult::drawn)
        return {};
    ++framesDrawn_;
    int bottom = 0;
    int top = pixels.height();
    if (scaled) {
        auto* gl = context_->context()->extraFunctions();
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, scaledTarget_->handle());
        gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_->handle());
        gl->glBlitFramebuffer(0, 0, drawn.width(), drawn.height(), 0, 0, pixels.width(), pixels.height(), GL_COLOR_BUFFER_BIT,
            GL_LINEAR);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else if (const auto band = renderer_->lastFrameBand()) {
        bottom = band->bottom;
        top = band->top;
    }
    if (top <= bottom)
        return {};
    unread_ = unread_ ? Band { std::min(unread_->bottom, bottom), std::max(unread_->top, top) } : Band { bottom, top };
    // A large band (output streaming, a whole screen) is read once the driver has drawn it:
    // meanwhile this thread goes on with the output. A keystroke's rows are read by the paint
    // that shows them: the window's backing store first waits for the display server to be done
    // with its last flush of those rows, while the driver draws.
    if (mayDeferRead && unread_->top - unread_->bottom > pixels.height() / 4) {
        // Submitted now: a software driver starts drawing only when the commands are flushed.
        context_->context()->functions()->glFlush();
        if (!readQueued_) {
            readQueued_ = true;
            QMetaObject::invokeMethod(this, &TerminalGpuView::readWhenDrawn, Qt::QueuedConnection);
        }
        return {};
    }
    return mayDeferRead ? bandRect(*unread_) : readUnread();
}

void TerminalGpuView::readWhenDrawn()
{
    // Read meanwhile (by a grab or a frame drawn for a paint): nothing left to wait for.
    if (!readQueued_)
        return;
    readRetest_.reset();
    if (renderer_ && unread_) {
        renderer_->checkFrameCompletion();
        if (renderer_->frameInFlight()) {
            readRetest_ = terminal_.scheduler().scheduleAfter(MetalTerminalRenderer::fenceRetestInterval, [this] {
                const auto finished = std::move(readRetest_);
                readWhenDrawn();
            });
            return;
        }
    }
    readQueued_ = false;
    if (const QRect changed = readUnread(); !changed.isEmpty())
        repaint(changed);
}

QRect TerminalGpuView::bandRect(const Band& band) const
{
    const double ratio = image_.devicePixelRatio();
    const int y0 = static_cast<int>(std::floor((image_.height() - band.top) / ratio));
    const int y1 = static_cast<int>(std::ceil((image_.height() - band.bottom) / ratio));
    return QRect(0, y0, width(), y1 - y0);
}

QRect TerminalGpuView::readUnread()
{
    if (!unread_ || !context_ || !context_->makeCurrent() || !target_)
        return {};
    const Band band = *std::exchange(unread_, std::nullopt);
    readQueued_ = false;
    readRetest_.reset();
    readBack(band.bottom, band.top);
    // Reading waited for the frame: its buffers can go back to the pool.
    if (renderer_)
        renderer_->checkFrameCompletion();
    if (frameRead)
        frameRead();
    return bandRect(band);
}

QImage TerminalGpuView::grabFramebuffer()
{
    // What it reads here no longer waits to be read by a paint: it is painted on the next turn.
    if (const QRect changed = readUnread(); !changed.isEmpty())
        update(changed);
    return image_.copy();
}

void TerminalGpuView::readBack(int bottom, int top)
{
    auto* gl = context_->context()->extraFunctions();
    // The framebuffer holds the top row first, as the image does: the band's rows read straight
    // into the image's.
    const int first = image_.height() - top;
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, target_->handle());
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl->glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<int>(image_.bytesPerLine() / 4));
    // In the image's byte order, the framebuffer's own: a software driver copies the rows as they
    // are (in another order it converted every pixel, as long as drawing a whole frame).
    gl->glReadPixels(0, first, image_.width(), top - bottom, GL_BGRA, GL_UNSIGNED_BYTE, image_.scanLine(first));
    gl->glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void TerminalGpuView::paintEvent(QPaintEvent* event)
{
    // A frame asked for and not drawn yet (the view resized or shown again), or drawn and not read
    // yet, is in the image before it shows.
    QRect changed;
    if (frameRequested_)
        changed = drawFrame(false);
    // A band still being drawn is left to its own read, which repaints it: reading here would
    // wait for the driver (a paint of the scroller over the view comes with every scrolled turn).
    if (!readQueued_)
        changed |= readUnread();
    // What changed outside this paint's region shows with the next one.
    if (const QRegion outside = QRegion(changed).subtracted(event->region()); !outside.isEmpty())
        update(outside);
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect area = event->rect();
    const QRect covered = image_.isNull() ? QRect() : QRect(QPoint(0, 0), image_.deviceIndependentSize().toSize());
    for (const QRect& uncovered : QRegion(area).subtracted(covered))
        painter.fillRect(uncovered, terminal_.nativeBackgroundColor());
    const QRect shown = area & covered;
    if (shown.isEmpty())
        return;
    const double ratio = image_.devicePixelRatio();
    painter.drawImage(QRectF(shown), image_,
        QRectF(shown.x() * ratio, shown.y() * ratio, shown.width() * ratio, shown.height() * ratio));
    BackingStoreSettle::afterPaint(*this, event->region());
}

void TerminalGpuView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    requestFrame();
}

void TerminalGpuView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (frameRequested_)
        requestFrame();
}

} // namespace Marrowick
