/*
 * Turns transmitted graphics data into image data to store, and stored PNG files into pixels.
 * kittyDecodeImageData expects plain bytes, so base64 and zlib have to be undone before it is
 * called. Raw pixels are checked against the control's size and premultiplied there, while a PNG
 * stays a file until kittyPayloadRGBA expands it. The PNG functions each build a short-lived
 * PngReader over the caller's bytes, which must outlive it.
 */
#include "Marrowick/Core/KittyImageCodec.h"

#include "Marrowick/Core/Base64.h"

#include <png.h>
#include <zlib.h>

#include <cstring>

namespace Marrowick {

namespace {

// Callers test this before multiplying the sides: at the upper bound, 10,000 x 10,000 x 4 is
// 400,000,000 bytes, which neither overflows nor passes the size cap.
bool inPixelBounds(std::int64_t width, std::int64_t height)
{
    return width >= 1 && width <= kittyMaxPixels && height >= 1 && height <= kittyMaxPixels;
}

// Reads a PNG held in memory. libpng reports errors by longjmp; every object whose lifetime
// crosses a libpng call is plain data or owned outside the jump.
struct PngSource {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

void readFromSource(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // `position` never passes the size, so the subtraction cannot wrap, whereas adding `count` to
    // `position` could. png_error does not return, so the copy is reached only with enough bytes
    // left.
    if (count > source->bytes.size() - source->position)
        png_error(png, "truncated");
    std::memcpy(out, source->bytes.data() + source->position, count);
    source->position += count;
}

void ignoreWarning(png_structp, png_const_charp) { }

class PngReader {
public:
    // A failure here is not reported: it leaves `png_` or `info_` null, and header() turns that
    // into none.
    explicit PngReader(std::span<const std::uint8_t> bytes) : source_ { bytes, 0 }
    {
        if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
            return;
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
        if (!png_)
            return;
        info_ = png_create_info_struct(png_);
        if (!info_)
            return;
        // Sizes beyond the protocol's bounds fail in the header, before any pixel memory.
        png_set_user_limits(png_, static_cast<png_uint_32>(kittyMaxPixels), static_cast<png_uint_32>(kittyMaxPixels));
        png_set_chunk_malloc_max(png_, static_cast<png_alloc_size_t>(kittySizeCap));
        // libpng keeps the address of `source_`, so the reader must stay where it is while in use.
        png_set_read_fn(png_, &source_, readFromSource);
    }
    ~PngReader()
    {
        if (png_)
            png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
    }
    // A copy would destroy the same libpng structs twice and read through the other object's
    // `source_`.
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    std::optional<KittyPixelSize> header()
    {
        if (!png_ || !info_)
            return std::nullopt;
        // A libpng error in the calls below jumps back here with a non-zero result. Each method
        // sets its own target, because jumping into a function that has already returned is
        // undefined.
        if (setjmp(png_jmpbuf(png_)))
            return std::nullopt;
        png_read_info(png_, info_);
        const KittyPixelSize size { png_get_image_width(png_, info_), png_get_image_height(png_, info_) };
        if (!inPixelBounds(size.width, size.height))
            return std::nullopt;
        return size;
    }

    // After `header`: every pixel as 8-bit RGBA, straight alpha.
    bool pixels(const KittyPixelSize& size, std::vector<std::uint8_t>& out)
    {
        // The buffer and row pointers are built before setjmp, so an error jump skips no
        // destructor. Row y starts at y * width * 4; with a width of 3, row 2 starts at byte 24.
        out.assign(static_cast<std::size_t>(size.width * size.height * 4), 0);
        rows_.resize(static_cast<std::size_t>(size.height));
        for (std::int64_t y = 0; y < size.height; ++y)
            rows_[static_cast<std::size_t>(y)] = out.data() + y * size.width * 4;
        if (setjmp(png_jmpbuf(png_)))
            return false;
        // These requests bring each PNG colour type to four 8-bit channels: palettes, low-bit gray
        // and transparency chunks are expanded, 16-bit samples cut to 8, gray widened to RGB, and
        // opaque alpha added where there is none. They must precede png_read_update_info, which
        // applies them to the row size.
        png_set_expand(png_);
        png_set_strip_16(png_);
        png_set_gray_to_rgb(png_);
        png_set_add_alpha(png_, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        // Each row pointer has room for exactly width * 4 bytes, so any other row size would write
        // outside its row.
        if (png_get_rowbytes(png_, info_) != static_cast<png_size_t>(size.width * 4))
            return false;
        png_read_image(png_, rows_.data());
        return true;
    }

private:
    PngSource source_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    std::vector<png_bytep> rows_;
};

} // namespace

std::optional<std::vector<std::uint8_t>> kittyDecodeBase64(std::span<const std::uint8_t> text)
{
    return Base64::decodeSkippingOthers(text, static_cast<std::size_t>(kittySizeCap));
}

std::optional<std::vector<std::uint8_t>> kittyDecompress(std::vector<std::uint8_t> bytes, std::optional<char> compression)
{
    if (!compression)
        return bytes;
    if (*compression != 'z')
        return std::nullopt;
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = bytes.data();
    stream.avail_in = static_cast<uInt>(std::min<std::size_t>(bytes.size(), UINT32_MAX));
    std::vector<std::uint8_t> out;
    constexpr std::size_t step = 65536;
    int status = Z_OK;
    while (status == Z_OK) {
        // Tested before each growth, so the output passes the cap by at most one step before the
        // check after the loop refuses it.
        if (out.size() > static_cast<std::size_t>(kittySizeCap))
            break;
        const std::size_t before = out.size();
        out.resize(before + step);
        stream.next_out = out.data() + before;
        stream.avail_out = static_cast<uInt>(step);
        status = inflate(&stream, Z_NO_FLUSH);
        // Trims the step to what inflate wrote: with 65,436 bytes still free, 100 are kept.
        out.resize(before + (step - stream.avail_out));
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break; // the input ended before the stream did
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END || out.size() > static_cast<std::size_t>(kittySizeCap))
        return std::nullopt;
    return out;
}

void kittyPremultiply(std::span<std::uint8_t> rgba)
{
    // Trailing bytes that do not make up a whole pixel are left untouched.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned alpha = rgba[i + 3];
        if (alpha == 255)
            continue;
        // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 =
        // 100. Alpha 255 would give back the same value, which is why opaque pixels are skipped
        // above.
        for (std::size_t c = 0; c < 3; ++c)
            rgba[i + c] = static_cast<std::uint8_t>((rgba[i + c] * alpha + 127) / 255);
    }
}

std::optional<KittyGraphicsPayload> kittyDecodeImageData(const KittyGraphicsControl& control, std::vector<std::uint8_t> bytes)
{
    if (static_cast<std::int64_t>(bytes.size()) > kittySizeCap)
        return std::nullopt;
    switch (control.format) {
    case 24: {
        // The length must match exactly: a 2 x 2 RGB image needs 12 bytes and becomes 16.
        if (!inPixelBounds(control.width, control.height)
            || static_cast<std::int64_t>(bytes.size()) != control.width * control.height * 3)
            return std::nullopt;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(control.width * control.height * 4));
        for (std::size_t from = 0, to = 0; from < bytes.size(); from += 3, to += 4) {
            rgba[to] = bytes[from];
            rgba[to + 1] = bytes[from + 1];
            rgba[to + 2] = bytes[from + 2];
            rgba[to + 3] = 255;
        }
        return KittyGraphicsPayload::rgba(std::move(rgba), control.width, control.height);
    }
    case 32:
        if (!inPixelBounds(control.width, control.height)
            || static_cast<std::int64_t>(bytes.size()) != control.width * control.height * 4)
            return std::nullopt;
        kittyPremultiply(bytes);
        return KittyGraphicsPayload::rgba(std::move(bytes), control.width, control.height);
    case 100:
        // Only the header is read, so a PNG with damaged pixel data is accepted here and fails
        // later in kittyPayloadRGBA.
        if (!kittyIsValidImageFile(bytes))
            return std::nullopt;
        return KittyGraphicsPayload::png(std::move(bytes));
    default:
        return std::nullopt;
    }
}

bool kittyIsValidImageFile(std::span<const std::uint8_t> bytes)
{
    return kittyPayloadPixelSize(bytes).has_value();
}

std::optional<KittyPixelSize> kittyPayloadPixelSize(std::span<const std::uint8_t> png)
{
    PngReader reader(png);
    return reader.header();
}

std::optional<KittyRgbaImage> kittyPayloadRGBA(std::span<const std::uint8_t> png)
{
    // One reader serves both steps, since pixels() carries on in the stream where header()
    // stopped.
    PngReader reader(png);
    const auto size = reader.header();
    if (!size)
        return std::nullopt;
    KittyRgbaImage image { {}, size->width, size->height };
    if (!reader.pixels(*size, image.bytes))
        return std::nullopt;
    kittyPremultiply(image.bytes);
    return image;
}

} // namespace Marrowick
