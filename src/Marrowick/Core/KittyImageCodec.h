#pragma once

#include "Marrowick/Core/KittyGraphicsControl.h"
#include "Marrowick/Core/KittyGraphicsState.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The kitty graphics protocol's data: base64, zlib, raw RGB and RGBA pixels and PNG files.
// Every body of data is capped, and every image is 1 to 10,000 pixels each way.
namespace Marrowick {

inline constexpr std::int64_t kittySizeCap = 419430400; // 400 MiB
inline constexpr std::int64_t kittyMaxPixels = 10000;

struct KittyPixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
    friend bool operator==(const KittyPixelSize&, const KittyPixelSize&) = default;
};

// RGBA pixels, 4 bytes a pixel, rows top to bottom, alpha premultiplied.
struct KittyRgbaImage {
    std::vector<std::uint8_t> bytes;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// Base64 with bytes outside the alphabet skipped; none when invalid or past the cap.
std::optional<std::vector<std::uint8_t>> kittyDecodeBase64(std::span<const std::uint8_t> text);

// Absent compression: the bytes unchanged; "z": a whole zlib stream inflated, none when it is
// malformed, cut short or inflates past the cap; any other letter: none.
std::optional<std::vector<std::uint8_t>> kittyDecompress(std::vector<std::uint8_t> bytes, std::optional<char> compression);

// Raw pixels of the control's format and size (RGB gains an opaque alpha; RGBA, straight as
// sent, is premultiplied once here), or a PNG file kept as its bytes.
std::optional<KittyGraphicsPayload> kittyDecodeImageData(const KittyGraphicsControl& control, std::vector<std::uint8_t> bytes);

// A PNG whose header gives 1 to 10,000 pixels each way.
bool kittyIsValidImageFile(std::span<const std::uint8_t> bytes);

// The pixel size from a PNG's header, read without decoding.
std::optional<KittyPixelSize> kittyPayloadPixelSize(std::span<const std::uint8_t> png);

// A PNG decoded into premultiplied RGBA; none when it does not decode or is out of bounds.
std::optional<KittyRgbaImage> kittyPayloadRGBA(std::span<const std::uint8_t> png);

// Premultiplies straight RGBA pixels in place.
void kittyPremultiply(std::span<std::uint8_t> rgba);

} // namespace Marrowick
