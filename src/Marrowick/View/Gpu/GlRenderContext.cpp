#include "Marrowick/View/Gpu/GlRenderContext.h"

#include "Marrowick/Core/TerminalEnvironment.h"
#include "Marrowick/View/Gpu/GlGpuDevice.h"
#include "Marrowick/View/Gpu/GlyphAtlasSet.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QThread>

#include <cstdlib>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace Marrowick {

namespace {

GlRenderContext* instance = nullptr;

#ifdef __GLIBC__
// Freed memory the heap keeps rather than giving back to the kernel: the 32 MiB glibc's own
// thresholds grow to.
constexpr int retainedHeapBytes = 32 << 20;
#endif

// Runs as the application goes, while its platform still exists: the context goes with it.
void dropInstance()
{
    delete std::exchange(instance, nullptr);
}

std::unique_ptr<QOpenGLContext> makeContext()
{
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(GlRenderContext::surfaceFormat());
    if (!context->create())
        return nullptr;
    return context;
}

std::unique_ptr<QOffscreenSurface> makeSurface()
{
    auto surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(GlRenderContext::surfaceFormat());
    surface->create();
    if (!surface->isValid())
        return nullptr;
    return surface;
}

// One draw of each pipeline, into a framebuffer like the views' and with textures like the
// atlases and pictures, in a whole frame and in one that changes a band: a software driver
// compiles its code for each such state at its first draw, which would otherwise hold a view's
// first frames.
void drawEveryPipelineOnce(GlGpuDevice& device)
{
    const auto target = GlGpuDevice::makeTarget(QSize(16, 16));
    device.setTargetFramebuffer(target->handle());
    const GpuTextureId gray = device.createTexture(GpuTextureFormat::r8, 4, 4, GpuTextureFilter::nearest);
    const GpuTextureId color = device.createTexture(GpuTextureFormat::bgra8, 4, 4, GpuTextureFilter::nearest);
    const GpuTextureId picture = device.createTexture(GpuTextureFormat::bgra8, 4, 4, GpuTextureFilter::linear);
    const Float4 ink { 1, 1, 1, 1 };
    const ColorCell colorCell { { 0, 0 }, { 4, 4 }, ink };
    const TextCell textCell { { 0, 0 }, { 4, 4 }, { 0, 0 }, { 1, 1 }, ink };
    const GlyphVertex glyphs[3] { { { 0, 0 }, { 0, 0 }, ink }, { { 4, 0 }, { 1, 0 }, ink }, { { 0, 4 }, { 0, 1 }, ink } };
    const ColorVertex flat[3] { { { 0, 0 }, {}, ink }, { { 4, 0 }, {}, ink }, { { 0, 4 }, {}, ink } };
    const auto buffer = [&](const auto& records) {
        const std::uint32_t id = device.createBuffer(sizeof(records));
        device.writeBuffer(id, &records, sizeof(records));
        return id;
    };
    struct Draw {
        GpuPipeline pipeline;
        std::uint32_t buffer;
        std::int64_t count;
        GpuTextureId texture;
    };
    const Draw draws[] { { GpuPipeline::cellColor, buffer(colorCell), 1, 0 }, { GpuPipeline::color, buffer(flat), 3, 0 },
        { GpuPipeline::cellTextGray, buffer(textCell), 1, gray }, { GpuPipeline::cellText, buffer(textCell), 1, color },
        { GpuPipeline::textGray, buffer(glyphs), 3, gray }, { GpuPipeline::text, buffer(glyphs), 3, color },
        { GpuPipeline::text, buffer(glyphs), 3, picture } };
    const Float2 viewport { 16, 16 };
    for (const bool band : { false, true }) {
        if (band)
            device.beginPartialFrame(16, 16, ink, 4, 12);
        else
            device.beginFrame(16, 16, ink);
        for (const Draw& draw : draws) {
            device.setPipeline(draw.pipeline, viewport);
            if (draw.texture != 0)
                device.setTexture(draw.texture);
            device.draw(draw.buffer, draw.count);
        }
        device.endFrame();
    }
    QOpenGLContext::currentContext()->functions()->glFinish();
    for (const Draw& draw : draws)
        device.deleteBuffer(draw.buffer);
    device.deleteTexture(gray);
    device.deleteTexture(color);
    device.deleteTexture(picture);
}

// With the context current: proven a 3.3 core context, the programs linked and every pipeline
// drawn once.
std::expected<std::shared_ptr<const GlPrograms>, MetalError> prepare(QOpenGLContext& context)
{
    const MetalError unavailable { MetalError::Code::deviceUnavailable, {} };
    const QSurfaceFormat made = context.format();
    if (made.profile() != QSurfaceFormat::CoreProfile || made.version() < qMakePair(3, 3))
        return std::unexpected(unavailable);
    auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(&context);
    if (gl == nullptr || !gl->initializeOpenGLFunctions())
        return std::unexpected(unavailable);
    auto programs = GlGpuDevice::compilePrograms(*gl);
    if (!programs)
        return programs;
    auto device = GlGpuDevice::create({}, *programs);
    if (!device)
        return std::unexpected(device.error());
    drawEveryPipelineOnce(**device);
    return programs;
}

} // namespace

GlRenderContext& GlRenderContext::shared()
{
    if (instance == nullptr) {
        instance = new GlRenderContext();
        qAddPostRoutine(dropInstance);
    }
    return *instance;
}

QSurfaceFormat GlRenderContext::surfaceFormat()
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

void GlRenderContext::configureProcess()
{
    // llvmpipe draws on one raster thread of its own, unless the user chose a number of raster
    // threads: while output streams, a whole screen's frame (several milliseconds of drawing)
    // is drawn there while this thread goes on parsing, and read back once drawn. Drawn on the
    // thread that submits it, every streamed frame held the output up that long. One thread, not
    // one a core: more take the cores the output is written, read and parsed on.
    setOwnEnvironmentVariable("LP_NUM_THREADS", "1");
#ifdef __GLIBC__
    // llvmpipe allocates a frame's scene memory as it draws and frees it after. glibc gives freed
    // memory at the top of the heap back to the kernel past 128 KiB, so each streamed frame took
    // a page fault for every page of it again (most of a frame's GL time under a hypervisor).
    // Kept up to `retainedHeapBytes`, unless the user tuned them.
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const bool userTuned = (tunables != nullptr && std::strstr(tunables, "glibc.malloc.") != nullptr)
        || std::getenv("MALLOC_TRIM_THRESHOLD_") != nullptr || std::getenv("MALLOC_MMAP_THRESHOLD_") != nullptr;
    if (!userTuned) {
        mallopt(M_MMAP_THRESHOLD, retainedHeapBytes);
        mallopt(M_TRIM_THRESHOLD, retainedHeapBytes);
    }
#endif
}

GlRenderContext::~GlRenderContext()
{
    {
        // A worker waiting for its surface gets none: the application is going.
        const std::lock_guard lock(handOver_);
        surfaceOffered_ = true;
        handOverChanged_.notify_all();
    }
    if (worker_.joinable())
        worker_.join();
    // The atlases' textures go with the context: nothing may delete them through a device later.
    if (glyphs)
        glyphs->bindDevice(nullptr);
    if (context_)
        context_->doneCurrent();
}

void GlRenderContext::prepareInBackground()
{
    if (state_ != State::idle)
        return;
    state_ = State::preparing;
    QThread* mainThread = thread();
    worker_ = std::thread([this, mainThread] {
        std::unique_ptr<QOpenGLContext> context = makeContext();
        QOffscreenSurface* surface = nullptr;
        {
            std::unique_lock lock(handOver_);
            contextMade_ = true;
            handOverChanged_.notify_all();
            if (context) {
                QMetaObject::invokeMethod(this, [this] { offerSurface(); }, Qt::QueuedConnection);
                handOverChanged_.wait(lock, [this] { return surfaceOffered_; });
                surface = offered_;
            }
        }
        std::optional<std::expected<std::shared_ptr<const GlPrograms>, MetalError>> programs;
        if (context && surface != nullptr && context->makeCurrent(surface)) {
            programs = prepare(*context);
            context->doneCurrent();
        }
        // Used and deleted on the main thread from now on.
        if (context)
            context->moveToThread(mainThread);
        {
            const std::lock_guard lock(handOver_);
            made_ = std::move(context);
            madePrograms_ = std::move(programs);
        }
        QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
    });
}

void GlRenderContext::offerSurface()
{
    const std::lock_guard lock(handOver_);
    if (surfaceOffered_)
        return;
    surface_ = makeSurface();
    offered_ = surface_.get();
    surfaceOffered_ = true;
    handOverChanged_.notify_all();
}

std::expected<void, MetalError> GlRenderContext::ensure()
{
    if (state_ == State::idle) {
        state_ = State::preparing;
        made_ = makeContext();
    } else if (state_ == State::preparing && worker_.joinable()) {
        // The worker waits for its surface, which only this thread can make.
        bool madeOne = false;
        {
            std::unique_lock lock(handOver_);
            handOverChanged_.wait(lock, [this] { return contextMade_; });
            madeOne = !surfaceOffered_;
        }
        if (madeOne)
            offerSurface();
    }
    finish();
    if (state_ == State::ready)
        return {};
    return std::unexpected(failure_.value_or(MetalError { MetalError::Code::deviceUnavailable, {} }));
}

void GlRenderContext::finish()
{
    if (state_ != State::preparing)
        return;
    if (worker_.joinable())
        worker_.join();
    std::unique_ptr<QOpenGLContext> context;
    std::optional<std::expected<std::shared_ptr<const GlPrograms>, MetalError>> prepared;
    {
        const std::lock_guard lock(handOver_);
        context = std::move(made_);
        prepared = std::move(madePrograms_);
    }
    const MetalError unavailable { MetalError::Code::deviceUnavailable, {} };
    if (!context)
        return fail(unavailable);
    if (!surface_)
        surface_ = makeSurface();
    if (!surface_ || !context->makeCurrent(surface_.get()))
        return fail(unavailable);
    // Made here without a worker: proven here.
    if (!prepared)
        prepared = prepare(*context);
    if (!*prepared)
        return fail(prepared->error());
    programs = std::move(**prepared);
    context_ = std::move(context);
    state_ = State::ready;
    Q_EMIT settled();
}

void GlRenderContext::fail(MetalError error)
{
    context_.reset();
    surface_.reset();
    failure_ = std::move(error);
    state_ = State::failed;
    Q_EMIT settled();
}

bool GlRenderContext::makeCurrent()
{
    if (state_ != State::ready)
        return false;
    if (QOpenGLContext::currentContext() == context_.get())
        return true;
    return context_->makeCurrent(surface_.get());
}

} // namespace Marrowick
