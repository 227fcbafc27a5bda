// Main-thread CPU time per frame of a 150 x 50 screen, drawn with OpenGL and with QPainter: a full
// redraw (every row built again; the build alone also per cell, for coloured words and for plain
// lines), also shown in the window, one changed row, and a screen of glyphs
// never drawn before; a keystroke's own cost (key event to the pty, echo to the frame submitted,
// echo shown on both paths); the frames of a flood of mixed scripts on both paths (the first and the worst); and
// how many frames a steady screen draws in five seconds. The GL
// figures need an X display with OpenGL: run it under `xvfb-run -a` (Mesa's llvmpipe). Times are the main thread's own CPU time (the GPU's, or
// llvmpipe's threads', are not the application's), taken with the previous frame finished.
#include "Marrowick/Core/Utf8.h"
#include "Marrowick/View/Gpu/GlRenderContext.h"
#include "Marrowick/View/MetalTerminalRenderer.h"
#include "Marrowick/View/TerminalGpuView.h"
#include "Marrowick/View/LocalProcessTerminalView.h"
#include "Marrowick/View/TerminalView.h"

#include <QKeyEvent>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace Marrowick;

namespace {

constexpr int screenCols = 150;
constexpr int screenRows = 50;

double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The same numbers below a bound on every run, from a seed.
class Numbers {
public:
    explicit Numbers(std::uint32_t seed) : state_(seed) { }
    std::uint32_t operator()(std::uint32_t bound)
    {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) % bound;
    }

private:
    std::uint32_t state_;
};

// Coloured words on every row, as a build log looks.
std::string screenText()
{
    std::string text;
    Numbers next(12345);
    static const char* const words[] = { "build", "terminal", "make:", "warning", "src/main.cpp", "ok", "--", "0x7ffd",
        "\u2500\u2500\u2500", "\u2588\u2593", "\u4e2d\u6587" };
    for (int row = 0; row < screenRows; ++row) {
        text += "\x1b[" + std::to_string(row + 1) + ";1H";
        int col = 0;
        for (;;) {
            const std::string word = words[next(std::size(words))];
            if (col + 13 > screenCols)
                break;
            text += "\x1b[0;3" + std::to_string(next(8)) + (next(3) == 0 ? ";1" : "") + "m" + word + " ";
            col += 13;
        }
    }
    return text;
}

// Lines of plain text in the default colours, as a log or a source file shows: lengths from a
// few cells to nearly the whole row, one run each.
std::string plainLinesText()
{
    std::string text;
    Numbers next(4242);
    static const char* const words[] = { "static", "const", "auto", "return", "std::vector<int>", "value", "=", "{",
        "}", "if", "(count", ">", "0)", "//", "the", "line", "of", "text", "42;", "nullptr" };
    for (int row = 0; row < screenRows; ++row) {
        text += "\x1b[" + std::to_string(row + 1) + ";1H\x1b[0m";
        const int length = 8 + static_cast<int>(next(screenCols - 12));
        std::string line(next(4) * 4, ' ');
        while (static_cast<int>(line.size()) < length)
            line += std::string(words[next(std::size(words))]) + " ";
        text += line.substr(0, static_cast<std::size_t>(length));
    }
    return text;
}

struct Window {
    QWidget host;
    TerminalView* view = nullptr;
};

std::unique_ptr<Window> makeWindow(bool gpu)
{
    auto window = std::make_unique<Window>();
    window->view = new TerminalView(QRect(0, 0, 400, 300), std::nullopt, &window->host);
    TerminalView& view = *window->view;
    const QSizeF cell = *view.cellDimension();
    const QSize size(static_cast<int>(screenCols * cell.width() + TerminalView::scrollerWidth),
        static_cast<int>(screenRows * cell.height()));
    window->host.resize(size);
    view.setGeometry(QRect(QPoint(0, 0), size));
    view.getTerminal().setCursorStyle(CursorStyle::steadyBlock);
    window->host.show();
    view.feed(screenText());
    if (gpu) {
        if (!view.setMetalRendererEnabled(true))
            return nullptr;
        QElapsedTimer waited;
        waited.start();
        while ((view.metalView()->renderer() == nullptr || view.metalView()->framesDrawn() == 0) && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (view.metalView()->renderer() == nullptr)
            return nullptr;
    }
    QCoreApplication::processEvents();
    return window;
}

QOpenGLContext* context()
{
    return QOpenGLContext::currentContext();
}

// A window on the GL path; none, with the benchmark marked skipped, without OpenGL.
std::unique_ptr<Window> makeGlWindow(benchmark::State& state)
{
    auto window = makeWindow(true);
    if (!window)
        state.SkipWithError("no OpenGL 3.3 core context (run under xvfb-run -a)");
    return window;
}

// The view of a window on the GL path, its GL view and their renderer.
struct GlParts {
    TerminalView& view;
    TerminalGpuView& gl;
    MetalTerminalRenderer& renderer;
};

GlParts glParts(const Window& window)
{
    TerminalGpuView& gl = *window.view->metalView();
    return { *window.view, gl, *gl.renderer() };
}

// Main-thread CPU time of `work`, which ends in a GL frame; the GPU finishes outside the timing.
template <typename Work>
double timedGlFrame(MetalTerminalRenderer& renderer, Work&& work)
{
    const double start = threadSeconds();
    work();
    const double elapsed = threadSeconds() - start;
    context()->functions()->glFinish();
    renderer.checkFrameCompletion();
    return elapsed;
}

// One GL frame as paintGL draws it, timed on the main thread; the GPU finishes outside the timing.
// `buildOnly` times the renderer's own work (the frame build: rows, glyphs, cursor) without the
// GL calls, whose cost on llvmpipe includes vertex processing a GPU would do.
void glFrames(benchmark::State& state, bool oneRow, bool buildOnly = false,
    MetalBufferingMode mode = MetalBufferingMode::perRowPersistent, const std::string& screen = {})
{
    auto window = makeGlWindow(state);
    if (!window)
        return;
    auto [view, gl, renderer] = glParts(*window);
    if (!screen.empty()) {
        view.feed("\x1b[2J" + screen);
        QCoreApplication::processEvents();
    }
    double seconds = 0;
    view.setMetalBufferingMode(mode);
    const int width = gl.width();
    const int height = gl.height();
    int n = 0;
    for (auto _ : state) {
        GlRenderContext::shared().makeCurrent();
        if (oneRow) {
            const std::string change = "\x1b[25;1H\x1b[3" + std::to_string(n++ % 8) + "mchanged row";
            view.getTerminal().feed(std::span(reinterpret_cast<const std::uint8_t*>(change.data()), change.size()));
            view.addMetalDirtyRange(Terminal::RowRange { view.getTerminal().displayBuffer().yDisp() + 24,
                view.getTerminal().displayBuffer().yDisp() + 24 });
        } else {
            view.redrawAll();
        }
        const double elapsed = timedGlFrame(renderer, [&] {
            if (buildOnly) {
                const DrawData data = renderer.buildDrawData(renderer.frameScale());
                benchmark::DoNotOptimize(data.rows.data());
            } else {
                renderer.draw(width, height);
            }
        });
        seconds += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.counters["rowsBuilt"] = static_cast<double>(renderer.rowsBuiltLastFrame());
    // The frame's time over its rows' cells.
    const double cells = static_cast<double>(renderer.rowsBuiltLastFrame()) * screenCols;
    if (cells > 0 && state.iterations() > 0)
        state.counters["nsPerCell"] = seconds * 1e9 / static_cast<double>(state.iterations()) / cells;
}

std::string mixedScriptsText(std::size_t bytes);

void painterFrames(benchmark::State& state, bool oneRow, const std::string& screen = {})
{
    auto window = makeWindow(false);
    TerminalView& view = *window->view;
    if (!screen.empty())
        view.feed("\x1b[2J\x1b[H" + screen);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    const QSizeF cell = *view.cellDimension();
    const QRectF area = oneRow ? QRectF(0, 24 * cell.height(), view.width(), cell.height()) : QRectF(view.rect());
    {
        QPainter painter(&image);
        view.drawRows(painter, QRectF(view.rect()), view.getTerminal().displayBuffer().yDisp());
    }
    for (auto _ : state) {
        const double start = threadSeconds();
        QPainter painter(&image);
        view.drawRows(painter, area, view.getTerminal().displayBuffer().yDisp());
        painter.end();
        state.SetIterationTime(threadSeconds() - start);
    }
}

// Main-thread CPU time of a whole screen redrawn and shown in the window, as while output streams:
// the frame drawn (on GL built, encoded and read back) and the view's region painted and flushed to
// the X server.
void shownFrames(benchmark::State& state, bool gpu)
{
    auto window = makeWindow(gpu);
    if (!window) {
        state.SkipWithError("no OpenGL 3.3 core context (run under xvfb-run -a)");
        return;
    }
    TerminalView& view = *window->view;
    for (auto _ : state) {
        const double start = threadSeconds();
        if (gpu)
            view.redrawAll();
        else
            view.update();
        QCoreApplication::processEvents();
        state.SetIterationTime(threadSeconds() - start);
    }
}

// Main-thread CPU time of a keystroke: the key event through the keyboard encoding to the bytes
// written to the pseudo-terminal of a program that reads them.
void BM_KeyPressToPty(benchmark::State& state)
{
    QWidget host;
    auto* view = new LocalProcessTerminalView(QRect(0, 0, 800, 600), &host);
    host.resize(800, 600);
    host.show();
    view->startProcess("/bin/sh", { "-c", "stty raw -echo; exec cat >/dev/null" });
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        const double start = threadSeconds();
        QCoreApplication::sendEvent(view, &press);
        QCoreApplication::sendEvent(view, &release);
        state.SetIterationTime(threadSeconds() - start);
        QCoreApplication::processEvents();
    }
}

// Main-thread CPU time from an echoed character to its GL frame submitted: the bytes fed, the
// display update, the frame built and encoded (one row and the caret changed).
void BM_EchoToGlFrame(benchmark::State& state)
{
    auto window = makeGlWindow(state);
    if (!window)
        return;
    auto [view, gl, renderer] = glParts(*window);
    view.feed("\x1b[25;1H");
    int n = 0;
    for (auto _ : state) {
        GlRenderContext::shared().makeCurrent();
        const char echo[2] = { static_cast<char>('a' + n++ % 26), 0 };
        state.SetIterationTime(timedGlFrame(renderer, [&] {
            view.feed(std::string_view(echo, 1));
            view.performDisplayUpdate();
            renderer.draw(gl.width(), gl.height());
        }));
        if (n % 100 == 0)
            view.feed("\r");
    }
}

// Main-thread CPU time of an echoed character on its way to the screen, as a keystroke after a
// pause goes: fed, the display updated, the frame drawn (on GL built, encoded and read back) and
// the changed region painted and flushed to the X server. Keys come a frame interval apart, so no
// update waits for the coalescing.
void echoShown(benchmark::State& state, bool gpu)
{
    auto window = makeWindow(gpu);
    if (!window) {
        state.SkipWithError("no OpenGL 3.3 core context (run under xvfb-run -a)");
        return;
    }
    TerminalView& view = *window->view;
    view.feed("\x1b[25;1H");
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    int n = 0;
    for (auto _ : state) {
        QThread::msleep(17);
        const char echo[1] = { static_cast<char>('a' + n++ % 26) };
        const double start = threadSeconds();
        view.feed(std::string_view(echo, 1));
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
        state.SetIterationTime(threadSeconds() - start);
        if (n % 100 == 0)
            view.feed("\r");
    }
}

void BM_EchoShownGl(benchmark::State& state) { echoShown(state, true); }
void BM_EchoShownPainter(benchmark::State& state) { echoShown(state, false); }
// One GL frame of a whole screen of CJK ideographs and Hangul never drawn before, as while a stream
// of them scrolls by: every cell shaped and its glyph drawn into the atlas (which fills and starts
// again about every fourth screen, as it does under such a stream). Nine screens in all: the
// characters run out after ten, and a process's font caches would have seen them.
void BM_GlScreenOfNewGlyphs(benchmark::State& state)
{
    auto window = makeGlWindow(state);
    if (!window)
        return;
    auto [view, gl, renderer] = glParts(*window);
    char32_t next = 0x4E00;
    const auto take = [&] {
        const char32_t code = next++;
        if (next == 0xA000)
            next = 0xAC00;
        else if (next == 0xD7A4)
            next = 0x3400;
        else if (next == 0x4DC0)
            next = 0x4E00;
        return code;
    };
    for (auto _ : state) {
        std::string screen;
        for (int row = 0; row < screenRows; ++row) {
            screen += "\x1b[" + std::to_string(row + 1) + ";1H";
            for (int col = 0; col + 2 <= screenCols; col += 2) {
                const char32_t code = take();
                screen += static_cast<char>(0xE0 | (code >> 12));
                screen += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                screen += static_cast<char>(0x80 | (code & 0x3F));
            }
        }
        view.getTerminal().feed(std::span(reinterpret_cast<const std::uint8_t*>(screen.data()), screen.size()));
        view.redrawAll();
        GlRenderContext::shared().makeCurrent();
        state.SetIterationTime(timedGlFrame(renderer, [&] { renderer.draw(gl.width(), gl.height()); }));
    }
}

void BM_GlFullRedraw(benchmark::State& state) { glFrames(state, false); }
void BM_GlFullRedrawBuildOnly(benchmark::State& state) { glFrames(state, false, true); }
void BM_GlPlainLinesBuildOnly(benchmark::State& state)
{
    glFrames(state, false, true, MetalBufferingMode::perRowPersistent, plainLinesText());
}
void BM_GlFullRedrawAggregated(benchmark::State& state) { glFrames(state, false, false, MetalBufferingMode::perFrameAggregated); }
void BM_GlOneChangedRowBuildOnly(benchmark::State& state) { glFrames(state, true, true); }
void BM_GlOneChangedRow(benchmark::State& state) { glFrames(state, true); }
void BM_PainterFullRedraw(benchmark::State& state) { painterFrames(state, false); }
// A screen of mixed scripts (a screen's worth of the flood's lines, CJK and emoji among them).
void BM_PainterMixedScriptsRedraw(benchmark::State& state) { painterFrames(state, false, mixedScriptsText(12000)); }
void BM_GlFullRedrawShown(benchmark::State& state) { shownFrames(state, true); }
void BM_PainterFullRedrawShown(benchmark::State& state) { shownFrames(state, false); }
void BM_PainterOneChangedRow(benchmark::State& state) { painterFrames(state, true); }

// Frames a steady screen draws in five seconds of an idle event loop (no output, no input).
void steadyFrames(CursorStyle style, const char* name)
{
    auto window = makeWindow(true);
    if (!window) {
        std::printf("%s: no OpenGL 3.3 core context\n", name);
        return;
    }
    window->view->getTerminal().setCursorStyle(style);
    window->view->redrawAll();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const auto before = window->view->metalView()->framesDrawn();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::printf("%s: %lld frames in 5 s\n", name, static_cast<long long>(window->view->metalView()->framesDrawn() - before));
}

// Lines of mixed scripts as a flood of output brings them: CJK, Hangul and kana, Latin with
// combining marks, Greek, Cyrillic, Devanagari, Thai, Arabic and Hebrew, and emoji, each from a
// few hundred characters, as text in those languages uses them: many glyphs never drawn before
// in the first frames, fewer and fewer after them.
std::string mixedScriptsText(std::size_t bytes)
{
    Numbers next(2718);
    struct Range {
        char32_t first;
        std::uint32_t count;
    };
    static const Range ranges[] = { { 0x4E00, 600 }, { 0xAC00, 400 }, { 0x3041, 86 }, { 0x30A1, 90 }, { 0x0041, 26 },
        { 0x0061, 26 }, { 0x0391, 25 }, { 0x0410, 64 }, { 0x0905, 50 }, { 0x0E01, 46 }, { 0x0627, 26 }, { 0x05D0, 27 },
        { 0x1F300, 200 }, { 0x1F600, 80 } };
    std::vector<std::uint8_t> text;
    while (text.size() < bytes) {
        int cells = 0;
        const int width = 60 + static_cast<int>(next(80));
        while (cells < width) {
            const Range& range = ranges[next(std::size(ranges))];
            for (std::uint32_t letters = 1 + next(6); letters > 0; --letters) {
                Utf8::append(text, range.first + next(range.count));
                // Some Latin letters take a combining mark or two.
                if (range.first == 0x0061 && next(3) == 0)
                    Utf8::append(text, 0x0300 + next(0x70));
                cells += range.first >= 0x1100 ? 2 : 1;
            }
            text.push_back(' ');
            ++cells;
        }
        text.push_back('\r');
        text.push_back('\n');
    }
    return std::string(text.begin(), text.end());
}

// The frames a flood of mixed scripts draws, fed in slices as the pty delivers them, each slice
// followed by the display update that draws its frame (on GL; QPainter's asks for a paint) and a
// turn of the event loop (where frames asked for meanwhile are drawn, and QPainter's paints):
// main-thread CPU time of the first display updates and turns, and the worst of any of them,
// which is how long the window stalls.
void mixedScriptsFlood(bool gpu)
{
    const char* const path = gpu ? "GL" : "QPainter";
    auto window = makeWindow(gpu);
    if (!window) {
        std::printf("mixed-scripts flood: no OpenGL 3.3 core context\n");
        return;
    }
    TerminalView& view = *window->view;
    const std::string stream = mixedScriptsText(2 << 20);
    constexpr std::size_t slice = 16 * 1024;
    std::vector<double> frames;
    double worstTurn = 0;
    // The worst frame's display update and turn, and where it came in the flood.
    double worstUpdate = 0;
    double worstUpdateTurn = 0;
    std::size_t worstAt = 0;
    std::int64_t worstGlFrames[2] = {};
    const auto glFrames = [&] { return view.metalView() != nullptr ? view.metalView()->framesDrawn() : 0; };
    for (std::size_t at = 0; at < stream.size(); at += slice) {
        view.feed(std::string_view(stream).substr(at, slice));
        const auto framesBefore = glFrames();
        const double start = threadSeconds();
        view.performDisplayUpdate();
        const double turn = threadSeconds();
        const auto framesInUpdate = glFrames() - framesBefore;
        QCoreApplication::processEvents();
        const double end = threadSeconds();
        if (frames.empty() || end - start > *std::max_element(frames.begin(), frames.end())) {
            worstUpdate = turn - start;
            worstUpdateTurn = end - turn;
            worstAt = frames.size();
            worstGlFrames[0] = framesInUpdate;
            worstGlFrames[1] = glFrames() - framesBefore - framesInUpdate;
        }
        frames.push_back(end - start);
        worstTurn = std::max(worstTurn, end - turn);
    }
    // The frames that come after the last output, until the screen has every glyph.
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 500) {
        const double turn = threadSeconds();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        worstTurn = std::max(worstTurn, threadSeconds() - turn);
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    std::printf("mixed-scripts flood on %s (%zu MiB, %zu display updates, each with its turn): first %.1f %.1f %.1f ms, "
                "worst %.1f ms, median %.2f ms; worst turn of the event loop %.1f ms\n",
        path, stream.size() >> 20, frames.size(), frames[0] * 1e3, frames[1] * 1e3, frames[2] * 1e3, sorted.back() * 1e3,
        sorted[sorted.size() / 2] * 1e3, worstTurn * 1e3);
    std::printf("  worst: display update no. %zu, %.1f ms in the update, %.1f ms in its turn (GL frames drawn: %lld in "
                "the update, %lld in the turn)\n",
        worstAt, worstUpdate * 1e3, worstUpdateTurn * 1e3, static_cast<long long>(worstGlFrames[0]),
        static_cast<long long>(worstGlFrames[1]));
}

} // namespace

BENCHMARK(BM_KeyPressToPty)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_EchoToGlFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_EchoShownGl)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);
BENCHMARK(BM_EchoShownPainter)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);
BENCHMARK(BM_GlScreenOfNewGlyphs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_GlFullRedraw)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GlOneChangedRow)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GlFullRedrawAggregated)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GlFullRedrawBuildOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GlPlainLinesBuildOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GlOneChangedRowBuildOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PainterFullRedraw)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PainterMixedScriptsRedraw)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GlFullRedrawShown)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PainterFullRedrawShown)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PainterOneChangedRow)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    // The driver as the application sets it up.
    GlRenderContext::configureProcess();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    mixedScriptsFlood(true);
    mixedScriptsFlood(false);
    steadyFrames(CursorStyle::steadyBlock, "steady screen, steady cursor");
    steadyFrames(CursorStyle::blinkBlock, "steady screen, blinking cursor");
    return 0;
}
