// The sixel decoder: colours, repeats, bands, the image size, its limits, and pixel-for-pixel
// agreement with libsixel's own tools.
#include "ImageTestSupport.h"

#include "Marrowick/Core/SixelDcsHandler.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace Marrowick;
using namespace Marrowick::Testing;

namespace {

using Size = std::pair<std::int64_t, std::int64_t>;

struct Decoded {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<std::uint8_t> pixels;
};

Decoded decode(std::string_view body)
{
    ImageHarness h;
    h.feed("\x1bPq" + std::string(body) + "\x1b\\");
    if (h.delegate.bitmaps.empty())
        return { -1, -1, {} };
    const auto detail = h.delegate.details("createImageFromBitmap").back();
    Decoded decoded;
    decoded.pixels = h.delegate.bitmaps.back();
    decoded.width = std::stoll(detail.substr(0, detail.find('x')));
    decoded.height = std::stoll(detail.substr(detail.find('x') + 1));
    return decoded;
}

std::array<std::uint8_t, 4> pixel(const Decoded& image, std::int64_t x, std::int64_t y)
{
    const auto at = static_cast<std::size_t>((y * image.width + x) * 4);
    return { image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3] };
}

} // namespace

TEST(SixelDecoder, SizesColoursAndRepeats)
{
    struct Case {
        const char* body;
        std::int64_t width;
        std::int64_t height;
    };
    const Case cases[] = {
        { "~~~", 0, 0 },
        { "\"1;1;100;100#1~", 1, 6 },
        { "#1;2;100;0;0~", 1, 6 },
        { "#1!3~", 3, 6 },
        { "#1!0~", 0, 6 },
        { "#1~~-~$~~~", 3, 12 },
        { "#1??@", 3, 1 },
        { "#1~-~~~~", 4, 12 },
        { "#1!5$~", 5, 6 },
        { "#1!", 0, 0 },
        { "#1!12", 0, 0 },
        { "#1~#~~", 1, 6 },
    };
    for (const Case& c : cases) {
        const Decoded image = decode(c.body);
        EXPECT_EQ(std::pair(image.width, image.height), std::pair(c.width, c.height)) << c.body;
        EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(c.width * c.height * 4)) << c.body;
    }
}

TEST(SixelDecoder, RegistersTakeRgbHlsOrTheTerminalsColours)
{
    EXPECT_EQ(pixel(decode("#1;2;100;0;0~"), 0, 5), (std::array<std::uint8_t, 4> { 255, 0, 0, 255 }));
    EXPECT_EQ(pixel(decode("#1;2;0;0;100~"), 0, 0), (std::array<std::uint8_t, 4> { 0, 0, 255, 255 }));
    EXPECT_EQ(pixel(decode("#1;1;0;50;100~"), 0, 0), (std::array<std::uint8_t, 4> { 0, 0, 255, 255 }));
    EXPECT_EQ(pixel(decode("#1;1;120;50;100~"), 0, 0), (std::array<std::uint8_t, 4> { 255, 0, 0, 255 }));
    EXPECT_EQ(pixel(decode("#1;1;0;40;0~"), 0, 0), (std::array<std::uint8_t, 4> { 102, 102, 102, 255 }));
    EXPECT_EQ(pixel(decode("#1;2;200;0;50~"), 0, 0), (std::array<std::uint8_t, 4> { 255, 0, 127, 255 }));
    EXPECT_EQ(pixel(decode("#300~"), 0, 0), (std::array<std::uint8_t, 4> { 0, 0, 0, 0 }));
    const Color ansi1 = Terminal(nullptr).ansiColors()[1];
    EXPECT_EQ(pixel(decode("#1~"), 0, 0), (std::array<std::uint8_t, 4> { static_cast<std::uint8_t>(ansi1.red >> 8),
                                             static_cast<std::uint8_t>(ansi1.green >> 8), static_cast<std::uint8_t>(ansi1.blue >> 8), 255 }));
    // Undrawn pixels stay transparent.
    EXPECT_EQ(pixel(decode("#1;2;100;100;100A"), 0, 0), (std::array<std::uint8_t, 4> { 0, 0, 0, 0 }));
}

namespace {

// The image as rows of '#' (painted opaque) and '.' (transparent).
std::vector<std::string> mask(const Decoded& image)
{
    std::vector<std::string> rows;
    for (std::int64_t y = 0; y < image.height; ++y) {
        std::string row;
        for (std::int64_t x = 0; x < image.width; ++x)
            row += pixel(image, x, y)[3] == 255 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(SixelDecoder, PaintsEverySixelOfARunInItsOwnColumn)
{
    struct Case {
        const char* body;
        std::vector<std::string> rows;
    };
    // Register 1 has the terminal's colour, so every painted pixel is opaque.
    const Case cases[] = {
        // A repeat, then plain sixels: one column each, bits top down.
        { "#1!2~@?A", { "###..", "##..#", "##...", "##...", "##...", "##..." } },
        // A run cut by a colour command, and a repeat of zero: no column, but the height counts.
        { "#1@@#1!0~@", { "###", "...", "...", "...", "...", "..." } },
        // "$" goes back over the band; "-" starts the next, an empty band leaves rows clear.
        { "#1_$@-?-@", { "#", ".", ".", ".", ".", "#", ".", ".", ".", ".", ".", ".", "#" } },
        // The widest band is not the last, and the last ends without "$" or "-".
        { "#1@@@@-@", { "####", "....", "....", "....", "....", "....", "#..." } },
        // Bytes that are no sixel end a run without taking a column.
        { "#1@\r\n@ %@", { "###" } },
    };
    for (const Case& c : cases) {
        const Decoded image = decode(c.body);
        EXPECT_EQ(mask(image), c.rows) << c.body;
    }
}

TEST(SixelDecoder, RunsAndBandsStopAtTheLimits)
{
    // A run of plain sixels that reaches the width limit is cut there and the image ends.
    const Decoded wide = decode("#1!9998@@@@@-@");
    EXPECT_EQ(std::pair(wide.width, wide.height), Size(10000, 1));
    EXPECT_EQ(pixel(wide, 9999, 0)[3], 255);

    // The band at 9996 keeps its rows above the height limit only.
    std::string tall = "#1";
    for (int i = 0; i < 1666; ++i)
        tall += "@-";
    const Decoded clipped = decode(tall + "~~");
    EXPECT_EQ(std::pair(clipped.width, clipped.height), Size(2, 10000));
    EXPECT_EQ(pixel(clipped, 1, 9999)[3], 255);
    EXPECT_EQ(pixel(clipped, 1, 9995)[3], 0);
    // Only bits below the limit: the band adds no height.
    const Decoded below = decode(tall + "o");
    EXPECT_EQ(std::pair(below.width, below.height), Size(1, 9991));
}

TEST(SixelDecoder, LimitsEndTheImageWithWhatWasDrawn)
{
    const Decoded wide = decode("#1;2;100;0;0!2147483647~");
    EXPECT_EQ(std::pair(wide.width, wide.height), Size(10000, 6));
    const Decoded repeatedWide = decode("#1!9999~!9999~-~");
    EXPECT_EQ(std::pair(repeatedWide.width, repeatedWide.height), Size(10000, 6));
    std::string tall = "#1";
    for (int i = 0; i < 1700; ++i)
        tall += "~-";
    const Decoded high = decode(tall);
    EXPECT_EQ(std::pair(high.width, high.height), Size(1, 10000));

    // Data past the cap is not kept: the image is what the first 64 MiB drew.
    const auto terminal = std::make_unique<Terminal>(nullptr);
    SixelDcsHandler handler(*terminal);
    const std::vector<std::uint8_t> chunk(1024 * 1024, '?');
    handler.hook({}, {}, 'q');
    const std::string head = "#1;2;100;0;0~";
    handler.put(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(head.data()), head.size()));
    for (int i = 0; i < 70; ++i)
        handler.put(chunk);
    handler.decode();
    EXPECT_EQ(handler.height(), 6);
    EXPECT_EQ(handler.width(), 10000);
}

TEST(SixelDecoder, AgreesWithSixelToPngPixelForPixel)
{
    if (!haveTool("img2sixel") || !haveTool("sixel2png"))
        GTEST_SKIP() << "img2sixel and sixel2png (libsixel-bin) are not installed";
    char folder[] = "/tmp/tolva-sixel-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string png = std::string(folder) + "/in.png";
    const std::string six = std::string(folder) + "/in.six";
    const std::string out = std::string(folder) + "/out.png";
    // A picture with many colours, so the palette and every band matter.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 37; ++y) {
        for (int x = 0; x < 53; ++x)
            pixels.insert(pixels.end(), { static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 6), static_cast<std::uint8_t>((x * y) % 255), 255 });
    }
    const auto file = encodePng(pixels, 53, 37);
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    ASSERT_TRUE(commandOutput("img2sixel -o " + six + " " + png));
    ASSERT_TRUE(commandOutput("sixel2png -i " + six + " -o " + out));

    std::ifstream sixStream(six, std::ios::binary);
    const std::string stream((std::istreambuf_iterator<char>(sixStream)), std::istreambuf_iterator<char>());
    ImageHarness h;
    h.delegate.frameWidth = 1000;
    h.feed(stream);
    ASSERT_EQ(h.delegate.bitmaps.size(), 1u);

    std::ifstream pngStream(out, std::ios::binary);
    const std::vector<std::uint8_t> reference((std::istreambuf_iterator<char>(pngStream)), std::istreambuf_iterator<char>());
    const auto expected = kittyPayloadRGBA(reference);
    ASSERT_TRUE(expected);
    EXPECT_EQ(h.delegate.bitmapWidths.back(), expected->width);
    ASSERT_EQ(h.delegate.bitmaps.back().size(), expected->bytes.size());
    // Registers are given in percent; libsixel rounds them to bytes where this decoder drops the
    // remainder, so a channel may differ by one. Anything more is a decoding fault.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < expected->bytes.size(); ++i)
        differing += std::abs(int { h.delegate.bitmaps.back()[i] } - int { expected->bytes[i] }) > 1;
    EXPECT_EQ(differing, 0u);
    std::filesystem::remove_all(folder);
}
