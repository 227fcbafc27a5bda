#pragma once

namespace Marrowick::NewGlyphBudget {

// Texts never drawn before (shaped, their glyphs rasterised) take at most this much of a frame
// once `textsAtLeast` of them are drawn, on both drawing paths: the cells of the rest are drawn
// without them and drawn again by the next frame, so no frame stalls the window.
inline constexpr double seconds = 0.004;
// While output comes faster than frames (more than a screenful since the last, or more waiting),
// a frame is soon drawn over: it takes half that share, so that a key typed into another pane or
// the editor waits less behind it.
inline constexpr double floodSeconds = seconds / 2;
// A keystroke's echo or a short line always comes whole in its frame, however slow the machine.
inline constexpr int textsAtLeast = 16;
// That next frame comes with the next output or, without any, once this much has passed: frames
// drawn back to back would take the thread from the output.
inline constexpr double deferredFrameInterval = 1.0 / 60;

} // namespace Marrowick::NewGlyphBudget
