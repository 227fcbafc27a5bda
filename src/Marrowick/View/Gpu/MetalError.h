/*
 * Pairs a failure code with a detail text and turns the two into one English line. The probe and
 * the renderer switch return it through std::expected, while a failure in a later GL context
 * travels by the view's rendererFailed signal. The fall-back to QPainter then logs what message()
 * gives.
 */
#pragma once

#include <QString>

#include <cstdint>

namespace Marrowick {

// Why the GPU renderer could not be set up. The view then stays on QPainter.
struct MetalError {
    enum class Code : std::uint8_t {
        shaderLibraryLoadFailed,
        shaderFunctionMissing,
        shaderSourceMissing,
        shaderCompilationFailed,
        pipelineCreationFailed,
        metalKitUnavailable,
        deviceUnavailable,
        commandQueueUnavailable,
        atlasUnavailable,
        shaderLibraryMissing,
        samplerUnavailable,
    };

    Code code = Code::deviceUnavailable;
    // Detail text, read by message() for the library load, function, source, compilation and
    // pipeline codes; with the other codes it has no effect on the text.
    QString payload;

    // The error's description.
    QString message() const
    {
        // No default label, so a compiler that checks enum switches can point out a new code that
        // has no text here.
        switch (code) {
        case Code::shaderLibraryLoadFailed:
            return QStringLiteral("Failed to load Metal library: ") + payload;
        case Code::shaderFunctionMissing:
            return QStringLiteral("Metal library missing required function: ") + payload;
        case Code::shaderSourceMissing:
            return QStringLiteral("Failed to load Metal shader source: ") + payload;
        case Code::shaderCompilationFailed:
            return QStringLiteral("Failed to compile Metal shader source: ") + payload;
        case Code::pipelineCreationFailed:
            return QStringLiteral("Failed to create Metal pipeline: ") + payload;
        case Code::metalKitUnavailable:
            return QStringLiteral("MetalKit is unavailable.");
        case Code::deviceUnavailable:
            return QStringLiteral("No Metal device is available.");
        case Code::commandQueueUnavailable:
            return QStringLiteral("Failed to create Metal command queue.");
        case Code::atlasUnavailable:
            return QStringLiteral("Failed to create the glyph atlas.");
        case Code::shaderLibraryMissing:
            return QStringLiteral("Failed to locate a Metal library in bundle resources.");
        case Code::samplerUnavailable:
            return QStringLiteral("Failed to create Metal sampler state.");
        }
        // Reached only when the code holds a value outside the enumerators; the text is then
        // empty.
        return {};
    }

    // Compares the payload too: two pipelineCreationFailed errors with different details are
    // unequal.
    friend bool operator==(const MetalError&, const MetalError&) = default;
};

} // namespace Marrowick
