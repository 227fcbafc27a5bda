#include "Marrowick/View/Gpu/GlGpuDevice.h"

#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>

#include <algorithm>
#include <optional>

static void initGpuShaderResources()
{
    Q_INIT_RESOURCE(GpuShaders);
}

namespace Marrowick {

namespace {

struct PipelineSource {
    GpuPipeline pipeline;
    const char* vertex;
    const char* fragment;
};

// Pipeline order as the renderer names them: text, text gray, cell text, cell text gray, colour,
// cell colour.
constexpr std::array<PipelineSource, 6> pipelineSources { {
    { GpuPipeline::text, "terminal_text_vertex", "terminal_text_fragment" },
    { GpuPipeline::textGray, "terminal_text_vertex", "terminal_text_fragment_gray" },
    { GpuPipeline::cellText, "terminal_cell_text_vertex", "terminal_text_fragment" },
    { GpuPipeline::cellTextGray, "terminal_cell_text_vertex", "terminal_text_fragment_gray" },
    { GpuPipeline::color, "terminal_color_vertex", "terminal_color_fragment" },
    { GpuPipeline::cellColor, "terminal_cell_color_vertex", "terminal_color_fragment" },
} };

bool isCellPipeline(GpuPipeline pipeline)
{
    return pipeline == GpuPipeline::cellText || pipeline == GpuPipeline::cellTextGray || pipeline == GpuPipeline::cellColor;
}

bool isTextPipeline(GpuPipeline pipeline)
{
    return pipeline == GpuPipeline::text || pipeline == GpuPipeline::textGray || pipeline == GpuPipeline::cellText
        || pipeline == GpuPipeline::cellTextGray;
}

} // namespace

const std::array<const char*, 7>& GlGpuDevice::requiredFunctions()
{
    static const std::array<const char*, 7> names { "terminal_text_vertex", "terminal_cell_text_vertex",
        "terminal_text_fragment", "terminal_text_fragment_gray", "terminal_color_vertex", "terminal_cell_color_vertex",
        "terminal_color_fragment" };
    return names;
}

std::optional<QString> GlGpuDevice::shaderSource(const char* function)
{
    static const bool initialised = [] {
        initGpuShaderResources();
        return true;
    }();
    (void)initialised;
    QFile file(QStringLiteral(":/marrowick/shaders/%1.glsl").arg(QLatin1String(function)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

std::expected<std::unique_ptr<GlGpuDevice>, MetalError> GlGpuDevice::create(
    std::function<void()> ensureCurrent, std::shared_ptr<const GlPrograms> programs)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (context == nullptr)
        return std::unexpected(MetalError { MetalError::Code::deviceUnavailable, {} });
    auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context);
    if (gl == nullptr || !gl->initializeOpenGLFunctions())
        return std::unexpected(MetalError { MetalError::Code::deviceUnavailable, {} });
    if (!programs) {
        auto compiled = compilePrograms(*gl);
        if (!compiled)
            return std::unexpected(compiled.error());
        programs = std::move(*compiled);
    }
    std::unique_ptr<GlGpuDevice> device(new GlGpuDevice(gl, std::move(ensureCurrent), std::move(programs)));
    // A vertex array is one of the few objects contexts never share.
    gl->glGenVertexArrays(1, &device->vertexArray_);
    if (device->vertexArray_ == 0)
        return std::unexpected(MetalError { MetalError::Code::commandQueueUnavailable, {} });
    return device;
}

std::expected<std::shared_ptr<const GlPrograms>, MetalError> GlGpuDevice::compilePrograms(QOpenGLFunctions_3_3_Core& glRef)
{
    QOpenGLFunctions_3_3_Core* gl = &glRef;
    // Every stage's source must be there before anything is compiled.
    std::unordered_map<std::string, QString> sources;
    for (const char* name : requiredFunctions()) {
        auto source = shaderSource(name);
        if (!source)
            return std::unexpected(MetalError { MetalError::Code::shaderLibraryMissing, {} });
        sources.emplace(name, *source);
    }
    std::unordered_map<std::string, GLuint> shaders;
    const auto dropShaders = [&] {
        for (const auto& [name, shader] : shaders)
            gl->glDeleteShader(shader);
    };
    for (const char* name : requiredFunctions()) {
        const bool vertex = QByteArray(name).endsWith("_vertex");
        const GLuint shader = gl->glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
        const QByteArray text = sources.at(name).toUtf8();
        const char* data = text.constData();
        gl->glShaderSource(shader, 1, &data, nullptr);
        gl->glCompileShader(shader);
        GLint ok = 0;
        gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            gl->glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
            gl->glDeleteShader(shader);
            dropShaders();
            return std::unexpected(MetalError { MetalError::Code::shaderCompilationFailed,
                QStringLiteral("%1: %2").arg(QLatin1String(name), QString::fromUtf8(log).trimmed()) });
        }
        shaders.emplace(name, shader);
    }

    auto programs = std::make_shared<GlPrograms>();
    const auto dropPrograms = [&] {
        for (const GlPrograms::Program& program : programs->programs) {
            if (program.id != 0)
                gl->glDeleteProgram(program.id);
        }
    };
    for (const PipelineSource& source : pipelineSources) {
        const GLuint program = gl->glCreateProgram();
        gl->glAttachShader(program, shaders.at(source.vertex));
        gl->glAttachShader(program, shaders.at(source.fragment));
        gl->glLinkProgram(program);
        GLint ok = 0;
        gl->glGetProgramiv(program, GL_LINK_STATUS, &ok);
        GlPrograms::Program& slot = programs->programs[static_cast<std::size_t>(source.pipeline)];
        slot.id = program;
        if (!ok) {
            dropShaders();
            dropPrograms();
            return std::unexpected(MetalError { MetalError::Code::pipelineCreationFailed, QStringLiteral("text/color/cell") });
        }
        slot.viewportLocation = gl->glGetUniformLocation(program, "viewportSize");
        slot.atlasLocation = gl->glGetUniformLocation(program, "atlas");
    }
    dropShaders();
    return std::shared_ptr<const GlPrograms>(std::move(programs));
}

GlGpuDevice::GlGpuDevice(
    QOpenGLFunctions_3_3_Core* gl, std::function<void()> ensureCurrent, std::shared_ptr<const GlPrograms> programs)
    : gl_(gl), ensureCurrent_(std::move(ensureCurrent)), programs_(std::move(programs))
{
}

GlGpuDevice::~GlGpuDevice()
{
    current();
    for (const auto& [id, sync] : fences_)
        gl_->glDeleteSync(static_cast<GLsync>(sync));
    // The programs stay: other views draw with them.
    if (vertexArray_ != 0)
        gl_->glDeleteVertexArrays(1, &vertexArray_);
}

void GlGpuDevice::current()
{
    if (ensureCurrent_)
        ensureCurrent_();
}

GpuTextureId GlGpuDevice::createTexture(GpuTextureFormat format, int width, int height)
{
    current();
    GLuint texture = 0;
    gl_->glGenTextures(1, &texture);
    if (texture == 0)
        return 0;
    gl_->glBindTexture(GL_TEXTURE_2D, texture);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    while (gl_->glGetError() != GL_NO_ERROR) { }
    if (format == GpuTextureFormat::r8)
        gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    else
        gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (gl_->glGetError() != GL_NO_ERROR) {
        gl_->glDeleteTextures(1, &texture);
        return 0;
    }
    return texture;
}

void GlGpuDevice::uploadTexture(GpuTextureId texture, GpuTextureFormat format, int x, int y, int width, int height,
    int rowLength, const std::uint8_t* pixels)
{
    current();
    gl_->glBindTexture(GL_TEXTURE_2D, texture);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    // Colour pixels keep their bytes (B, G, R, A) in the red, green, blue and alpha channels, the
    // framebuffer's order: nothing is swizzled on the way in or out.
    gl_->glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, format == GpuTextureFormat::r8 ? GL_RED : GL_RGBA,
        GL_UNSIGNED_BYTE, pixels);
    gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void GlGpuDevice::deleteTexture(GpuTextureId texture)
{
    current();
    GLuint id = texture;
    gl_->glDeleteTextures(1, &id);
}

std::uint32_t GlGpuDevice::createBuffer(std::size_t length)
{
    current();
    GLuint buffer = 0;
    gl_->glGenBuffers(1, &buffer);
    if (buffer == 0)
        return 0;
    gl_->glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gl_->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(length), nullptr, GL_DYNAMIC_DRAW);
    return buffer;
}

void GlGpuDevice::writeBuffer(std::uint32_t buffer, const void* data, std::size_t length)
{
    current();
    gl_->glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gl_->glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(length), data);
}

void GlGpuDevice::deleteBuffer(std::uint32_t buffer)
{
    current();
    GLuint id = buffer;
    gl_->glDeleteBuffers(1, &id);
}

std::uint64_t GlGpuDevice::insertFence()
{
    current();
    GLsync sync = gl_->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (sync == nullptr)
        return 0;
    const std::uint64_t id = nextFence_++;
    fences_.emplace(id, sync);
    return id;
}

bool GlGpuDevice::fenceSignaled(std::uint64_t fence)
{
    const auto found = fences_.find(fence);
    if (found == fences_.end())
        return true;
    current();
    // A zero timeout: the main thread never waits for the GPU.
    const GLenum state = gl_->glClientWaitSync(static_cast<GLsync>(found->second), GL_SYNC_FLUSH_COMMANDS_BIT, 0);
    return state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED || state == GL_WAIT_FAILED;
}

void GlGpuDevice::deleteFence(std::uint64_t fence)
{
    const auto found = fences_.find(fence);
    if (found == fences_.end())
        return;
    current();
    gl_->glDeleteSync(static_cast<GLsync>(found->second));
    fences_.erase(found);
}

void GlGpuDevice::beginFrame(int width, int height, const Float4& clearColor)
{
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
    gl_->glDisable(GL_SCISSOR_TEST);
    beginFrameState(width, height, clearColor);
}

void GlGpuDevice::beginFrameState(int width, int height, const Float4& clearColor)
{
    gl_->glViewport(0, 0, width, height);
    gl_->glDisable(GL_DEPTH_TEST);
    gl_->glDisable(GL_STENCIL_TEST);
    gl_->glDisable(GL_CULL_FACE);
    gl_->glDisable(GL_FRAMEBUFFER_SRGB);
    gl_->glClearColor(clearColor[2], clearColor[1], clearColor[0], clearColor[3]);
    gl_->glClear(GL_COLOR_BUFFER_BIT);
    gl_->glEnable(GL_BLEND);
    gl_->glBlendEquation(GL_FUNC_ADD);
    gl_->glBindVertexArray(vertexArray_);
    gl_->glActiveTexture(GL_TEXTURE0);
    attributeLayout_.reset();
}

void GlGpuDevice::beginPartialFrame(int width, int height, const Float4& clearColor, int bottom, int top)
{
    // The scissor bounds the clear and every draw until the frame ends. The framebuffer holds
    // the top row first (the vertex stages turn y over), so the band is counted from its top.
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
    gl_->glEnable(GL_SCISSOR_TEST);
    gl_->glScissor(0, height - top, width, std::max(0, top - bottom));
    beginFrameState(width, height, clearColor);
}

void GlGpuDevice::setPipeline(GpuPipeline pipeline, const Float2& viewport)
{
    pipeline_ = pipeline;
    const GlPrograms::Program& program = programs_->programs[static_cast<std::size_t>(pipeline)];
    gl_->glUseProgram(program.id);
    gl_->glUniform2f(program.viewportLocation, viewport[0], viewport[1]);
    if (program.atlasLocation >= 0)
        gl_->glUniform1i(program.atlasLocation, 0);
    // Text pipelines take premultiplied colour, colour pipelines straight colour.
    gl_->glBlendFuncSeparate(isTextPipeline(pipeline) ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
        GL_ONE_MINUS_SRC_ALPHA);
}

void GlGpuDevice::setTexture(GpuTextureId texture)
{
    gl_->glBindTexture(GL_TEXTURE_2D, texture);
}

void GlGpuDevice::draw(std::uint32_t buffer, std::int64_t count)
{
    if (count <= 0)
        return;
    gl_->glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Which arrays are on and their divisors depend on the pipeline only: set again only when it
    // changes. The pointers follow each draw's buffer.
    const bool layoutChanged = !attributeLayout_ || *attributeLayout_ != pipeline_;
    if (layoutChanged) {
        for (GLuint location = 0; location < 5; ++location)
            gl_->glDisableVertexAttribArray(location);
        attributeLayout_ = pipeline_;
    }
    const auto attribute = [&](GLuint location, GLint size, GLsizei stride, std::size_t offset, GLuint divisor) {
        if (layoutChanged) {
            gl_->glEnableVertexAttribArray(location);
            gl_->glVertexAttribDivisor(location, divisor);
        }
        gl_->glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    switch (pipeline_) {
    case GpuPipeline::text:
    case GpuPipeline::textGray:
        attribute(0, 2, sizeof(GlyphVertex), offsetof(GlyphVertex, position), 0);
        attribute(1, 2, sizeof(GlyphVertex), offsetof(GlyphVertex, texCoord), 0);
        attribute(2, 4, sizeof(GlyphVertex), offsetof(GlyphVertex, color), 0);
        break;
    case GpuPipeline::color:
        attribute(0, 2, sizeof(ColorVertex), offsetof(ColorVertex, position), 0);
        attribute(2, 4, sizeof(ColorVertex), offsetof(ColorVertex, color), 0);
        break;
    case GpuPipeline::cellText:
    case GpuPipeline::cellTextGray:
        attribute(0, 2, sizeof(TextCell), offsetof(TextCell, position), 1);
        attribute(1, 2, sizeof(TextCell), offsetof(TextCell, size), 1);
        attribute(2, 2, sizeof(TextCell), offsetof(TextCell, texOrigin), 1);
        attribute(3, 2, sizeof(TextCell), offsetof(TextCell, texSize), 1);
        attribute(4, 4, sizeof(TextCell), offsetof(TextCell, color), 1);
        break;
    case GpuPipeline::cellColor:
        attribute(0, 2, sizeof(ColorCell), offsetof(ColorCell, position), 1);
        attribute(1, 2, sizeof(ColorCell), offsetof(ColorCell, size), 1);
        attribute(2, 4, sizeof(ColorCell), offsetof(ColorCell, color), 1);
        break;
    }
    if (isCellPipeline(pipeline_))
        gl_->glDrawArraysInstanced(GL_TRIANGLES, 0, verticesPerCell, static_cast<GLsizei>(count));
    else
        gl_->glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
}

void GlGpuDevice::endFrame()
{
    gl_->glBindVertexArray(0);
    gl_->glUseProgram(0);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl_->glBindTexture(GL_TEXTURE_2D, 0);
    gl_->glDisable(GL_BLEND);
    gl_->glDisable(GL_SCISSOR_TEST);
}

} // namespace Marrowick
