// The GPU path in a real window: the same screen drawn by QPainter and by OpenGL compared cell by
// cell, switching both ways, a move to another window, and a display without OpenGL.

#include "../View/ViewTestSupport.h"

#include "GuiText/CellGlyphCache.h"
#include "Marrowick/Core/Base64.h"
#include "Marrowick/View/BackingStoreSettle.h"
#include "Marrowick/View/CaretView.h"
#include "Marrowick/View/Gpu/GlGpuDevice.h"
#include "Marrowick/View/Gpu/GlRenderContext.h"
#include "Marrowick/View/Gpu/GlyphAtlasSet.h"
#include "Marrowick/View/MetalTerminalRenderer.h"
#include "Marrowick/View/TerminalGpuView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QFontDatabase>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include <sys/resource.h>

extern bool gpuSuiteHasDisplay;

namespace Marrowick {
namespace {

using Testing::processEventsUntil;

constexpr int columns = 40;
constexpr int rows = 16;

// A window holding one terminal view of 40 x 16 cells with a steady block cursor.
class GpuWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gpuSuiteHasDisplay)
            GTEST_SKIP() << "needs Xvfb (scripts/bootstrap installs it)";
        host = std::make_unique<QWidget>();
        view = new TerminalView(QRect(), std::nullopt, host.get());
        const QSizeF cell = *view->cellDimension();
        const QSize size(static_cast<int>(cell.width() * columns + TerminalView::scrollerWidth),
            static_cast<int>(cell.height() * rows));
        view->setGeometry(QRect(QPoint(0, 0), size));
        host->resize(size);
        view->getTerminal().setCursorStyle(CursorStyle::steadyBlock);
        host->show();
        ASSERT_TRUE(processEventsUntil([&] { return host->isVisible() && view->isVisible(); }));
        // The caret drawn focused whatever the window manager-less display says about activation.
        view->setCaretViewTracksFocus(false);
    }

    // Rows with pictures always draw whole, so a fixture for band-only frames leaves them out.
    void feedFixture(bool pictures = true)
    {
        const bool emoji = QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji"));
        std::string text;
        text += "\x1b[31mred \x1b[32mgreen \x1b[1;34mbold blue\x1b[0m \x1b[3mitalic\x1b[0m \x1b[7minverse\x1b[0m\r\n";
        text += "\x1b[41m   \x1b[42m   \x1b[48;2;200;120;30m   \x1b[0m \x1b[38;2;250;200;0mtrue colour\x1b[0m\r\n";
        text += "\x1b[4mline\x1b[0m \x1b[4:2mdouble\x1b[0m \x1b[9mstrike\x1b[0m \x1b[4:3mcurly\x1b[0m\r\n";
        text += "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\xac\xe2\x94\x80\xe2\x94\x90 \xe2\x95\xad\xe2\x94\x80\xe2\x95\xae "
                "\xe2\x95\xb3\xe2\x95\xb1\xe2\x95\xb2 \xe2\x96\x88\xe2\x96\x80\xe2\x96\x84\xe2\x96\x8c\xe2\x96\x90"
                "\xe2\x96\x91\xe2\x96\x92\xe2\x96\x93\r\n";
        text += "\xe2\x94\x82 \xe2\x94\xbc \xe2\x94\x82 CJK \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";
        if (emoji)
            text += " \xf0\x9f\x98\x80";
        text += "\r\n";
        text += "\x1b#3Tall\r\n\x1b#4Tall\r\n\x1b#6Wide\r\n";
        text += "plain text: The quick brown fox 0123456789\r\n";
        if (!pictures) {
            text += "cursor>";
            view->feed(text);
            ASSERT_TRUE(processEventsUntil([&] { return !view->pendingDisplay(); }));
            QCoreApplication::processEvents();
            return;
        }
        // Pictures, each three quarters red over a blue quarter so a picture drawn upside down
        // moves its cell's ink: a kitty image under the text "W", one over "XY", placeholder
        // cells of a virtual placement, and a sixel image of its own size.
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x)
                pixels.insert(pixels.end(), { static_cast<std::uint8_t>(y < 15 ? 230 : 0), 40, static_cast<std::uint8_t>(y < 15 ? 0 : 230), 255 });
        }
        const std::string picture = Base64::encode(pixels);
        text += "W  XY";
        text += "\r\x1b_Ga=T,q=2,f=32,s=20,v=20,i=1,c=2,r=1,z=-1,C=1;" + picture + "\x1b\\";
        text += "\x1b[4G\x1b_Ga=T,q=2,f=32,s=20,v=20,i=2,c=2,r=1,z=0,C=1;" + picture + "\x1b\\";
        text += "\x1b[8G\x1b_Ga=p,q=2,i=2,U=1,c=4,r=1\x1b\\";
        text += "\x1b[38;5;2m\xf4\x8e\xbb\xae\xcc\x85\xcc\x85\xf4\x8e\xbb\xae\xf4\x8e\xbb\xae\xf4\x8e\xbb\xae\x1b[0m ";
        text += "\x1bPq#1;2;90;15;0#2;2;0;15;90#1!16~-!16~-#2!16~\x1b\\";
        text += "cursor>";
        view->feed(text);
        view->scheduler(); // the view's own scheduler runs on the event loop
        ASSERT_TRUE(processEventsUntil([&] { return !view->pendingDisplay(); }));
        QCoreApplication::processEvents();
    }

    QImage painterImage()
    {
        view->repaint();
        // A paint that left new glyphs out is followed by one with them (each brings one at least).
        QImage image;
        for (int paint = 0; paint < 1000; ++paint) {
            image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (view->cellsDeferredLastPaint() == 0)
                break;
        }
        EXPECT_EQ(view->cellsDeferredLastPaint(), 0);
        return image;
    }

    QImage glImage()
    {
        TerminalGpuView* gl = view->metalView();
        EXPECT_NE(gl, nullptr);
        if (gl == nullptr)
            return {};
        processEventsUntil([&] { return gl->renderer() != nullptr && gl->framesDrawn() > 0; });
        view->redrawAll();
        const auto before = gl->framesDrawn();
        // A frame that left new glyphs for the next one is followed by it.
        processEventsUntil([&] { return gl->framesDrawn() > before && gl->renderer()->rowsDeferredLastFrame() == 0; });
        QImage image = gl->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        // What the grab read ahead of a frame's own read is painted now, not in a later test step.
        QCoreApplication::processEvents();
        return image;
    }

    // The screen as QPainter draws it, then as OpenGL does.
    std::pair<QImage, QImage> bothPaths()
    {
        const QImage painted = painterImage();
        EXPECT_TRUE(view->setMetalRendererEnabled(true)) << "OpenGL 3.3 core under Xvfb (libgl1-mesa-dri)";
        const QImage drawn = glImage();
        EXPECT_EQ(drawn.size(), painted.size());
        return { painted, drawn };
    }

    std::unique_ptr<QWidget> host;
    TerminalView* view = nullptr;
};

// Calls back on every event of one type an object receives.
class EventWatch : public QObject {
public:
    EventWatch(QObject& watched, QEvent::Type type, std::function<void(QEvent&)> seen)
        : watched_(watched), type_(type), seen_(std::move(seen))
    {
        watched_.installEventFilter(this);
    }
    EventWatch(QObject& watched, QEvent::Type type, std::function<void()> seen)
        : EventWatch(watched, type, [seen = std::move(seen)](QEvent&) { seen(); })
    {
    }
    ~EventWatch() override { watched_.removeEventFilter(this); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == &watched_ && event->type() == type_)
            seen_(*event);
        return false;
    }

private:
    QObject& watched_;
    QEvent::Type type_;
    std::function<void(QEvent&)> seen_;
};

struct CellInk {
    QRgb dominant = 0;
    double ink = 0;
    QPointF centroid;
};

// The cell's most common colour, and how much differs from it and where.
CellInk measure(const QImage& image, const QRect& cell)
{
    std::map<QRgb, int> counts;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            ++counts[image.pixel(x, y) & 0xFFFFFF];
    CellInk result;
    result.dominant = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    double sx = 0, sy = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int d = std::max({ std::abs(qRed(p) - qRed(result.dominant)), std::abs(qGreen(p) - qGreen(result.dominant)),
                std::abs(qBlue(p) - qBlue(result.dominant)) });
            const double w = d / 255.0;
            result.ink += w;
            sx += w * (x - cell.left());
            sy += w * (y - cell.top());
        }
    }
    if (result.ink > 0)
        result.centroid = QPointF(sx / result.ink, sy / result.ink);
    return result;
}

// The first cells of the top row hold as much ink, in the same place, in both pictures.
void expectFirstCellsAlike(const QImage& expected, const QImage& actual, const QSizeF& cell, int columns, double share)
{
    for (int column = 0; column < columns; ++column) {
        const QRect rect(static_cast<int>(column * cell.width()), 0, static_cast<int>(cell.width()), static_cast<int>(cell.height()));
        const CellInk a = measure(expected, rect);
        const CellInk b = measure(actual, rect);
        EXPECT_NEAR(b.ink, a.ink, std::max(share * a.ink, 3.0)) << column;
        EXPECT_LT(QLineF(a.centroid, b.centroid).length(), 1.5) << column;
    }
}

// How far two images of one size are apart: the mean difference per channel.
double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

bool closeColour(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Cells are drawn as one vertex list reading their records through a buffer texture; a buffer too
// large for one is drawn instanced. Both land on the same pixels.
TEST_F(GpuWindow, CellsReadThroughABufferTextureDrawWhatInstancedCellsDraw)
{
    feedFixture();
    ASSERT_TRUE(view->setMetalRendererEnabled(true));
    TerminalGpuView* gl = view->metalView();
    ASSERT_NE(gl, nullptr);
    const QImage fromTexture = glImage();
    ASSERT_NE(gl->device(), nullptr);
    const std::int64_t drawsFromTexture = gl->device()->cellDrawsFromTexture();
    EXPECT_GT(drawsFromTexture, 0);
    gl->device()->limitCellTexels(0);
    const QImage instanced = glImage();
    EXPECT_EQ(gl->device()->cellDrawsFromTexture(), drawsFromTexture);
    ASSERT_FALSE(fromTexture.isNull());
    ASSERT_EQ(fromTexture.size(), instanced.size());
    QSet<QRgb> colours;
    for (int y = 0; y < fromTexture.height(); y += 3) {
        for (int x = 0; x < fromTexture.width(); x += 3)
            colours.insert(fromTexture.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 8) << "the fixture's text and colours are drawn";
    EXPECT_TRUE(fromTexture == instanced);
}

// A screen of more glyphs than one draw of cells takes (the software driver's runs of vertices):
// every cell drawn, as the instanced draw, which takes them all at once, draws them.
TEST_F(GpuWindow, AScreenOfMoreCellsThanOneDrawTakesDrawsEveryCell)
{
    constexpr int wide = 100;
    const QSizeF cell = *view->cellDimension();
    const QSize size(static_cast<int>(cell.width() * wide + TerminalView::scrollerWidth), static_cast<int>(cell.height() * rows));
    view->setGeometry(QRect(QPoint(0, 0), size));
    host->resize(size);
    ASSERT_TRUE(processEventsUntil([&] { return view->getTerminal().cols() == wide; }));
    std::string screen;
    for (int row = 0; row < rows; ++row)
        screen += "\x1b[" + std::to_string(row + 1) + ";1H\x1b[3" + std::to_string(1 + row % 6) + "m" + std::string(wide, 'A' + row);
    view->feed(screen);
    ASSERT_TRUE(processEventsUntil([&] { return !view->pendingDisplay(); }));
    ASSERT_TRUE(view->setMetalRendererEnabled(true));
    const QImage fromTexture = glImage();
    ASSERT_EQ(fromTexture.size(), view->metalView()->size() * view->metalView()->devicePixelRatioF());
    view->metalView()->device()->limitCellTexels(0);
    const QImage instanced = glImage();
    for (const int row : { 0, rows / 2, rows - 1 }) {
        for (const int column : { 0, wide / 2, wide - 2 }) {
            const QRect rect(static_cast<int>(column * cell.width()), static_cast<int>(row * cell.height()),
                static_cast<int>(cell.width()), static_cast<int>(cell.height()));
            EXPECT_GT(measure(fromTexture, rect).ink, 10) << "cell " << column << "," << row;
        }
    }
    EXPECT_TRUE(fromTexture == instanced);
}

TEST_F(GpuWindow, DrawsTheScreenAsQPainterDoes)
{
    feedFixture();
    const QImage painted = painterImage();
    ASSERT_TRUE(view->setMetalRendererEnabled(true)) << "OpenGL 3.3 core under Xvfb (libgl1-mesa-dri)";
    const QImage drawn = glImage();
    ASSERT_EQ(drawn.size(), painted.size());

    const QSizeF cell = *view->cellDimension();
    int compared = 0;
    std::vector<std::string> failures;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QRect rect(static_cast<int>(column * cell.width()), static_cast<int>(row * cell.height()),
                static_cast<int>(cell.width()), static_cast<int>(cell.height()));
            const CellInk a = measure(painted, rect);
            const CellInk b = measure(drawn, rect);
            const std::string where = "cell " + std::to_string(column) + "," + std::to_string(row);
            ++compared;
            if (!closeColour(a.dominant, b.dominant, 2)) {
                failures.push_back(where + ": background");
                continue;
            }
            // Flat cells (backgrounds, straight lines on whole pixels): nearly the same pixels.
            if (a.ink < 0.5) {
                if (b.ink > 1.5)
                    failures.push_back(where + ": ink where QPainter drew none (" + std::to_string(b.ink) + ")");
                continue;
            }
            // Glyphs, arcs and diagonals: the same amount of ink in the same place.
            if (std::abs(a.ink - b.ink) > std::max(0.3 * a.ink, 3.0))
                failures.push_back(where + ": ink " + std::to_string(a.ink) + " vs " + std::to_string(b.ink));
            else if (QLineF(a.centroid, b.centroid).length() > 1.5)
                failures.push_back(where + ": centroid moved by " + std::to_string(QLineF(a.centroid, b.centroid).length()));
        }
    }
    EXPECT_EQ(compared, rows * columns);
    // The pictures are there in both, not missing from both: row 10 holds them (the plain text
    // wraps onto row 9).
    for (const QImage* image : { &painted, &drawn }) {
        for (const int column : { 0, 3 }) {
            const QRect rect(static_cast<int>(column * cell.width()), static_cast<int>(10 * cell.height()), static_cast<int>(cell.width()),
                static_cast<int>(cell.height()));
            EXPECT_TRUE(closeColour(measure(*image, rect).dominant, qRgb(230, 40, 0), 2)) << "picture in cell " << column << ",10";
        }
    }
    if (!failures.empty()) {
        // Both pictures beside the build's test output, for a look at what differs.
        drawn.save(QStringLiteral("gpu-drawn.png"));
        painted.save(QStringLiteral("gpu-painted.png"));
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " cells differ; first: " << failures.front();
}

// CJK text from a fallback font with CFF outlines (Qt's raster engine blends those glyphs
// gamma-corrected, and no others), beside Latin, on the default and on coloured backgrounds: both
// paths give the same pixels, to a level of rounding.
TEST_F(GpuWindow, CjkRowsShowTheSamePixelsOnBothPaths)
{
    const QString cjk = QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe4\xb8\xad\xe6\x96\x87\xed\x95\x9c");
    bool cffFallback = false;
    for (const CellGlyphCache::GlyphRun& run : CellGlyphCache::shapeCell(cjk.left(1), view->fontSet().normal))
        cffFallback = cffFallback || !run.font.fontTable("CFF ").isEmpty();
    if (!cffFallback)
        GTEST_SKIP() << "needs a CJK font with CFF outlines (fonts-noto-cjk)";
    const std::string text = cjk.toStdString();
    view->feed(text + " Latin " + text + "\r\n\x1b[44;33m" + text + "\x1b[0m \x1b[1m" + text + "\x1b[0m\r\n\x1b[7m" + text
        + "\x1b[0m\r\n");
    ASSERT_TRUE(processEventsUntil([&] { return !view->pendingDisplay(); }));
    const auto [painted, drawn] = bothPaths();
    ASSERT_EQ(drawn.size(), painted.size());
    const QSizeF cell = *view->cellDimension();
    int inked = 0;
    int differing = 0;
    for (int y = 0; y < static_cast<int>(3 * cell.height()); ++y) {
        for (int x = 0; x < static_cast<int>(30 * cell.width()); ++x) {
            const QRgb p = painted.pixel(x, y);
            const QRgb g = drawn.pixel(x, y);
            inked += qGray(p) != qGray(painted.pixel(0, static_cast<int>(4 * cell.height())));
            differing += !closeColour(p, g, 2);
        }
    }
    EXPECT_GT(inked, 500);
    EXPECT_EQ(differing, 0);
    if (differing != 0) {
        drawn.save(QStringLiteral("gpu-cjk-drawn.png"));
        painted.save(QStringLiteral("gpu-cjk-painted.png"));
    }
}

// A double-width row's glyphs are drawn wide from their outlines, as QPainter draws them, not
// stretched from the glyphs of a plain row: the row differs from QPainter's no more than the same
// text on a plain row does.
TEST_F(GpuWindow, DoubleWidthRowsDrawTheirGlyphsAsSharpAsQPainter)
{
    view->feed("\x1b#6Wide Mm@%\r\nWide Mm@%\r\n");
    ASSERT_TRUE(processEventsUntil([&] { return !view->pendingDisplay(); }));
    const auto [painted, drawn] = bothPaths();
    ASSERT_EQ(drawn.size(), painted.size());
    const QSizeF cell = *view->cellDimension();
    const auto rowOf = [&](const QImage& image, int row, int cells) {
        return image.copy(QRect(0, static_cast<int>(row * cell.height()), static_cast<int>(cells * cell.width()),
            static_cast<int>(cell.height())));
    };
    const double wide = meanDifference(rowOf(painted, 0, 20), rowOf(drawn, 0, 20));
    const double plain = meanDifference(rowOf(painted, 1, 10), rowOf(drawn, 1, 10));
    EXPECT_GT(measure(drawn, QRect(0, 0, static_cast<int>(2 * cell.width()), static_cast<int>(cell.height()))).ink, 3);
    EXPECT_LT(wide, 2 * plain + 0.5) << "plain row " << plain;
}

TEST_F(GpuWindow, SwitchesBothWays)
{
    view->feed("hello");
    ASSERT_TRUE(view->setMetalRendererEnabled(true));
    EXPECT_TRUE(view->useMetalRenderer());
    ASSERT_NE(view->metalView(), nullptr);
    EXPECT_FALSE(view->caretView()->isVisible());
    // Under the scroller: the scroller stays on top.
    const QObjectList& children = view->children();
    EXPECT_LT(children.indexOf(view->metalView()), children.indexOf(reinterpret_cast<QObject*>(view->scroller())));
    glImage();
    EXPECT_TRUE(view->setMetalRendererEnabled(true)); // already on: nothing
    ASSERT_TRUE(view->setMetalRendererEnabled(false));
    EXPECT_FALSE(view->useMetalRenderer());
    EXPECT_EQ(view->metalView(), nullptr);
    EXPECT_TRUE(view->caretView()->isVisible());
    EXPECT_GT(measure(painterImage(), QRect(0, 0, 40, 16)).ink, 3);
}

TEST_F(GpuWindow, AScaleOverrideDrawsAtItsOwnScaleAndShowsTheSameScreen)
{
    view->feed("scaled");
    ASSERT_TRUE(view->setMetalRendererEnabled(true));
    const QImage plain = glImage();
    view->setMetalScaleFactorOverride(2);
    ASSERT_TRUE(processEventsUntil([&] { return view->metalRenderer() != nullptr; }));
    EXPECT_EQ(view->metalRenderer()->frameScale(), 2);
    const QImage scaled = glImage();
    ASSERT_EQ(scaled.size(), plain.size());
    expectFirstCellsAlike(plain, scaled, *view->cellDimension(), 6, 0.35);
    view->setMetalScaleFactorOverride(0.5);
    EXPECT_EQ(view->metalRenderer()->frameScale(), 1);
}

TEST_F(GpuWindow, TypedTextShowsWithTheCaretEvenInTheBlinksDarkPhase)
{
    view->getTerminal().setCursorStyle(CursorStyle::blinkBlock);
    ASSERT_TRUE(view->setMetalRendererEnabled(true));
    ASSERT_TRUE(processEventsUntil([&] { return view->metalRenderer() != nullptr && view->metalView()->framesDrawn() > 0; }));
    MetalTerminalRenderer& renderer = *view->metalRenderer();
    ASSERT_TRUE(processEventsUntil([&] { return !renderer.cursorBlinkOn(); }, 5000));
    const auto frames = view->metalView()->framesDrawn();
    view->feed("x");
    ASSERT_TRUE(processEventsUntil([&] { return view->metalView()->framesDrawn() > frames; }));
    // The frame that shows the character shows the caret at its new cell too.
    EXPECT_TRUE(renderer.cursorBlinkOn());
    const QImage image = view->metalView()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    const QSizeF cell = *view->cellDimension();
    const QRect caretCell(static_cast<int>(cell.width()), 0, static_cast<int>(cell.width()), static_cast<int>(cell.height()));
    EXPECT_TRUE(closeColour(measure(image, caretCell).dominant, view->caretColor().rgb(), 2));
}

TEST_F(GpuWindow, FramesThatDrawOnlyWhatChangedShowWhatAWholeFrameShows)
{
    ASSERT_TRUE(view->setMetalRendererEnabled(true));
    feedFixture(false);
    glImage();
    TerminalGpuView& gl = *view->metalView();
    MetalTerminalRenderer& renderer = *view->metalRenderer();
    // The frame a change brings, whether it drew only a band, and what the framebuffer then holds.
    const auto frameAfter = [&](const std::function<void()>& change) {
        const auto before = gl.framesDrawn();
        change();
        EXPECT_TRUE(processEventsUntil(
            [&] { return gl.framesDrawn() > before && !view->pendingDisplay() && renderer.rowsDeferredLastFrame() == 0; }));
        const bool partial = renderer.lastFrameBand().has_value();
        return std::pair { partial, gl.grabFramebuffer().convertToFormat(QImage::Format_RGB32) };
    };
    const auto differing = [](const QImage& a, const QImage& b) {
        int count = 0;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
        return count;
    };
    // The band a change draws, against a whole frame drawn after it; the whole frame.
    const auto bandShowsAsAWholeFrame = [&](const char* change) {
        const auto [wasPartial, partial] = frameAfter([&] { view->feed(change); });
        EXPECT_TRUE(wasPartial) << change;
        const auto [wholeWasPartial, whole] = frameAfter([&] {
            renderer.invalidateLastFrame();
            gl.requestFrame();
        });
        EXPECT_FALSE(wholeWasPartial) << change;
        EXPECT_EQ(partial.size(), whole.size());
        EXPECT_EQ(differing(partial, whole), 0) << change;
        return whole;
    };
    // Text over coloured cells, the cursor moved between rows, a change beside the tall rows, and
    // marks stacked into the row above, then erased.
    const char* const changes[] = { "\x1b[3;5H\x1b[44mXY\x1b[0m", "\x1b[9;3Hgjpq", "\x1b[6;1H\x1b[1mB\x1b[0m",
        "\x1b[2K\x1b[12;20H", "\x1b[14;4Hx\u0302\u0302\u0302\u0302\u0302\u0302", "\x1b[14;4H\x1b[K" };
    for (const char* change : changes)
        bandShowsAsAWholeFrame(change);
    // A band drawn after the background colour changed is cleared to the new colour.
    frameAfter([&] { view->feed("\x1b]11;rgb:20/30/40\x1b\\"); });
    const QImage whole = bandShowsAsAWholeFrame("\x1b[4;2H\x1b[2Kz");
    EXPECT_EQ(whole.pixel(whole.width() - 2, whole.height() / 8), qRgb(0x20, 0x30, 0x40));

    // Output that scrolls on every frame builds every row each time, and from the second such
    // frame goes up in the frame's own buffers: the same pixels as a frame drawn row by row, and
    // the keystroke after it draws its band alone again.
    int line = 0;
    const auto stream = [&] {
        for (int i = 0; i < rows + 5; ++i, ++line)
            view->feed("\x1b[4" + std::to_string(line % 8) + "m line " + std::to_string(line) + " \x1b[0m\r\n");
    };
    for (int frame = 0; frame < 3; ++frame) {
        frameAfter(stream);
        EXPECT_EQ(renderer.rowsBuiltLastFrame(), rows) << "frame " << frame;
    }
    const QImage streamed = gl.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    const auto [wasPartial, rowByRow] = frameAfter([&] {
        renderer.invalidateLastFrame();
        gl.requestFrame();
    });
    EXPECT_FALSE(wasPartial);
    EXPECT_EQ(renderer.rowsBuiltLastFrame(), 0);
    EXPECT_EQ(differing(streamed, rowByRow), 0);
    bandShowsAsAWholeFrame("typed");
}

// The box around the pixels of a rectangle that differ from the colour; empty when none do.
QRect inkBox(const QImage& image, const QRect& area, QRgb background)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!closeColour(image.pixel(x, y), background, 24))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The spread of the grey levels of a rectangle: 0 for one flat colour.
double greySpread(const QImage& image, const QRect& area)
{
    double sum = 0;
    double squares = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const double grey = qGray(image.pixel(x, y));
            sum += grey;
            squares += grey * grey;
        }
    }
    const double count = double(area.width()) * area.height();
    return std::sqrt(std::max(0.0, squares / count - (sum / count) * (sum / count)));
}

// A family (joined with U+200D) and the rainbow flag (a flag, U+FE0F, U+200D, a rainbow): the
// colour emoji font has one glyph for each, drawn across the sequence's two cells on both paths,
// as the font draws it, with the letter after it untouched.
TEST_F(GpuWindow, EmojiSequencesDrawAsTheFontsOneGlyph)
{
    const QString emojiFamily = QStringLiteral("Noto Color Emoji");
    if (!QFontDatabase::families().contains(emojiFamily))
        GTEST_SKIP() << "needs fonts-noto-color-emoji (scripts/bootstrap installs it)";
    const QString sequences[] = { QString::fromUtf8("\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7"),
        QString::fromUtf8("\xf0\x9f\x8f\xb3\xef\xb8\x8f\xe2\x80\x8d\xf0\x9f\x8c\x88") };
    std::string text;
    for (const QString& sequence : sequences)
        text += sequence.toStdString() + "D\r\n";
    // The letter alone in the same column, for comparison.
    text += "  D";
    view->feed(text);
    ASSERT_TRUE(processEventsUntil([&] { return !view->pendingDisplay(); }));
    const QImage painted = painterImage();
    ASSERT_TRUE(view->setMetalRendererEnabled(true));
    const QImage drawn = glImage();

    const QSizeF cell = *view->cellDimension();
    const QRgb background = view->nativeBackgroundColor().rgb();
    const auto cellRect = [&](int column, int row, int width = 1) {
        return QRect(static_cast<int>(column * cell.width()), static_cast<int>(row * cell.height()),
            static_cast<int>(width * cell.width()), static_cast<int>(cell.height()));
    };
    QFont emoji = view->terminalFont();
    emoji.setFamilies({ emojiFamily });
    emoji.setStyleStrategy(QFont::NoFontMerging);
    for (int row = 0; row < 2; ++row) {
        // The font's own drawing of the sequence, with the same background.
        QImage reference(cellRect(0, 0, 4).size(), QImage::Format_RGB32);
        reference.fill(background);
        {
            QPainter painter(&reference);
            painter.setFont(emoji);
            painter.drawText(QPointF(0, QFontMetricsF(emoji).ascent()), sequences[row]);
        }
        const QRect wanted = inkBox(reference, reference.rect(), background);
        ASSERT_FALSE(wanted.isEmpty());
        ASSERT_LE(wanted.width(), 2 * cell.width() + 1) << "one glyph, two cells wide";
        for (const auto& [path, image] : { std::pair { "QPainter", &painted }, std::pair { "OpenGL", &drawn } }) {
            SCOPED_TRACE(std::string(path) + ", sequence " + std::to_string(row));
            const QRect box = inkBox(*image, cellRect(0, row, 2), background);
            EXPECT_NEAR(box.width(), wanted.width(), 1);
            EXPECT_NEAR(box.height(), wanted.height(), 1);
            const QSize common = box.size().boundedTo(wanted.size());
            // Compared as 4 x 4 blocks: a pixel of offset between the two drawings does not count.
            const auto blocks = [&](const QImage& from, const QRect& box) {
                return from.copy(QRect(box.topLeft(), common)).scaled(4, 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            };
            EXPECT_LT(meanDifference(blocks(*image, box), blocks(reference, wanted)), 32) << "the sequence does not look like the font's glyph";
            // Its own light and dark parts, not one colour filling its box.
            EXPECT_NEAR(greySpread(*image, box), greySpread(reference, wanted), 0.25 * greySpread(reference, wanted));
            const CellInk letter = measure(*image, cellRect(2, row));
            const CellInk alone = measure(*image, cellRect(2, 2));
            EXPECT_NEAR(letter.ink, alone.ink, 1) << "the letter after the sequence";
            EXPECT_LT(QLineF(letter.centroid, alone.centroid).length(), 0.5);
        }
    }
}

// What the X server shows of the window where the view is.
QImage shownOnScreen(const QWidget& window, const QWidget& view)
{
    const QImage shot = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    return shot.copy(QRect(view.mapTo(&window, QPoint(0, 0)), view.size()));
}

// A view that passes through an empty size and back (a pane whose split is rebuilt around it)
// shows on screen what it draws, not the framebuffer it had before.
TEST_F(GpuWindow, AViewBackFromAnEmptySizeShowsWhatItDraws)
{
    view->feed("before");
    ASSERT_TRUE(view->setMetalRendererEnabled(true));
    glImage();
    const QSize size = view->size();
    view->resize(size.width(), 0);
    QCoreApplication::processEvents();
    view->resize(size);
    view->feed("\r\nafter");
    const QImage drawn = glImage();
    const QSizeF cell = *view->cellDimension();
    const QRect secondRow(0, static_cast<int>(cell.height()), static_cast<int>(5 * cell.width()), static_cast<int>(cell.height()));
    ASSERT_GT(measure(drawn, secondRow).ink, 10);
    QImage shown;
    EXPECT_TRUE(processEventsUntil([&] {
        shown = shownOnScreen(*host, *view);
        return shown.copy(drawn.rect()) == drawn;
    })) << "the window shows something else than the view's frame; ink of the second row on screen: "
        << measure(shown, secondRow).ink;
}

// A GL frame reaches the screen as a widget's paint does: the window stays a raster window (no
// OpenGL composition of the whole window on every frame), and a typed character repaints and
// flushes only the rows its frame drew, which then show on screen what the view drew.
TEST_F(GpuWindow, AFrameRepaintsOnlyTheRowsItDrewInARasterWindow)
{
    view->feed("first line\r\nsecond line\r\n");
    ASSERT_TRUE(view->setMetalRendererEnabled(true));
    glImage();
    TerminalGpuView& gl = *view->metalView();
    EXPECT_EQ(host->windowHandle()->surfaceType(), QSurface::RasterSurface);
    QRegion painted;
    EventWatch paints(gl, QEvent::Paint, [&](QEvent& event) { painted += static_cast<QPaintEvent&>(event).region(); });
    const auto frames = gl.framesDrawn();
    view->feed("x");
    ASSERT_TRUE(processEventsUntil([&] { return gl.framesDrawn() > frames && !painted.isEmpty(); }));
    QCoreApplication::processEvents();
    const QSizeF cell = *view->cellDimension();
    // The third row only (with the caret on it).
    EXPECT_GE(painted.boundingRect().top(), static_cast<int>(2 * cell.height()) - 1);
    EXPECT_LE(painted.boundingRect().bottom(), static_cast<int>(3 * cell.height()) + 1);
    EXPECT_EQ(host->windowHandle()->surfaceType(), QSurface::RasterSurface);
    const QImage drawn = gl.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(processEventsUntil([&] { return shownOnScreen(*host, *view).copy(drawn.rect()) == drawn; }));
}

// The display update that output (a keystroke's echo) brings draws its frame and paints the rows
// it changed before it returns, not on a later turn of the event loop.
TEST_F(GpuWindow, ADisplayUpdateDrawsAndPaintsItsRowsBeforeItReturns)
{
    ASSERT_TRUE(view->setMetalRendererEnabled(true));
    glImage();
    TerminalGpuView& gl = *view->metalView();
    const QSizeF cell = *view->cellDimension();
    const auto feed = [&](std::string_view bytes) {
        view->getTerminal().feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    };
    // The caret on the row first: the frame then changes that row only.
    feed("\x1b[5;1H");
    view->performDisplayUpdate();
    QCoreApplication::processEvents();
    QRegion painted;
    EventWatch paints(gl, QEvent::Paint, [&](QEvent& event) { painted += static_cast<QPaintEvent&>(event).region(); });
    const auto frames = gl.framesDrawn();
    feed("row five");
    view->performDisplayUpdate();
    EXPECT_EQ(gl.framesDrawn(), frames + 1);
    const QRect row(0, static_cast<int>(4 * cell.height()), static_cast<int>(8 * cell.width()), static_cast<int>(cell.height()));
    EXPECT_TRUE(painted.contains(row));
    const QImage drawn = gl.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(measure(drawn, row).ink, 10);
    EXPECT_TRUE(processEventsUntil([&] { return shownOnScreen(*host, *view).copy(row) == drawn.copy(row); }));
}

// A display update run directly (as a bench runs each one) is the coalesced one: its feed's
// scheduled update does not run again after it and draw a second frame with nothing changed.
TEST_F(GpuWindow, AnUpdateRunDirectlyLeavesNoSecondFrameBehind)
{
    ASSERT_TRUE(view->setMetalRendererEnabled(true));
    TerminalGpuView& gl = *view->metalView();
    view->feed("\x1b[2J\x1b[5;1Hsettled");
    ASSERT_TRUE(processEventsUntil([&] { return !view->pendingDisplay(); }));
    processEventsUntil([] { return false; }, 100);
    view->feed("one frame");
    const auto frames = gl.framesDrawn();
    view->performDisplayUpdate();
    EXPECT_EQ(gl.framesDrawn(), frames + 1);
    processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(gl.framesDrawn(), frames + 1);
}

// After a keystroke's paint the window settles with the X server while it is idle, so the next
// keystroke's paint does not wait for it; what the paint put stays on screen, on both paths.
// Output painted while the keyboard is elsewhere (a pane streaming beside the one typed into) is
// left unsettled: settling waits for the server on the main thread, and the keys typed elsewhere
// would wait behind it.
TEST_F(GpuWindow, AWindowSettlesWithTheServerAfterAPaintOfTheFocusedViewAndKeepsShowingIt)
{
    const QSizeF cell = *view->cellDimension();
    const QRect row(0, static_cast<int>(2 * cell.height()), static_cast<int>(12 * cell.width()), static_cast<int>(cell.height()));
    view->setFocusPolicy(Qt::StrongFocus);
    auto* elsewhere = new QWidget(host.get());
    elsewhere->setFocusPolicy(Qt::StrongFocus);
    elsewhere->show();
    elsewhere->lower();
    host->activateWindow();
    for (const bool gpu : { false, true }) {
        for (const bool focused : { true, false }) {
            SCOPED_TRACE(testing::Message() << (gpu ? "gl" : "qp") << (focused ? ", focused" : ", focus elsewhere"));
            QWidget& focus = focused ? static_cast<QWidget&>(*view) : *elsewhere;
            focus.setFocus();
            ASSERT_TRUE(processEventsUntil([&] { return host->focusWidget() == &focus; }));
            ASSERT_TRUE(view->setMetalRendererEnabled(gpu));
            view->feed("\x1b[2J\x1b[3;1H");
            ASSERT_TRUE(processEventsUntil([&] { return !view->pendingDisplay(); }));
            // What that paint left to settle is settled before the count is read.
            processEventsUntil([] { return false; }, 3 * BackingStoreSettle::delayMs);
            const int settled = BackingStoreSettle::settledCount();
            view->feed(focused ? "typed here" : "shown there");
            const QImage drawn = [&] {
                processEventsUntil([&] { return !view->pendingDisplay(); });
                return gpu ? view->metalView()->grabFramebuffer().convertToFormat(QImage::Format_RGB32) : painterImage();
            }();
            EXPECT_GT(measure(drawn, row).ink, 10);
            EXPECT_TRUE(processEventsUntil([&] { return shownOnScreen(*host, *view).copy(row) == drawn.copy(row); }));
            if (focused) {
                EXPECT_TRUE(processEventsUntil([&] { return BackingStoreSettle::settledCount() > settled; }));
            } else {
                processEventsUntil([] { return false; }, 3 * BackingStoreSettle::delayMs);
                EXPECT_EQ(BackingStoreSettle::settledCount(), settled);
            }
        }
    }
}

// A whole screen of new output, as while it streams, reaches the window by itself once the driver
// has drawn it: nothing else (a paint, a grab, the next frame) needs to come and read it.
TEST_F(GpuWindow, AWholeScreenOfOutputShowsOnceDrawn)
{
    ASSERT_TRUE(view->setMetalRendererEnabled(true));
    glImage();
    TerminalGpuView& gl = *view->metalView();
    const QSizeF cell = *view->cellDimension();
    const int rows = static_cast<int>(view->getTerminal().rows());
    std::string screen;
    for (int row = 1; row <= rows; ++row)
        screen += "\x1b[" + std::to_string(row) + ";1H#########";
    view->getTerminal().feed(std::span(reinterpret_cast<const std::uint8_t*>(screen.data()), screen.size()));
    const auto frames = gl.framesDrawn();
    view->performDisplayUpdate();
    ASSERT_EQ(gl.framesDrawn(), frames + 1);
    for (const int row : { 0, rows / 2, rows - 1 }) {
        const QRect cells(0, static_cast<int>(row * cell.height()), static_cast<int>(9 * cell.width()), static_cast<int>(cell.height()));
        EXPECT_TRUE(processEventsUntil([&] { return measure(shownOnScreen(*host, *view), cells).ink > 10; })) << "row " << row;
    }
}

// A frame can be drawn by a paint of another region (an overlay repainted over the view while the
// frame waits): the rows it changed still reach the screen.
TEST_F(GpuWindow, AFrameDrawnForAPaintElsewhereStillShowsItsRows)
{
    ASSERT_TRUE(view->setMetalRendererEnabled(true));
    glImage();
    TerminalGpuView& gl = *view->metalView();
    const QSizeF cell = *view->cellDimension();
    // Fed past the view's own display update, which would draw the frame at once: the rows are
    // only handed to the GL view, whose frame waits for its turn.
    const std::string_view change = "\x1b[8;1Hrow eight";
    view->getTerminal().feed(std::span(reinterpret_cast<const std::uint8_t*>(change.data()), change.size()));
    view->updateDisplay();
    // Before the frame's own turn: a paint of the top-left corner only draws it.
    const auto frames = gl.framesDrawn();
    gl.repaint(QRect(0, 0, 4, 4));
    ASSERT_GT(gl.framesDrawn(), frames);
    const QRect row(0, static_cast<int>(7 * cell.height()), static_cast<int>(9 * cell.width()), static_cast<int>(cell.height()));
    const QImage drawn = gl.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(measure(drawn, row).ink, 10);
    EXPECT_TRUE(processEventsUntil([&] { return shownOnScreen(*host, *view).copy(row) == drawn.copy(row); }))
        << "row 8 drawn but not shown";
}

// A translucent overlay over the terminal (the command-block lines, a find bar) stays above the GL
// frames and blends with them, also after frames that redraw the rows under it.
TEST_F(GpuWindow, TranslucentOverlaysStayAboveTheFrames)
{
    view->feed("under the overlay");
    ASSERT_TRUE(view->setMetalRendererEnabled(true));
    glImage();
    class Overlay : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(255, 0, 0, 128)); }
    };
    const QSizeF cell = *view->cellDimension();
    auto* overlay = new Overlay(view);
    overlay->setAttribute(Qt::WA_NoSystemBackground);
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setGeometry(0, 0, static_cast<int>(20 * cell.width()), static_cast<int>(2 * cell.height()));
    overlay->show();
    overlay->raise();
    const QColor background = view->nativeBackgroundColor();
    const QRgb blended = qRgb((255 + background.red()) / 2, background.green() / 2, background.blue() / 2);
    // A blank cell under the overlay (row 1), before and after frames that redraw its row.
    const QPoint blank(static_cast<int>(5 * cell.width() + cell.width() / 2), static_cast<int>(cell.height() * 1.5));
    for (const char* change : { "", "\r\n\x1b[K", "\x1b[2J\x1b[H" }) {
        const auto frames = view->metalView()->framesDrawn();
        view->feed(change);
        if (*change != 0) {
            ASSERT_TRUE(processEventsUntil([&] { return view->metalView()->framesDrawn() > frames; }));
        }
        EXPECT_TRUE(processEventsUntil([&] { return closeColour(shownOnScreen(*host, *view).pixel(blank), blended, 6); }))
            << "after " << change << ": " << std::hex << shownOnScreen(*host, *view).pixel(blank);
    }
    delete overlay;
}

// The view draws with the application's one context, which belongs to no window: a move to
// another window keeps its renderer, and the new window shows what it draws.
TEST_F(GpuWindow, AMoveToAnotherWindowKeepsDrawing)
{
    view->feed("moved");
    ASSERT_TRUE(view->setMetalRendererEnabled(true));
    TerminalGpuView* gl = view->metalView();
    ASSERT_TRUE(processEventsUntil([&] { return gl->renderersBuilt() == 1 && gl->framesDrawn() > 0; }));
    EXPECT_EQ(gl->boundWindow(), host.get());

    QWidget second;
    second.resize(host->size());
    view->setParent(&second);
    second.show();
    view->show();
    view->feed("\r\nthere");
    const auto frames = gl->framesDrawn();
    ASSERT_TRUE(processEventsUntil([&] { return gl->framesDrawn() > frames; }));
    EXPECT_EQ(gl->boundWindow(), &second);
    EXPECT_EQ(gl->renderersBuilt(), 1);
    EXPECT_TRUE(view->useMetalRenderer());
    const QImage drawn = gl->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    const QSizeF cell = *view->cellDimension();
    const QRect secondRow(0, static_cast<int>(cell.height()), static_cast<int>(5 * cell.width()), static_cast<int>(cell.height()));
    ASSERT_GT(measure(drawn, secondRow).ink, 10);
    EXPECT_TRUE(processEventsUntil([&] { return shownOnScreen(second, *view).copy(drawn.rect()) == drawn; }))
        << "the second window shows something else than the view's frame";
    view->setParent(host.get());
}

// A second view (a new pane) draws with the first one's programs and glyph atlases: it links no
// program and places no glyph the first has placed, draws the same pixels, and keeps drawing new
// glyphs once the first is gone.
TEST_F(GpuWindow, ASecondViewDrawsWithTheFirstOnesProgramsAndGlyphs)
{
    view->feed("shared glyphs");
    ASSERT_TRUE(view->setMetalRendererEnabled(true));
    const QImage first = glImage();
    ASSERT_NE(view->metalRenderer(), nullptr);
    const std::shared_ptr<GlyphAtlasSet> set = view->metalRenderer()->glyphAtlasSet();
    const std::size_t placed = set->glyphs.size();

    auto* second = new TerminalView(QRect(), std::nullopt, host.get());
    second->setGeometry(view->geometry());
    second->getTerminal().setCursorStyle(CursorStyle::steadyBlock);
    second->setCaretViewTracksFocus(false);
    second->show();
    second->feed("shared glyphs");
    ASSERT_TRUE(second->setMetalRendererEnabled(true));
    TerminalGpuView& gl = *second->metalView();
    ASSERT_TRUE(processEventsUntil([&] { return gl.renderer() != nullptr && gl.framesDrawn() > 0; }));
    EXPECT_EQ(gl.renderer()->glyphAtlasSet(), set);
    EXPECT_EQ(set->glyphs.size(), placed);
    second->redrawAll();
    const auto frames = gl.framesDrawn();
    ASSERT_TRUE(processEventsUntil([&] { return gl.framesDrawn() > frames; }));
    const QImage copy = gl.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copy.size(), first.size());
    const QRect text(0, 0, static_cast<int>(13 * second->cellDimension()->width()), static_cast<int>(second->cellDimension()->height()));
    EXPECT_EQ(copy.copy(text), first.copy(text));

    // The first view goes; the second uploads new glyphs through its own context.
    delete std::exchange(view, second);
    view->feed("\r\nQZ%");
    const QImage after = glImage();
    const QSizeF cell = *view->cellDimension();
    for (int column = 0; column < 3; ++column) {
        const QRect rect(static_cast<int>(column * cell.width()), static_cast<int>(cell.height()), static_cast<int>(cell.width()),
            static_cast<int>(cell.height()));
        EXPECT_GT(measure(after, rect).ink, 3) << column;
    }
}

// The suite's process is set up as the application's is. The software driver allocates a frame's
// scene memory in blocks as it draws and frees them all after: the next frame's blocks reuse that
// memory, not pages given back to the kernel and faulted in again.
TEST(GpuProcessSettings, MemoryAFrameFreesServesTheNextWithoutPageFaults)
{
    const auto minorFaults = [] {
        rusage usage {};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    };
    constexpr std::size_t blockBytes = 64 << 10;
    constexpr int blocks = 96;
    const auto frame = [&] {
        std::vector<char*> scene;
        for (int i = 0; i < blocks; ++i) {
            scene.push_back(static_cast<char*>(std::malloc(blockBytes)));
            std::memset(scene.back(), i, blockBytes);
        }
        for (char* block : scene)
            std::free(block);
    };
    frame();
    const auto before = minorFaults();
    for (int i = 0; i < 4; ++i)
        frame();
    // Given back and faulted in again, each frame takes a fault a page: over 1,500.
    EXPECT_LT(minorFaults() - before, 64);
}

// Run in a child process whose display has no OpenGL integration.
TEST(GpuWithoutOpenGl, StaysOnQPainterWithThePromptShown)
{
    if (qgetenv("QT_XCB_GL_INTEGRATION") != "none")
        GTEST_SKIP() << "runs as a child of WindowWithoutOpenGl";
    ASSERT_TRUE(gpuSuiteHasDisplay);
    QWidget host;
    auto* view = new TerminalView(QRect(0, 0, 400, 200), std::nullopt, &host);
    host.resize(400, 200);
    host.show();
    ASSERT_TRUE(processEventsUntil([&] { return host.isVisible(); }));
    view->feed("$ prompt");
    // Asked for in the background, as a pane asks: the answer is the failure, heard once.
    std::vector<std::expected<void, MetalError>> answers;
    view->enableMetalRendererWhenReady([&](const std::expected<void, MetalError>& answer) { answers.push_back(answer); });
    ASSERT_TRUE(processEventsUntil([&] { return !answers.empty(); }));
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_FALSE(answers.front());
    EXPECT_EQ(answers.front().error().code, MetalError::Code::deviceUnavailable);
    const auto result = view->setMetalRendererEnabled(true);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, MetalError::Code::deviceUnavailable);
    EXPECT_FALSE(view->useMetalRenderer());
    EXPECT_EQ(view->metalView(), nullptr);
    processEventsUntil([&] { return !view->pendingDisplay(); });
    EXPECT_GT(measure(view->grab().toImage().convertToFormat(QImage::Format_RGB32), QRect(0, 0, 60, 16)).ink, 3);
}

// Runs one test of this suite in a child process on the same display, with one more variable set.
void expectPassesInAChild(const char* test, const QString& variable, const QString& value)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(variable, value);
    environment.insert(QStringLiteral("TOLVA_GPU_TEST_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=") + QLatin1String(test) });
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST(GpuWithoutOpenGl, WindowWithoutOpenGl)
{
    if (!gpuSuiteHasDisplay)
        GTEST_SKIP() << "needs Xvfb (scripts/bootstrap installs it)";
    if (qgetenv("QT_XCB_GL_INTEGRATION") == "none")
        GTEST_SKIP() << "already the child";
    expectPassesInAChild("GpuWithoutOpenGl.StaysOnQPainterWithThePromptShown", QStringLiteral("QT_XCB_GL_INTEGRATION"),
        QStringLiteral("none"));
}

// Run in a child process, where no view has made the GL context yet: a view asked to switch draws
// its first frames with QPainter, the driver loads only once the program's first output is on
// screen, and the view then switches by itself and draws the same screen with OpenGL.
// A view told whether more output waits, as a process's view is by its reader.
class QueuedOutputView : public TerminalView {
public:
    using TerminalView::TerminalView;
    bool queued = false;

protected:
    bool moreOutputQueued() const override { return queued; }
};

// While more output waits, a frame that took longer than half a frame interval is followed by as
// long again with none (at most three intervals), so a flood of output is not left a sliver of the
// thread between frames; a quick frame, or output that has all come, leaves the interval as it
// was. On both paths, timed by the view's own clock.
TEST(GpuFramePacing, AFrameThatTookLongHoldsTheNextOneBackAsLongWhileOutputWaits)
{
    if (!gpuSuiteHasDisplay)
        GTEST_SKIP() << "needs Xvfb (scripts/bootstrap installs it)";
    constexpr double frameMs = 16.67;
    Testing::ManualScheduler scheduler;
    // The frame's cost, added to the view's clock (the scheduler's own time runs on). The GL
    // frame reads the clock before it draws: the clock jumps as it paints. QPainter's paint reads
    // it first: the clock jumps at that reading.
    std::uint64_t costNs = 0;
    std::uint64_t spentNs = 0;
    bool painting = false;
    const TerminalViewTiming timing { &scheduler, [&] {
                                         const std::uint64_t now = scheduler.nowNs + spentNs;
                                         if (std::exchange(painting, false))
                                             spentNs += costNs;
                                         return now;
                                     } };
    QWidget host;
    host.resize(400, 200);
    auto* view = new QueuedOutputView(QRect(0, 0, 400, 200), std::nullopt, &host, timing);
    view->getTerminal().setCursorStyle(CursorStyle::steadyBlock);
    view->setCaretViewTracksFocus(false);
    host.show();
    ASSERT_TRUE(processEventsUntil([&] { return view->isVisible(); }));
    struct Case {
        double costMs;
        bool queued;
        double waitMs; // from the frame's end to the next
    };
    const Case cases[] = { { 4, true, frameMs - 4 }, { 12, true, 12 }, { 30, true, 30 }, { 80, true, 3 * frameMs },
        { 12, false, frameMs - 12 }, { 30, false, 0 } };
    for (const bool gpu : { false, true }) {
        ASSERT_TRUE(view->setMetalRendererEnabled(gpu));
        QWidget& shown = gpu ? static_cast<QWidget&>(*view->metalView()) : *view;
        int paints = 0;
        EventWatch watch(shown, QEvent::Paint, [&] {
            ++paints;
            if (gpu)
                spentNs += costNs;
            else
                painting = costNs > 0;
        });
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (gpu ? "gl " : "qp ") << c.costMs << " ms" << (c.queued ? ", queued" : ""));
            // After quiet, drawn at once, and taking its cost.
            scheduler.advanceMs(500);
            QCoreApplication::processEvents();
            costNs = static_cast<std::uint64_t>(c.costMs * 1e6);
            const int before = paints;
            view->feed("\x1b[Hx");
            scheduler.advanceMs(0);
            ASSERT_TRUE(processEventsUntil([&] { return paints > before && !painting; }));
            costNs = 0;
            // The frame's end: the wait counts from here.
            view->queued = c.queued;
            view->feed("\x1b[Hy");
            view->queued = false;
            ASSERT_TRUE(view->pendingDisplay());
            if (c.waitMs > 0) {
                scheduler.advanceMs(c.waitMs - 0.01);
                EXPECT_TRUE(view->pendingDisplay()) << "drawn too soon";
            }
            scheduler.advanceMs(0.02);
            EXPECT_FALSE(view->pendingDisplay()) << "held back too long";
        }
    }
}

// While more output waits, an update does not wait for the driver to finish drawing the whole
// screen before it: this thread goes on with the output, and the update's frame is drawn once the
// driver is done, showing what a frame drawn from scratch shows. (Output that has all come waits
// and draws at once: ADisplayUpdateDrawsAndPaintsItsRowsBeforeItReturns.)
TEST(GpuFramePacing, WhileOutputWaitsAnUpdateLeavesTheDriverToFinishTheFrameBefore)
{
    if (!gpuSuiteHasDisplay)
        GTEST_SKIP() << "needs Xvfb (scripts/bootstrap installs it)";
    QWidget host;
    host.resize(1600, 1000);
    auto* view = new QueuedOutputView(QRect(0, 0, 1600, 1000), std::nullopt, &host);
    view->setCaretViewTracksFocus(false);
    host.show();
    ASSERT_TRUE(processEventsUntil([&] { return view->isVisible(); }));
    ASSERT_TRUE(view->setMetalRendererEnabled(true));
    TerminalGpuView& gl = *view->metalView();
    ASSERT_TRUE(processEventsUntil([&] { return gl.framesDrawn() > 0 && !gl.readPending(); }));
    const auto screen = [&](char letter) {
        std::string text = "\x1b[H";
        for (std::int64_t row = 0; row < view->getTerminal().rows(); ++row)
            text += "\x1b[" + std::to_string(row + 1) + ";1H\x1b[3" + std::to_string(row % 7 + 1) + "m"
                + std::string(static_cast<std::size_t>(view->getTerminal().cols()), letter);
        return text;
    };
    view->queued = true;
    view->feed(screen('a'));
    view->performDisplayUpdate();
    const auto frames = gl.framesDrawn();
    ASSERT_TRUE(gl.readPending()) << "a whole screen is read once the driver has drawn it";
    ASSERT_TRUE(gl.renderer()->frameInFlight());
    // Waiting shows as a read: the driver may finish the first frame on its own meanwhile, and the
    // update may then draw the next one, but it never reads.
    int reads = 0;
    gl.frameRead = [&, shown = gl.frameRead] {
        ++reads;
        shown();
    };
    view->feed(screen('b'));
    view->performDisplayUpdate();
    EXPECT_EQ(reads, 0) << "the update waited for the driver";
    EXPECT_TRUE(gl.readPending());
    EXPECT_LE(gl.framesDrawn(), frames + 1);
    view->queued = false;
    ASSERT_TRUE(processEventsUntil([&] { return gl.framesDrawn() > frames && !gl.readPending() && !gl.renderer()->frameInFlight(); }));
    const QImage shown = gl.grabFramebuffer();
    view->redrawAll();
    const auto redrawn = gl.framesDrawn();
    ASSERT_TRUE(processEventsUntil([&] { return gl.framesDrawn() > redrawn && !gl.readPending(); }));
    EXPECT_TRUE(gl.grabFramebuffer() == shown) << "the frame put off did not show the last output";
}

TEST(GpuContextInBackground, TheFirstFrameIsDrawnWithQPainterAndTheViewSwitchesOnceTheContextIsReady)
{
    if (qEnvironmentVariableIsEmpty("TOLVA_GPU_TEST_FRESH"))
        GTEST_SKIP() << "runs as a child of FreshProcess";
    ASSERT_TRUE(gpuSuiteHasDisplay);
    ASSERT_EQ(GlRenderContext::shared().state(), GlRenderContext::State::idle);
    Testing::ManualScheduler scheduler;
    QWidget host;
    auto* view = new TerminalView(QRect(0, 0, 400, 200), std::nullopt, &host, scheduler.timing());
    host.resize(400, 200);
    view->getTerminal().setCursorStyle(CursorStyle::steadyBlock);
    view->setCaretViewTracksFocus(false);
    std::vector<std::expected<void, MetalError>> answers;
    view->enableMetalRendererWhenReady([&](const std::expected<void, MetalError>& answer) { answers.push_back(answer); });
    EXPECT_FALSE(view->useMetalRenderer());
    // Nothing is made before the view's first frame is out.
    EXPECT_EQ(GlRenderContext::shared().state(), GlRenderContext::State::idle);
    std::optional<bool> firstFrameOnGl;
    int paints = 0;
    EventWatch firstPaint(*view, QEvent::Paint, [&] {
        ++paints;
        if (!firstFrameOnGl)
            firstFrameOnGl = view->useMetalRenderer();
    });
    host.show();
    ASSERT_TRUE(processEventsUntil([&] { return firstFrameOnGl.has_value(); }));
    EXPECT_FALSE(*firstFrameOnGl);
    // An empty first frame loads nothing: the program's output comes first.
    QCoreApplication::processEvents();
    EXPECT_EQ(GlRenderContext::shared().state(), GlRenderContext::State::idle);
    const int paintsBeforeOutput = paints;
    view->feed("$ prompt");
    scheduler.advanceMs(0);
    ASSERT_TRUE(processEventsUntil([&] { return paints > paintsBeforeOutput; }));
    const QImage painted = shownOnScreen(host, *view);
    // The frame that shows it starts the load, on the next turn of the event loop.
    QCoreApplication::processEvents();
    EXPECT_NE(GlRenderContext::shared().state(), GlRenderContext::State::idle);
    ASSERT_TRUE(processEventsUntil([&] { return GlRenderContext::shared().state() != GlRenderContext::State::idle; }));
    // A view switched on at once meanwhile waits for the worker's context rather than making a
    // second one; the first view still hears its answer once.
    if (GlRenderContext::shared().state() == GlRenderContext::State::preparing) {
        auto* other = new TerminalView(QRect(0, 0, 200, 100), std::nullopt, &host);
        EXPECT_TRUE(other->setMetalRendererEnabled(true));
        EXPECT_EQ(GlRenderContext::shared().state(), GlRenderContext::State::ready);
        delete other;
    }
    ASSERT_TRUE(processEventsUntil([&] { return !answers.empty(); }, 30000));
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers.front()) << answers.front().error().message().toStdString();
    EXPECT_TRUE(view->useMetalRenderer());
    TerminalGpuView* gl = view->metalView();
    ASSERT_NE(gl, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return gl->framesDrawn() > 0; }));
    const QImage drawn = gl->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(processEventsUntil([&] { return shownOnScreen(host, *view).copy(drawn.rect()) == drawn; }));
    // The switch shows the same prompt: each cell's ink where QPainter put it.
    expectFirstCellsAlike(painted, drawn, *view->cellDimension(), 8, 0.3);
}

// In a child process too: a program that prints nothing still gets the GL path, a while after the
// view's first frame.
TEST(GpuContextInBackground, AViewThatShowsNoOutputLoadsTheDriverAfterAWait)
{
    if (qEnvironmentVariableIsEmpty("TOLVA_GPU_TEST_FRESH"))
        GTEST_SKIP() << "runs as a child of FreshProcess";
    ASSERT_TRUE(gpuSuiteHasDisplay);
    ASSERT_EQ(GlRenderContext::shared().state(), GlRenderContext::State::idle);
    Testing::ManualScheduler scheduler;
    QWidget host;
    auto* view = new TerminalView(QRect(0, 0, 400, 200), std::nullopt, &host, scheduler.timing());
    host.resize(400, 200);
    view->setCaretViewTracksFocus(false);
    bool answered = false;
    view->enableMetalRendererWhenReady([&](const std::expected<void, MetalError>& answer) { answered = answer.has_value(); });
    bool painted = false;
    EventWatch firstPaint(*view, QEvent::Paint, [&] { painted = true; });
    host.show();
    ASSERT_TRUE(processEventsUntil([&] { return painted; }));
    scheduler.advanceMs(TerminalView::driverLoadWaitForOutputSeconds * 1000 - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(GlRenderContext::shared().state(), GlRenderContext::State::idle);
    scheduler.advanceMs(1);
    ASSERT_TRUE(processEventsUntil([&] { return answered; }, 30000));
    EXPECT_TRUE(view->useMetalRenderer());
}

TEST(GpuContextInBackground, FreshProcess)
{
    if (!gpuSuiteHasDisplay)
        GTEST_SKIP() << "needs Xvfb (scripts/bootstrap installs it)";
    if (!qEnvironmentVariableIsEmpty("TOLVA_GPU_TEST_FRESH"))
        GTEST_SKIP() << "already the child";
    for (const char* test : { "GpuContextInBackground.TheFirstFrameIsDrawnWithQPainterAndTheViewSwitchesOnceTheContextIsReady",
             "GpuContextInBackground.AViewThatShowsNoOutputLoadsTheDriverAfterAWait" })
        expectPassesInAChild(test, QStringLiteral("TOLVA_GPU_TEST_FRESH"), QStringLiteral("1"));
}

} // namespace
} // namespace Marrowick
