#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace Marrowick {

// The control keys of one kitty graphics command, each at its default until a key sets it.
// Character fields hold the first byte of an ASCII value.
struct KittyGraphicsControl {
    char action = 't'; // a: t transmit, T transmit and display, p put, q query, d/D delete
    std::int64_t suppressResponses = 0; // q
    std::int64_t format = 32; // f: 24 RGB, 32 RGBA, 100 PNG
    char transmission = 'd'; // t: d direct, f file, t temporary file, s shared memory
    std::int64_t width = 0; // s
    std::int64_t height = 0; // v
    std::int64_t cropX = 0; // x
    std::int64_t cropY = 0; // y
    std::int64_t cropWidth = 0; // w
    std::int64_t cropHeight = 0; // h
    std::int64_t dataSize = 0; // S
    std::int64_t dataOffset = 0; // O
    std::optional<std::uint32_t> imageId; // i
    std::optional<std::uint32_t> imageNumber; // I
    std::optional<std::uint32_t> placementId; // p
    std::optional<std::uint32_t> parentImageId; // P
    std::optional<std::uint32_t> parentPlacementId; // Q
    std::int64_t offsetH = 0; // H
    std::int64_t offsetV = 0; // V
    std::int64_t pixelOffsetX = 0; // X
    std::int64_t pixelOffsetY = 0; // Y
    std::int64_t unicodePlaceholder = 0; // U
    std::int64_t zIndex = 0; // z
    std::int64_t more = 0; // m
    std::optional<char> compression; // o
    std::int64_t columns = 0; // c
    std::int64_t rows = 0; // r
    std::int64_t cursorPolicy = 0; // C
    std::optional<char> deleteMode; // d

    // The keys before the first ";" of a command body, and the payload after it. Never fails: an
    // item without "=" or with a non-ASCII byte is skipped, a malformed value keeps the default,
    // a repeated key takes its last value, and `more` counts only for direct transmissions.
    struct Parsed;
    static Parsed parse(std::span<const std::uint8_t> body);

    friend bool operator==(const KittyGraphicsControl&, const KittyGraphicsControl&) = default;
};

struct KittyGraphicsControl::Parsed {
    KittyGraphicsControl control;
    std::span<const std::uint8_t> payload; // a view into the body
};

} // namespace Marrowick
