#include "Marrowick/View/Gpu/GlGpuDevice.h"

#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>

#include <algorithm>
#include <bit>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    // The vertex stage built with INSTANCED: a cell's record as one instance's attributes.
    bool instanced = false;
};

// Pipeline order as the renderer names them: text, text gray, cell text, cell text gray, colour,
// cell colour; then the cell pipelines drawn instanced, in the same order; then the clear.
constexpr std::array<PipelineSource, GlPrograms::count> pipelineSources { {
    { GpuPipeline::text, "terminal_text_vertex", "terminal_text_fragment" },
    { GpuPipeline::textGray, "terminal_text_vertex", "terminal_text_fragment_gray" },
    { GpuPipeline::cellText, "terminal_cell_text_vertex", "terminal_text_fragment" },
    { GpuPipeline::cellTextGray, "terminal_cell_text_vertex", "terminal_text_fragment_gray" },
    { GpuPipeline::color, "terminal_color_vertex", "terminal_color_fragment" },
    { GpuPipeline::cellColor, "terminal_cell_color_vertex", "terminal_color_fragment" },
    { GpuPipeline::cellText, "terminal_cell_text_vertex", "terminal_text_fragment", true },
    { GpuPipeline::cellTextGray, "terminal_cell_text_vertex", "terminal_text_fragment_gray", true },
    { GpuPipeline::cellColor, "terminal_cell_color_vertex", "terminal_color_fragment", true },
    { GpuPipeline::color, "terminal_clear_vertex", "terminal_clear_fragment" },
} };

bool isCellPipeline(GpuPipeline pipeline)
{
    return pipeline == GpuPipeline::cellText || pipeline == GpuPipeline::cellTextGray || pipeline == GpuPipeline::cellColor;
}

// Four-float texels a cell record takes in its buffer texture.
int texelsPerCell(GpuPipeline pipeline)
{
    return pipeline == GpuPipeline::cellColor ? static_cast<int>(sizeof(ColorCell) / 16) : static_cast<int>(sizeof(TextCell) / 16);
}

bool isTextPipeline(GpuPipeline pipeline)
{
    return pipeline == GpuPipeline::text || pipeline == GpuPipeline::textGray || pipeline == GpuPipeline::cellText
        || pipeline == GpuPipeline::cellTextGray;
}

} // namespace

std::size_t GlPrograms::slot(GpuPipeline pipeline, bool instanced)
{
    if (!instanced || !isCellPipeline(pipeline))
        return static_cast<std::size_t>(pipeline);
    return pipeline == GpuPipeline::cellText ? 6 : pipeline == GpuPipeline::cellTextGray ? 7 : 8;
}

const std::array<const char*, 9>& GlGpuDevice::requiredFunctions()
{
    static const std::array<const char*, 9> names { "terminal_text_vertex", "terminal_cell_text_vertex",
        "terminal_text_fragment", "terminal_text_fragment_gray", "terminal_color_vertex", "terminal_cell_color_vertex",
        "terminal_clear_vertex", "terminal_color_fragment", "terminal_clear_fragment" };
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
    GLint texels = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &texels);
    device->maxCellTexels_ = std::max<GLint>(texels, 0);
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
    // Each stage as it is, and the cell vertex stages once more built with INSTANCED (defined
    // after the #version line, which must come first).
    std::vector<std::pair<std::string, bool>> stages;
    for (const char* name : requiredFunctions())
        stages.emplace_back(name, false);
    for (const PipelineSource& source : pipelineSources) {
        if (source.instanced && std::ranges::find(stages, std::pair<std::string, bool>(source.vertex, true)) == stages.end())
            stages.emplace_back(source.vertex, true);
    }
    const auto stageKey = [](const std::string& name, bool instanced) { return instanced ? name + "#instanced" : name; };
    for (const auto& [stageName, instanced] : stages) {
        const char* name = stageName.c_str();
        const bool vertex = QByteArray(name).endsWith("_vertex");
        const GLuint shader = gl->glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
        QByteArray text = sources.at(stageName).toUtf8();
        if (instanced)
            text.insert(text.indexOf('\n') + 1, "#define INSTANCED\n");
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
        shaders.emplace(stageKey(stageName, instanced), shader);
    }

    auto programs = std::make_shared<GlPrograms>();
    const auto dropPrograms = [&] {
        for (const GlPrograms::Program& program : programs->programs) {
            if (program.id != 0)
                gl->glDeleteProgram(program.id);
        }
    };
    for (std::size_t index = 0; index < pipelineSources.size(); ++index) {
        const PipelineSource& source = pipelineSources[index];
        const GLuint program = gl->glCreateProgram();
        gl->glAttachShader(program, shaders.at(stageKey(source.vertex, source.instanced)));
        gl->glAttachShader(program, shaders.at(source.fragment));
        gl->glLinkProgram(program);
        GLint ok = 0;
        gl->glGetProgramiv(program, GL_LINK_STATUS, &ok);
        GlPrograms::Program& slot = programs->programs[index];
        slot.id = program;
        if (!ok) {
            dropShaders();
            dropPrograms();
            return std::unexpected(MetalError { MetalError::Code::pipelineCreationFailed, QStringLiteral("text/color/cell") });
        }
        slot.viewportLocation = gl->glGetUniformLocation(program, "viewportSize");
        slot.atlasLocation = gl->glGetUniformLocation(program, "atlas");
        slot.clearColorLocation = gl->glGetUniformLocation(program, "clearColor");
        // Cell records are read from a buffer texture on unit 1; the atlas is on unit 0.
        if (const GLint cells = gl->glGetUniformLocation(program, "cells"); cells >= 0) {
            gl->glUseProgram(program);
            gl->glUniform1i(cells, 1);
            gl->glUseProgram(0);
        }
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
    for (const auto& [id, record] : buffers_) {
        if (record.cellTexture != 0)
            gl_->glDeleteTextures(1, &record.cellTexture);
    }
    // The programs stay: other views draw with them.
    if (vertexArray_ != 0)
        gl_->glDeleteVertexArrays(1, &vertexArray_);
}

void GlGpuDevice::current()
{
    if (ensureCurrent_)
        ensureCurrent_();
}

GpuTextureId GlGpuDevice::createTexture(GpuTextureFormat format, int width, int height, GpuTextureFilter filter)
{
    current();
    GLuint texture = 0;
    gl_->glGenTextures(1, &texture);
    if (texture == 0)
        return 0;
    gl_->glBindTexture(GL_TEXTURE_2D, texture);
    const GLint sampling = filter == GpuTextureFilter::nearest ? GL_NEAREST : GL_LINEAR;
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampling);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampling);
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
    // Colour pixels keep their bytes (B, G, R, A) in the red, green, blue and alpha channels: copied
    // as they are, and read in that order by the shader. (A texture stored B, G, R, A drew wrong
    // through Mesa's software driver's rectangle path.)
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
    gl_->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(storageLength(length)), nullptr, GL_DYNAMIC_DRAW);
    buffers_[buffer] = BufferRecord { length, 0 };
    return buffer;
}

std::size_t GlGpuDevice::storageLength(std::size_t length)
{
    // Mesa's software driver compiles its vertex code once more for each kind of buffer texture a
    // draw reads, and takes the kind from the buffer's size: a power of two or not, and whether
    // bits 8 to 15 of the size are all zero. Compiling takes tens of milliseconds on the main
    // thread, in the middle of a frame: every buffer is made one kind, the kind drawn once when the
    // context is made, so no frame compiles.
    std::size_t size = (length + 15) / 16 * 16;
    if (((size >> 8) & 0xff) == 0)
        size += 256;
    if (std::has_single_bit(size))
        size += 16;
    return size;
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
    if (const auto found = buffers_.find(buffer); found != buffers_.end()) {
        if (found->second.cellTexture != 0) {
            if (boundCellTexture_ == found->second.cellTexture)
                boundCellTexture_ = 0;
            gl_->glDeleteTextures(1, &found->second.cellTexture);
        }
        buffers_.erase(found);
    }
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

std::unique_ptr<QOpenGLFramebufferObject> GlGpuDevice::makeTarget(const QSize& size)
{
    auto target = std::make_unique<QOpenGLFramebufferObject>(size);
    if (!target->isValid())
        return target;
    // Stored B, G, R, A, the window's byte order: a frame reads back without converting. Mesa's
    // software driver also draws a cell's two triangles as one rectangle only into such a
    // framebuffer, which halves a full frame's time there. A driver that cannot render to it keeps
    // the framebuffer as made.
    auto* gl = QOpenGLContext::currentContext()->functions();
    GLint bound = 0;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    gl->glBindTexture(GL_TEXTURE_2D, target->texture());
    while (gl->glGetError() != GL_NO_ERROR) { }
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.width(), size.height(), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, target->handle());
    if (gl->glGetError() != GL_NO_ERROR || gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    return target;
}

void GlGpuDevice::beginFrame(int width, int height, const Float4& clearColor)
{
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
    gl_->glDisable(GL_SCISSOR_TEST);
    beginFrameState(width, height);
    gl_->glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    gl_->glClear(GL_COLOR_BUFFER_BIT);
    gl_->glEnable(GL_BLEND);
}

void GlGpuDevice::beginFrameState(int width, int height)
{
    gl_->glViewport(0, 0, width, height);
    gl_->glDisable(GL_DEPTH_TEST);
    gl_->glDisable(GL_STENCIL_TEST);
    gl_->glDisable(GL_CULL_FACE);
    gl_->glDisable(GL_FRAMEBUFFER_SRGB);
    gl_->glBlendEquation(GL_FUNC_ADD);
    gl_->glBindVertexArray(vertexArray_);
    gl_->glActiveTexture(GL_TEXTURE0);
    attributeLayout_.reset();
    arraysOff_ = false;
    boundProgram_.reset();
    boundCellTexture_ = 0;
}

void GlGpuDevice::beginPartialFrame(int width, int height, const Float4& clearColor, int bottom, int top)
{
    // The scissor bounds the clear and every draw until the frame ends. The framebuffer holds
    // the top row first (the vertex stages turn y over), so the band is counted from its top.
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
    gl_->glEnable(GL_SCISSOR_TEST);
    gl_->glScissor(0, height - top, width, std::max(0, top - bottom));
    beginFrameState(width, height);
    // Cleared by drawing the colour over the band: its own program reads no array, but the
    // arrays a last frame left on would still be fetched.
    disableArrays();
    gl_->glDisable(GL_BLEND);
    useProgram(GlPrograms::clearSlot);
    gl_->glUniform4f(programs_->programs[GlPrograms::clearSlot].clearColorLocation, clearColor[0], clearColor[1],
        clearColor[2], clearColor[3]);
    gl_->glDrawArrays(GL_TRIANGLES, 0, verticesPerCell);
    gl_->glEnable(GL_BLEND);
}

void GlGpuDevice::disableArrays()
{
    if (arraysOff_)
        return;
    for (GLuint location = 0; location < 5; ++location)
        gl_->glDisableVertexAttribArray(location);
    attributeLayout_.reset();
    arraysOff_ = true;
}

void GlGpuDevice::setPipeline(GpuPipeline pipeline, const Float2& viewport)
{
    pipeline_ = pipeline;
    viewport_ = viewport;
    // A cell pipeline's program depends on its draw's buffer: bound by the draw.
    boundProgram_.reset();
    if (!isCellPipeline(pipeline))
        useProgram(GlPrograms::slot(pipeline, false));
    // Text pipelines take premultiplied colour, colour pipelines straight colour.
    gl_->glBlendFuncSeparate(isTextPipeline(pipeline) ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
        GL_ONE_MINUS_SRC_ALPHA);
}

void GlGpuDevice::useProgram(std::size_t slot)
{
    if (boundProgram_ == slot)
        return;
    boundProgram_ = slot;
    const GlPrograms::Program& program = programs_->programs[slot];
    gl_->glUseProgram(program.id);
    gl_->glUniform2f(program.viewportLocation, viewport_[0], viewport_[1]);
    if (program.atlasLocation >= 0)
        gl_->glUniform1i(program.atlasLocation, 0);
}

bool GlGpuDevice::drawCellsFromTexture(std::uint32_t buffer, std::int64_t count)
{
    // A software driver runs its whole vertex pipeline once for each instance: cells are drawn as
    // one list of vertices instead, each reading its record from the buffer through a texture.
    const auto found = buffers_.find(buffer);
    if (found == buffers_.end())
        return false;
    BufferRecord& record = found->second;
    const std::int64_t texels = static_cast<std::int64_t>(record.length / 16);
    if (texels > maxCellTexels_ || count > texels / texelsPerCell(pipeline_))
        return false;
    const bool made = record.cellTexture == 0;
    if (made) {
        gl_->glGenTextures(1, &record.cellTexture);
        if (record.cellTexture == 0)
            return false;
    }
    if (made || boundCellTexture_ != record.cellTexture) {
        gl_->glActiveTexture(GL_TEXTURE1);
        gl_->glBindTexture(GL_TEXTURE_BUFFER, record.cellTexture);
        if (made)
            gl_->glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, buffer);
        gl_->glActiveTexture(GL_TEXTURE0);
        boundCellTexture_ = record.cellTexture;
    }
    useProgram(GlPrograms::slot(pipeline_, false));
    // No array may stay on: it would be read for every vertex, past its buffer's end.
    disableArrays();
    // Mesa's software driver cuts a draw into runs of at most 4,096 vertices and draws two triangles
    // as one rectangle only within a run that is whole rectangles: draws of whole cells that fit.
    constexpr std::int64_t cellsPerDraw = 4096 / verticesPerCell;
    for (std::int64_t first = 0; first < count; first += cellsPerDraw) {
        const std::int64_t cells = std::min(cellsPerDraw, count - first);
        gl_->glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first * verticesPerCell),
            static_cast<GLsizei>(cells * verticesPerCell));
    }
    ++cellDrawsFromTexture_;
    return true;
}

void GlGpuDevice::setTexture(GpuTextureId texture)
{
    gl_->glBindTexture(GL_TEXTURE_2D, texture);
}

void GlGpuDevice::draw(std::uint32_t buffer, std::int64_t count)
{
    if (count <= 0)
        return;
    if (isCellPipeline(pipeline_)) {
        if (drawCellsFromTexture(buffer, count))
            return;
        useProgram(GlPrograms::slot(pipeline_, true));
    }
    gl_->glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Which arrays are on and their divisors depend on the pipeline only: set again only when it
    // changes. The pointers follow each draw's buffer.
    const bool layoutChanged = !attributeLayout_ || *attributeLayout_ != pipeline_;
    if (layoutChanged) {
        for (GLuint location = 0; location < 5; ++location)
            gl_->glDisableVertexAttribArray(location);
        attributeLayout_ = pipeline_;
        arraysOff_ = false;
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
    if (boundCellTexture_ != 0) {
        gl_->glActiveTexture(GL_TEXTURE1);
        gl_->glBindTexture(GL_TEXTURE_BUFFER, 0);
        gl_->glActiveTexture(GL_TEXTURE0);
        boundCellTexture_ = 0;
    }
    gl_->glDisable(GL_BLEND);
    gl_->glDisable(GL_SCISSOR_TEST);
}

} // namespace Marrowick
