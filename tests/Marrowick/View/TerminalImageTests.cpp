// Pictures in the view: cutting them into row stripes, and drawing stripes and placeholder cells
// at their depth against the text.
#include "DrawingTestSupport.h"

#include "Marrowick/Core/Base64.h"
#include "Marrowick/Core/KittyPlaceholderCell.h"

#include <QBuffer>

#include <numeric>

using namespace Marrowick;
using namespace Marrowick::Testing;

namespace {

// Builds pictures as raw RGBA, PNG data or Kitty graphics sequences, hands them to a view, then
// checks the result at one of two depths. Placement tests walk the terminal's buffer and inspect
// the stripe objects attached to its lines; drawing tests render the view and sample or count
// pixels. The small helpers form a chain: pixels are generated, base64 encoded, wrapped in an
// escape sequence and fed like program output. Each test makes its own fixture, so no picture,
// cursor position or colour carries over to the next.
std::string base64(const std::vector<std::uint8_t>& bytes)
{
    return Base64::encode(bytes);
}

// Straight RGBA pixels of one colour.
std::vector<std::uint8_t> solid(int width, int height, std::array<std::uint8_t, 4> rgba)
{
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), rgba.begin(), rgba.end());
    return pixels;
}

// The semicolon is written only with a payload, so commands that carry keys alone, such as a
// placement or a deletion, end right after their last key.
std::string kitty(const std::string& keys, const std::string& payload = {})
{
    return "\x1b_G" + keys + (payload.empty() ? "" : ";" + payload) + "\x1b\\";
}

// Goes through the lines from top to bottom, so the first entry is the picture's upper stripe. The
// pointers are borrowed from the buffer: they must not be used once the screen is cleared. An
// image of another type still counts, as a null entry.
std::vector<const AppleImage*> stripes(const Buffer& buffer)
{
    std::vector<const AppleImage*> found;
    for (std::int64_t i = 0; i < buffer.lines().count(); ++i) {
        const BufferLine& line = buffer.lines().read(i);
        if (!line.images)
            continue;
        for (const auto& image : *line.images)
            found.push_back(dynamic_cast<const AppleImage*>(image.get()));
    }
    return found;
}

// Compares channel by channel and leaves alpha out.
bool near(const QColor& a, const QColor& b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// U+10EEEE, then the row and column diacritics.
std::string placeholder(std::optional<int> row = std::nullopt, std::optional<int> col = std::nullopt)
{
    std::string text = "\xF4\x8E\xBB\xAE";
    // Position alone tells row from column: a column given without a row would be written first
    // and read as a row. Callers pass both or neither.
    for (const auto position : { row, col }) {
        if (!position)
            continue;
        const char32_t mark = KittyPlaceholderCell::diacritics()[static_cast<std::size_t>(*position)];
        // Two-byte UTF-8, which holds only for marks from U+0080 to U+07FF: U+0305 becomes CC 85.
        // A later table entry above that range would need a three-byte form here.
        text += static_cast<char>(0xC0 | (mark >> 6));
        text += static_cast<char>(0x80 | (mark & 0x3F));
    }
    return text;
}

} // namespace

TEST(TerminalImages, ABitmapIsCutIntoOneStripePerRowAtTheWindowsScale)
{
    DrawingFixture f(30, 6, 0, 2.0);
    Terminal& terminal = f.view.getTerminal();
    // One-based row 2, column 4, which is why the stripes report the zero-based column 3.
    f.view.feed("\x1b[2;4H");
    auto pixels = solid(200, 100, { 255, 0, 0, 255 });
    f.view.createImageFromBitmap(terminal, pixels, 200, 100);
    const auto placed = stripes(terminal.buffer());
    // At scale 2 the 100 pixel rows are 50 points, and 50 / 20 = 2.5 cells take three rows.
    ASSERT_EQ(placed.size(), 3u) << "100 points of 20-point cells";
    for (const AppleImage* stripe : placed) {
        ASSERT_NE(stripe, nullptr);
        EXPECT_EQ(std::tuple(stripe->pixelWidth(), stripe->pixelHeight(), stripe->col()), std::tuple(100, 20, 3));
        // The last stripe is as tall as the others, although only 20 of its 40 pixel rows are left
        // to the picture.
        EXPECT_EQ(stripe->image().size(), QSize(200, 40)) << "device pixels";
        EXPECT_TRUE(stripe->image().format() == QImage::Format_ARGB32_Premultiplied);
    }
    EXPECT_EQ(terminal.cursorPosition(), (Terminal::CursorPosition { 3, 4 }));
}

TEST(TerminalImages, AnEncodedPictureIsLetterboxedInsideCellsOrStretched)
{
    DrawingFixture f;
    QImage picture(40, 10, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    QByteArray png;
    QBuffer device(&png);
    device.open(QIODevice::WriteOnly);
    picture.save(&device, "PNG");
    // Only a view of the bytes in png, which must stay alive and unchanged through both placements
    // below.
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(png.constData()), static_cast<std::size_t>(png.size()));

    f.view.createImage(f.view.getTerminal(), data, ImageSizeRequest::cells(2), ImageSizeRequest::cells(2), true);
    auto placed = stripes(f.view.getTerminal().buffer());
    ASSERT_EQ(placed.size(), 2u);
    // 20 × 40 points keeps 4:1 as 20 × 5 centred: the first stripe shows it 15 points down from
    // the top of the box, the second is empty.
    const QImage first = placed[0]->image();
    // Transparent pixels are the letterbox: row 2 here, and row 10 of the second stripe (row 30 of
    // the box), lie clear of a 5-row picture centred in 40.
    EXPECT_EQ(first.pixelColor(10, 2).alpha(), 0);
    EXPECT_EQ(first.pixelColor(10, 19), QColor(Qt::green));
    EXPECT_EQ(placed[1]->image().pixelColor(10, 10).alpha(), 0);

    // Clearing the screen drops the first two stripes, so the count starts again from none; the
    // pointers in placed are dead from here until it is reassigned.
    f.view.feed("\x1b[H\x1b[2J");
    f.view.createImage(f.view.getTerminal(), data, ImageSizeRequest::cells(2), ImageSizeRequest::cells(2), false);
    placed = stripes(f.view.getTerminal().buffer());
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[1]->image().pixelColor(10, 10), QColor(Qt::green)) << "stretched over the whole box";

    // Data Qt cannot read places nothing.
    f.view.feed("\x1b[2J");
    const std::vector<std::uint8_t> junk(64, 0x42);
    f.view.createImage(f.view.getTerminal(), junk, ImageSizeRequest::automatic(), ImageSizeRequest::automatic(), true);
    EXPECT_TRUE(stripes(f.view.getTerminal().buffer()).empty());
}

TEST(TerminalImages, StripesDrawUnderOrOverTheTextByTheirZIndex)
{
    DrawingFixture f;
    const std::string red = base64(solid(10, 20, { 255, 0, 0, 255 }));
    const std::string green = base64(solid(10, 20, { 0, 255, 0, 255 }));
    const std::string blue = base64(solid(10, 20, { 0, 0, 255, 255 }));
    // Cell 0: z -1 red over z -5 green, both under the text "W". Cell 2: blue above "W".
    f.view.feed("\x1b[38;2;255;255;255mW W\x1b[0m\x1b[H");
    // C=1 keeps the cursor in place, so the next picture lands on cell 0 too. The deeper green one
    // is sent second: drawing by order of arrival would put it on top.
    f.view.feed(kitty("a=T,q=2,f=32,s=10,v=20,i=1,z=-1,C=1", red));
    f.view.feed(kitty("a=T,q=2,f=32,s=10,v=20,i=2,z=-5,C=1", green));
    f.view.feed("\x1b[1;3H");
    f.view.feed(kitty("a=T,q=2,f=32,s=10,v=20,i=3,z=0,C=1", blue));
    const QImage image = f.render();
    auto count = [&](const QRect& area, const QColor& color) {
        const auto rows = DrawingFixture::rowCounts(image, area, color);
        return std::accumulate(rows.begin(), rows.end(), 0);
    };
    const QRect under = DrawingFixture::cellRect(0, 0);
    // The cell has 10 × 20 = 200 pixels; the threshold leaves room for those the glyph covers.
    EXPECT_GT(count(under, QColor(255, 0, 0)), 100) << "red above green";
    EXPECT_EQ(count(under, QColor(0, 255, 0)), 0) << "no green left";
    EXPECT_GT(under.width() * under.height() - count(under, QColor(255, 0, 0)), 0) << "the glyph shows above both";
    const QRect over = DrawingFixture::cellRect(2, 0);
    EXPECT_EQ(count(over, QColor(0, 0, 255)), over.width() * over.height()) << "the picture hides the glyph";
}

TEST(TerminalImages, TranslucentPixelsArePremultipliedOnce)
{
    DrawingFixture f;
    f.view.feed(kitty("a=T,q=2,f=32,s=10,v=20,i=1", base64(solid(10, 20, { 255, 255, 255, 128 }))));
    const QImage image = f.render();
    const QColor background = f.background();
    // Source-over blending by hand: over a background channel of 0, white at alpha 128 gives 255 *
    // 128 / 255 = 128. Multiplying by alpha twice would give about 64, far outside the tolerance
    // of 3.
    const QColor expected((255 * 128 + background.red() * 127) / 255, (255 * 128 + background.green() * 127) / 255,
        (255 * 128 + background.blue() * 127) / 255);
    EXPECT_TRUE(near(DrawingFixture::cellCentre(image, 0, 0), expected, 3)) << DrawingFixture::cellCentre(image, 0, 0).name().toStdString();
}

TEST(TerminalImages, PlaceholderCellsEachShowTheirSliceOfTheFittedPicture)
{
    DrawingFixture f;
    // 40 × 20 pixels, left half red, right half blue, in a virtual placement of 4 × 2 cells
    // (40 × 40 points): fitted 40 × 20, centred vertically.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool left = x < 20;
            pixels.insert(pixels.end(), { static_cast<std::uint8_t>(left ? 255 : 0), 0, static_cast<std::uint8_t>(left ? 0 : 255), 255 });
        }
    }
    // Transmits without showing anything; the virtual placement that follows only sets the 4 × 2
    // box, and the placeholder cells make it visible.
    f.view.feed(kitty("a=t,q=2,f=32,s=40,v=20,i=7", base64(pixels)));
    f.view.feed(kitty("a=p,q=2,U=1,i=7,c=4,r=2"));
    // Foreground colour 7 names image 7. Only the first cell states its row and column; the bare
    // ones after it continue the row, one column further each.
    f.view.feed("\x1b[38;5;7m" + placeholder(0, 0) + placeholder() + placeholder() + placeholder() + "\r\n");
    f.view.feed(placeholder(1, 0) + placeholder() + placeholder() + placeholder() + "\x1b[0m");
    const QImage image = f.render();
    const QColor background = f.background();
    // The 20-point picture starts at (40 - 20) / 2 = 10 and ends before 30, so y = 5 and y = 35
    // fall outside while 15 and 25 fall inside. x = 5 is in the red half, x = 35 in the blue.
    EXPECT_EQ(DrawingFixture::pixel(image, 5, 5), background) << "above the fitted picture";
    EXPECT_EQ(DrawingFixture::pixel(image, 5, 15), QColor(255, 0, 0));
    EXPECT_EQ(DrawingFixture::pixel(image, 35, 25), QColor(0, 0, 255));
    EXPECT_EQ(DrawingFixture::pixel(image, 35, 35), background) << "below it";

    // Once the image is gone, the cells show only their background.
    f.view.feed(kitty("a=d,d=I,i=7"));
    EXPECT_EQ(DrawingFixture::pixel(f.render(), 5, 15), background);
}
