// Frame time of a full redraw of a 150 x 50 screen into an image: mixed palette and direct
// colours, bold, italic, dim, inverse, every underline kind, strikethrough, wide characters, box
// drawing and blocks; and the same screen of plain text for comparison.
#include "Marrowick/View/TerminalView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using namespace Marrowick;

namespace {

// Both screen builders address cells on this grid, makeView sizes the view to it, and redraw
// refuses to time any other. Changing either number changes the amount of work behind the result,
// so figures taken before and after no longer compare.
constexpr int screenCols = 150;
constexpr int screenRows = 50;

// A fixed pseudo-random sequence, so every run draws the same screen.
class Sequence {
public:
    // Returns a value in [0, bound); bound must not be zero. The low eight bits are dropped
    // because they repeat with short periods in a generator that wraps at 2^32. The first call
    // gives state 87628868, shifted to 342300, and with 14 words that picks index 0, "build".
    std::uint32_t next(std::uint32_t bound)
    {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) % bound;
    }

private:
    std::uint32_t state_ = 12345;
};

std::string mixedScreen()
{
    struct Word {
        const char* text;
        // Cells taken on screen, not bytes: the two ideographs are six bytes but four columns, and
        // a combining accent adds none. A wrong count would let a row run past the edge.
        int columns;
    };
    static const Word words[] = { { "build", 5 }, { "terminal", 8 }, { "make:", 5 }, { "warning", 7 }, { "0x7ffd", 6 },
        { "src/main.cpp", 12 }, { "ok", 2 }, { "--", 2 }, { "\u4e2d\u6587", 4 }, { "\u2500\u2500\u2500\u2500", 4 },
        { "\u2502", 1 }, { "\u2588\u2593\u2592\u2591", 4 }, { "\u03bb", 1 }, { "e\u0301t\u00e9", 3 } };
    static const char* const styles[] = { "0", "1", "3", "2", "7", "9", "4", "4:2", "4:3", "4:4", "4:5", "1;3" };
    Sequence random;
    std::string text;
    for (int row = 0; row < screenRows; ++row) {
        text += "\x1b[" + std::to_string(row + 1) + ";1H";
        int col = 0;
        for (;;) {
            const Word& word = words[random.next(std::size(words))];
            // The 1 is the space after each word. At column 140 "src/main.cpp" needs 13 cells, 153
            // in all, so the row ends there even if a shorter word would fit.
            if (col + word.columns + 1 > screenCols)
                break;
            // The leading 0 clears the previous word's attributes, so the colour has to be written
            // after the style.
            text += "\x1b[0;" + std::string(styles[random.next(std::size(styles))]) + "m";
            switch (random.next(4)) {
            case 0:
                text += "\x1b[38;5;" + std::to_string(random.next(256)) + "m";
                break;
            case 1:
                text += "\x1b[38;2;" + std::to_string(random.next(256)) + ";" + std::to_string(random.next(256)) + ";"
                    + std::to_string(random.next(256)) + "m";
                break;
            case 2:
                text += "\x1b[3" + std::to_string(random.next(8)) + ";4" + std::to_string(random.next(8)) + "m";
                break;
            default:
                text += "\x1b[48;5;" + std::to_string(random.next(256)) + "m";
                break;
            }
            text += std::string(word.text) + " ";
            col += word.columns + 1;
        }
        // Covers the cells left over after the last word, on a background set afresh.
        text += "\x1b[0;44m\x1b[K";
    }
    return text;
}

std::string plainScreen()
{
    std::string text;
    for (int row = 0; row < screenRows; ++row) {
        text += "\x1b[" + std::to_string(row + 1) + ";1H";
        // Runs from '!' to 'z', never a space, and shifts by seven per row: row 1, column 85 gives
        // 92 % 90 = 2, a '#'.
        for (int col = 0; col < screenCols; ++col)
            text += static_cast<char>('!' + (row * 7 + col) % 90);
    }
    return text;
}

// A view holding exactly 150 x 50 cells of the default font.
std::unique_ptr<TerminalView> makeView(const std::string& content)
{
    // This first size is provisional, as the cell size is read from the view itself.
    auto view = std::make_unique<TerminalView>(QRect(0, 0, 400, 300));
    const QSizeF cell = *view->cellDimension();
    const QSize size(static_cast<int>(screenCols * cell.width() + TerminalView::scrollerWidth),
        static_cast<int>(screenRows * cell.height()));
    view->resize(size);
    view->resizeTerminalToFrame(size);
    // Fed only after the resize, so the cursor addresses meet the final grid.
    view->feed(content);
    return view;
}

void redraw(benchmark::State& state, const std::string& content)
{
    auto view = makeView(content);
    // Truncating the pixel size in makeView could cost a column or row.
    if (view->getTerminal().cols() != screenCols || view->getTerminal().rows() != screenRows) {
        state.SkipWithError("the view did not take 150 x 50 cells");
        return;
    }
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    const QRectF all(view->rect());
    // The first frame shapes every distinct cell; frames after it are what the figure is about.
    {
        QPainter painter(&image);
        view->drawRows(painter, all, view->getTerminal().displayBuffer().yDisp());
    }
    for (auto _ : state) {
        QPainter painter(&image);
        view->drawRows(painter, all, view->getTerminal().displayBuffer().yDisp());
        // Ends painting before the pixels are read; constBits does not detach the image, so no
        // copy is timed.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cells"] = screenCols * screenRows;
}

void BM_FullRedrawMixedAttributes(benchmark::State& state)
{
    redraw(state, mixedScreen());
}

void BM_FullRedrawPlainText(benchmark::State& state)
{
    redraw(state, plainScreen());
}

} // namespace

BENCHMARK(BM_FullRedrawMixedAttributes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FullRedrawPlainText)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    // Must run before QApplication, which picks its platform plugin on construction; a value
    // already set wins.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
