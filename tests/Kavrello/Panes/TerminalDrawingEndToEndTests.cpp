// What a pane draws, read back from the X server (Xvfb, started here) on both drawing paths, GL
// and QPainter: a sixel picture after a font-size change from the keyboard, marks of scripts no
// installed font covers, and the padding around a pane under a dark imported colour theme.
#include "Kavrello/Areas/KavrelloPaneLeaf.h"
#include "Terminal/PasteTerminalView.h"
#include "Terminal/TerminalThemeStore.h"
#include "../MainWindowFixture.h"

#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;
using Kavrello::Testing::anyRow;
using Kavrello::Testing::rowText;

int colourDistance(const QColor& a, const QColor& b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
}

// A sixel picture of one colour, `width` × `height` pixels (the height a multiple of six).
QByteArray solidSixel(int width, int height)
{
    QByteArray bytes = "\x1bPq\"1;1;" + QByteArray::number(width) + ';' + QByteArray::number(height) + "#0;2;0;100;0";
    for (int band = 0; band < height / 6; ++band)
        bytes += (band > 0 ? "-" : "") + QByteArray("#0!") + QByteArray::number(width) + '~';
    return bytes + "\x1b\\";
}

class TerminalDrawingEndToEnd : public Kavrello::Testing::MainWindowFixture, public ::testing::WithParamInterface<bool> {
protected:
    bool gpu() const { return GetParam(); }
    void prepareSettings(Settings::SettingsStore& settings) override
    {
        ASSERT_TRUE(settings.setBool(QStringLiteral("tolva.terminal.useMetalRenderer"), gpu()));
    }
    Terminal::PasteTerminalView* pane() const { return static_cast<Terminal::PasteTerminalView*>(focusedView()); }
    // The pane shows its prompt, drawn on the path the test is about.
    bool ready() const
    {
        const Terminal::PasteTerminalView* view = pane();
        return view != nullptr && view->isVisible() && view->useMetalRenderer() == gpu() && focusedPrompt();
    }
    bool typeLine(const QString& line) const
    {
        const QString id = QString::number(window->winId());
        return tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), id })
            && tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), line })
            && tool({ QStringLiteral("key"), QStringLiteral("Return") });
    }
    QImage shot() const { return window->screen()->grabWindow(window->winId()).toImage(); }
    // A rectangle of the view in the window's pixels.
    QRect inWindow(const QRectF& inView) const
    {
        const QPointF origin = pane()->mapTo(window, QPoint(0, 0));
        return QRectF(inView.translated(origin)).toAlignedRect();
    }
    // The screen row whose text starts so; none when no row does.
    std::optional<std::int64_t> rowStarting(const std::string& start) const
    {
        const Marrowick::Terminal& terminal = pane()->getTerminal();
        for (std::int64_t row = 0; row < terminal.rows(); ++row) {
            if (rowText(terminal, row).starts_with(start))
                return row;
        }
        return std::nullopt;
    }
};

INSTANTIATE_TEST_SUITE_P(Paths, TerminalDrawingEndToEnd, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? std::string("Gpu") : std::string("QPainter"); });

// The picture is cut into one stripe per text row: after Ctrl+Shift+= the rows are taller, and the
// picture still covers them all, every pixel of it the picture's colour.
TEST_P(TerminalDrawingEndToEnd, APictureKeepsItsPixelsWhenTheFontGrows)
{
    writeFile(QStringLiteral("green.six"), solidSixel(48, 60));
    ASSERT_TRUE(processEventsUntil([&] { return ready(); }, 20000)) << "no pane drawn on this path";
    ASSERT_TRUE(typeLine(QStringLiteral("cat green.six")));
    const Marrowick::Terminal& terminal = pane()->getTerminal();
    const auto pictureRow = [&]() -> std::optional<std::int64_t> {
        for (std::int64_t row = 0; row < terminal.rows(); ++row) {
            const Marrowick::BufferLine* line = terminal.line(row);
            if (line != nullptr && line->images && !line->images->empty())
                return row;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(processEventsUntil([&] { return pictureRow().has_value(); }, 20000)) << "the picture was not placed";
    const double before = pane()->cellDimension()->height();

    const QString id = QString::number(window->winId());
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), id }));
    ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("ctrl+shift+equal") }));
    ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("ctrl+shift+equal") }));
    ASSERT_TRUE(processEventsUntil([&] { return pane()->cellDimension()->height() >= before + 2; }, 20000)) << "the font did not grow";

    // The picture, grown with its rows, inset by a pixel for the smoothing at its edges.
    const auto pictureRect = [&]() -> std::optional<QRect> {
        const auto row = pictureRow();
        if (!row)
            return std::nullopt;
        const double scale = pane()->cellDimension()->height() / before;
        return inWindow(QRectF(1, double(*row) * pane()->cellDimension()->height() + 1, 48 * scale - 2, 60 * scale - 2));
    };
    const QColor green(0, 255, 0);
    int uncovered = 0;
    const bool whole = processEventsUntil(
        [&] {
            const auto rect = pictureRect();
            if (!rect)
                return false;
            const QImage image = shot();
            uncovered = 0;
            for (int y = rect->top(); y <= rect->bottom(); ++y) {
                for (int x = rect->left(); x <= rect->right(); ++x) {
                    if (colourDistance(image.pixelColor(QPoint(x, y) * image.devicePixelRatio()), green) > 60)
                        ++uncovered;
                }
            }
            return uncovered == 0;
        },
        10000);
    EXPECT_TRUE(whole) << uncovered << " pixels of the grown picture are not the picture's";
}

// Devanagari and Tamil letters and vowel signs with no font to draw them: a letter draws its box
// within its cell and a sign draws nothing outside it, so the letter after them looks exactly as
// it does after a Latin letter.
TEST_P(TerminalDrawingEndToEnd, AMarkWithNoGlyphLeavesTheNextCellAlone)
{
    writeFile(QStringLiteral("marks.txt"),
        QStringLiteral("x\u0915\u093FB\nx\u0915B\ny\u0B95\u0BCAB\ny\u0B95B\nxaB\n").toUtf8());
    ASSERT_TRUE(processEventsUntil([&] { return ready(); }, 20000)) << "no pane drawn on this path";
    ASSERT_TRUE(typeLine(QStringLiteral("cat marks.txt")));
    ASSERT_TRUE(processEventsUntil([&] { return rowStarting("x\u0915\u093FB") && rowStarting("xaB"); }, 20000));

    const QSizeF cell = *pane()->cellDimension();
    // The cells after the base (the letter and the empty one after it) of a row.
    const auto after = [&](const QImage& image, std::int64_t row) {
        const QRect rect = inWindow(QRectF(2 * cell.width(), double(row) * cell.height(), 2 * cell.width(), cell.height()));
        return image.copy(QRect(rect.topLeft() * image.devicePixelRatio(), rect.size() * image.devicePixelRatio()));
    };
    const QColor background = pane()->nativeBackgroundColor();
    const auto inked = [&](const QImage& cells) {
        for (int y = 0; y < cells.height(); ++y) {
            for (int x = 0; x < cells.width(); ++x) {
                if (colourDistance(cells.pixelColor(x, y), background) > 100)
                    return true;
            }
        }
        return false;
    };
    const bool alike = processEventsUntil(
        [&] {
            const QImage image = shot();
            const auto latin = rowStarting("xaB");
            if (!latin || !inked(after(image, *latin)))
                return false; // the frame does not show the text yet
            const QImage expected = after(image, *latin);
            for (const char* start : { "x\u0915\u093FB", "x\u0915B", "y\u0B95\u0BCAB", "y\u0B95B" }) {
                const auto row = rowStarting(start);
                if (!row || after(image, *row) != expected)
                    return false;
            }
            return true;
        },
        10000);
    EXPECT_TRUE(alike) << "a box reaches into the cells after its letter";
}

// An imported theme with a dark background: the padding beside the terminal is the theme's
// background too, not a light strip.
TEST_P(TerminalDrawingEndToEnd, APanesPaddingTakesTheThemesBackground)
{
    QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    const auto colour = [&](const QByteArray& key, double r, double g, double b) {
        plist += "<key>" + key + "</key><dict><key>Red Component</key><real>" + QByteArray::number(r)
            + "</real><key>Green Component</key><real>" + QByteArray::number(g) + "</real><key>Blue Component</key><real>"
            + QByteArray::number(b) + "</real></dict>";
    };
    for (int n = 0; n < 16; ++n)
        colour("Ansi " + QByteArray::number(n) + " Color", n / 16.0, 0.5, 0.5);
    colour("Foreground Color", 0.85, 0.85, 0.85);
    colour("Background Color", 0.05, 0.1, 0.2);
    plist += "</dict></plist>\n";
    const QString preset = writeFile(QStringLiteral("Deep.itermcolors"), plist);
    ASSERT_TRUE(processEventsUntil([&] { return ready(); }, 20000)) << "no pane drawn on this path";

    const auto imported = Terminal::TerminalThemeStore::standard().importITermColors(preset);
    ASSERT_TRUE(imported.has_value());
    ASSERT_TRUE(Settings::SettingsStore::standard().setString(QString::fromLatin1(Terminal::TerminalThemeStore::selectionKey), *imported));
    const QColor background = QColor::fromRgbF(0.05f, 0.1f, 0.2f);
    ASSERT_TRUE(processEventsUntil([&] { return colourDistance(pane()->nativeBackgroundColor(), background) < 3; }, 10000))
        << "the theme did not reach the pane";

    const auto* leaf = window->findChild<KavrelloPaneLeaf*>();
    ASSERT_NE(leaf, nullptr);
    const QPoint inPadding = leaf->mapTo(window, QPoint(KavrelloPaneLeaf::horizontalPadding / 2, leaf->height() / 2));
    const QPoint inTerminal = pane()->mapTo(window, QPoint(pane()->width() / 2, pane()->height() - 4));
    QColor padding;
    QColor terminal;
    const bool dark = processEventsUntil(
        [&] {
            const QImage image = shot();
            padding = image.pixelColor(inPadding * image.devicePixelRatio());
            terminal = image.pixelColor(inTerminal * image.devicePixelRatio());
            return colourDistance(terminal, background) < 8 && colourDistance(padding, background) < 8;
        },
        10000);
    EXPECT_TRUE(dark) << "padding " << padding.name().toStdString() << ", terminal " << terminal.name().toStdString() << ", theme "
                      << background.name().toStdString();
}

} // namespace
} // namespace Kavrello
