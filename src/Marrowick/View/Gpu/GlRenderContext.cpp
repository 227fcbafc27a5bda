#include "Marrowick/View/Gpu/GlRenderContext.h"

#include "Marrowick/View/Gpu/GlGpuDevice.h"
#include "Marrowick/View/Gpu/GlyphAtlasSet.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QThread>

namespace Marrowick {

namespace {

GlRenderContext* instance = nullptr;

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

GlRenderContext::~GlRenderContext()
{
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
        // Used and deleted on the main thread from now on.
        if (context)
            context->moveToThread(mainThread);
        {
            const std::lock_guard lock(handOver_);
            made_ = std::move(context);
        }
        QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
    });
}

std::expected<void, MetalError> GlRenderContext::ensure()
{
    if (state_ == State::idle) {
        state_ = State::preparing;
        made_ = makeContext();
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
    // Waits for a worker that has not handed its context over yet.
    if (worker_.joinable())
        worker_.join();
    {
        const std::lock_guard lock(handOver_);
        context_ = std::move(made_);
    }
    const MetalError unavailable { MetalError::Code::deviceUnavailable, {} };
    if (!context_)
        return fail(unavailable);
    const QSurfaceFormat made = context_->format();
    if (made.profile() != QSurfaceFormat::CoreProfile || made.version() < qMakePair(3, 3))
        return fail(unavailable);
    surface_ = std::make_unique<QOffscreenSurface>();
    surface_->setFormat(made);
    surface_->create();
    if (!surface_->isValid() || !context_->makeCurrent(surface_.get()))
        return fail(unavailable);
    auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context_.get());
    if (gl == nullptr || !gl->initializeOpenGLFunctions())
        return fail(unavailable);
    auto compiled = GlGpuDevice::compilePrograms(*gl);
    if (!compiled)
        return fail(compiled.error());
    programs = std::move(*compiled);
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
