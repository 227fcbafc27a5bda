#pragma once

#include "Marrowick/View/Gpu/MetalError.h"

#include <QObject>
#include <QSurfaceFormat>

#include <expected>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class QOffscreenSurface;
class QOpenGLContext;

namespace Marrowick {

class GlyphAtlasSet;
struct GlPrograms;

// The one OpenGL context every terminal view of the application draws with, current on an
// offscreen surface. Views draw into framebuffers of their own and show what changed through their
// window's raster backing store, so no window is ever composed with OpenGL (which redraws the whole
// window on every frame), a view moves between windows without losing its context, and every view
// draws with the same linked programs and glyph atlases.
//
// Loading the driver takes hundreds of milliseconds (with Mesa's llvmpipe, LLVM itself), and so
// do a software driver's first draws, which compile its code for each pipeline. So
// `prepareInBackground` makes the context on a worker thread, links the programs and draws once
// with each pipeline there, while the windows draw with QPainter; only the offscreen surface is
// made on the main thread, as Qt requires. Main thread only, but for that worker.
class GlRenderContext : public QObject {
    Q_OBJECT
public:
    enum class State : std::uint8_t { idle, preparing, ready, failed };

    // The running application's context, made (not yet prepared) on first use and dropped with the
    // application.
    static GlRenderContext& shared();
    // The format asked for: 3.3 core, no depth or stencil, no swap interval.
    static QSurfaceFormat surfaceFormat();
    // Settings the driver reads when it loads, made in main before any thread starts: Mesa's
    // software rasterizer (llvmpipe) draws on one raster thread of its own unless the user chose
    // a number of raster threads, and the heap keeps freed memory rather than giving it back to the
    // kernel after every frame.
    static void configureProcess();

    ~GlRenderContext() override;

    State state() const { return state_; }
    // Why it could not be made, once it failed.
    const std::optional<MetalError>& failure() const { return failure_; }
    // Starts making the context on a worker thread; nothing once started or settled.
    void prepareInBackground();
    // The context made and proven (a 3.3 core context, every program linked): at once when it is,
    // else after waiting for a worker that is making it, or made here.
    std::expected<void, MetalError> ensure();
    // Makes the context current on its surface (when another one is); false before it is ready.
    bool makeCurrent();
    QOpenGLContext* context() const { return context_.get(); }

    // What every view draws with, made once: the linked programs and the glyph atlases.
    std::shared_ptr<const GlPrograms> programs;
    std::shared_ptr<GlyphAtlasSet> glyphs;

Q_SIGNALS:
    // The context is ready, or failed (see state()).
    void settled();

private:
    GlRenderContext() = default;
    // Makes the surface the worker's context is made current on (once).
    void offerSurface();
    // The main thread's part once the worker is done (or the synchronous path): the context made
    // current here, and the state settled.
    void finish();
    void fail(MetalError error);

    State state_ = State::idle;
    std::optional<MetalError> failure_;
    std::thread worker_;
    // Handed between the worker and the main thread, under the mutex.
    std::mutex handOver_;
    std::condition_variable handOverChanged_;
    bool contextMade_ = false; // the worker has tried to make its context
    bool surfaceOffered_ = false; // the surface is made (or will never be: the application goes)
    QOffscreenSurface* offered_ = nullptr;
    std::unique_ptr<QOpenGLContext> made_;
    std::optional<std::expected<std::shared_ptr<const GlPrograms>, MetalError>> madePrograms_;
    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<QOpenGLContext> context_;
};

} // namespace Marrowick
