#pragma once

// Image fixtures written by the tests themselves (PNG files, raw pixels, zlib streams, kitty
// commands) and a delegate that places pictures the way the view does, with 10 × 20 pixel cells.

#include "TerminalFixture.h"

#include "Marrowick/Core/Base64.h"
#include "Marrowick/Core/ImagePlacementLayout.h"
#include "Marrowick/Core/KittyImageCodec.h"

#include <png.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdio>
#include <optional>
#include <map>
#include <string>
#include <vector>

namespace Marrowick::Testing {

// What a shell command prints, or nothing when it fails: lets the tests check their pictures
// against an outside tool where one is installed.
inline std::optional<std::string> commandOutput(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string out;
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    const int status = ::pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

// Whether the shell finds the program.
inline bool haveTool(const std::string& name)
{
    return commandOutput("command -v " + name + " >/dev/null 2>&1 && echo yes").value_or("") == "yes\n";
}

// Straight RGBA pixels of a width × height picture whose pixel (x, y) is (x, y, 7, 255).
inline std::vector<std::uint8_t> gradientRGBA(int width, int height, std::uint8_t alpha = 255)
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.insert(pixels.end(), { static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, alpha });
        }
    }
    return pixels;
}

inline void appendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// An RGBA PNG file of the pixels.
inline std::vector<std::uint8_t> encodePng(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendPngBytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<std::size_t>(y) * width * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

inline std::vector<std::uint8_t> zlibCompress(const std::vector<std::uint8_t>& bytes)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(size);
    compress(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()));
    out.resize(size);
    return out;
}

inline std::string base64(const std::vector<std::uint8_t>& bytes)
{
    return Base64::encode(bytes);
}
inline std::string base64(std::string_view text)
{
    return Base64::encode(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// One kitty graphics command: ESC _ G keys ; payload ESC \.
inline std::string kitty(std::string_view keys, std::string_view payload = {})
{
    std::string command = "\x1b_G";
    command += keys;
    if (!payload.empty()) {
        command += ';';
        command += payload;
    }
    command += "\x1b\\";
    return command;
}

// Places pictures like the terminal view: stripes of the layout's width, one cell high, with a
// byte count of their device pixels.
class ImagePlacingDelegate : public RecordingDelegate {
public:
    ImagePlacingDelegate() { cellSize = CellPixelSize { 10, 20 }; }

    double frameWidth = 200; // 20 columns of 10 pixels
    double frameHeight = 100;
    std::vector<std::vector<std::uint8_t>> bitmaps; // every bitmap handed over
    std::vector<std::int64_t> bitmapWidths;

    void createImageFromBitmap(Terminal& terminal, std::vector<std::uint8_t>& bytes, std::int64_t width, std::int64_t height) override
    {
        RecordingDelegate::createImageFromBitmap(terminal, bytes, width, height);
        bitmaps.push_back(bytes);
        bitmapWidths.push_back(width);
        ImageSizeRequest widthRequest = static_cast<double>(width) > frameWidth ? ImageSizeRequest::percent(100) : ImageSizeRequest::automatic();
        ImageSizeRequest heightRequest = ImageSizeRequest::automatic();
        bool keep = true;
        if (terminal.kittyPlacementContext) {
            widthRequest = terminal.kittyPlacementContext->widthRequest;
            heightRequest = terminal.kittyPlacementContext->heightRequest;
            keep = terminal.kittyPlacementContext->preserveAspectRatio;
        }
        place(terminal, static_cast<double>(width), static_cast<double>(height), widthRequest, heightRequest, keep);
    }
    void createImage(Terminal& terminal, std::span<const std::uint8_t> data, ImageSizeRequest width, ImageSizeRequest height,
        bool preserveAspectRatio) override
    {
        RecordingDelegate::createImage(terminal, data, width, height, preserveAspectRatio);
        if (const auto size = kittyPayloadPixelSize(data))
            place(terminal, static_cast<double>(size->width), static_cast<double>(size->height), width, height, preserveAspectRatio);
    }

private:
    void place(Terminal& terminal, double width, double height, ImageSizeRequest widthRequest, ImageSizeRequest heightRequest, bool keep)
    {
        ImagePlacementLayout::Input input;
        input.naturalWidth = input.imageWidth = width;
        input.naturalHeight = input.imageHeight = height;
        input.widthRequest = widthRequest;
        input.heightRequest = heightRequest;
        input.preserveAspectRatio = keep;
        input.cellWidth = 10;
        input.cellHeight = 20;
        input.frameWidth = frameWidth;
        input.frameHeight = frameHeight;
        const auto layout = ImagePlacementLayout::compute(input);
        if (!layout)
            return;
        const auto stripeWidth = static_cast<std::int64_t>(layout->width);
        terminal.attachImageRows(layout->rows, layout->cols, [&](std::int64_t) {
            return std::make_shared<KittyPlacementImage>(stripeWidth, 20, 0, stripeWidth * 20 * 4);
        });
    }
};

// A terminal (20 × 5, 100 lines of scrollback) whose delegate places pictures.
struct ImageHarness {
    ImagePlacingDelegate delegate;
    std::unique_ptr<Terminal> terminal;

    explicit ImageHarness(TerminalOptions options = TerminalHarness::smallOptions())
    {
        terminal = std::make_unique<Terminal>(&delegate, std::move(options));
        delegate.clear();
    }
    ~ImageHarness() { terminal->detachHost(); }

    Terminal& t() { return *terminal; }
    KittyGraphicsState& store() { return terminal->kittyGraphicsState; }
    void feed(std::string_view bytes) { terminal->feed(bytes); }
    // The replies since the last call, each as its text between the APC frame.
    std::vector<std::string> replies()
    {
        std::vector<std::string> texts;
        for (const auto& slice : delegate.sentSlices) {
            std::string text(slice.begin(), slice.end());
            if (text.starts_with("\x1b_") && text.ends_with("\x1b\\"))
                text = text.substr(2, text.size() - 4);
            texts.push_back(text);
        }
        delegate.sentSlices.clear();
        return texts;
    }
    // The kitty cells of every line of a buffer: "line:image id/placement id@col", in order.
    std::vector<std::string> cells(const Buffer& buffer) const
    {
        std::vector<std::string> found;
        for (std::int64_t i = 0; i < buffer.lines().count(); ++i) {
            const BufferLine& line = buffer.lines().read(i);
            if (!line.images)
                continue;
            for (const auto& image : *line.images) {
                const KittyPlacementImage* placed = image->placementImage();
                if (!placed)
                    continue;
                found.push_back(std::to_string(i) + ":" + (placed->kittyIsKitty ? std::to_string(placed->kittyImageId.value_or(0)) + "/"
                        + std::to_string(placed->kittyPlacementId.value_or(0)) : std::string("other")) + "@" + std::to_string(placed->col()));
            }
        }
        return found;
    }
    std::vector<std::string> cells() const { return cells(terminal->buffer()); }
    Terminal::CursorPosition cursor() const { return terminal->cursorPosition(); }
};

// A 2 × 2 RGBA transmission as base64, pixel (x, y) = (x, y, 7, 255).
inline std::string smallRgba()
{
    return base64(gradientRGBA(2, 2));
}

} // namespace Marrowick::Testing
