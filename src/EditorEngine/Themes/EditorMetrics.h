#pragma once

namespace EditorUI {
class EditorFontSettings;
}

namespace EditorEngine {

// The process-wide font size, line height and character width every editor view lays text out
// with, in pixels. Only the editor's font settings write them; main thread.
class EditorMetrics {
public:
    struct Values {
        double fontSize;
        double lineHeight;
        double charWidth;
        bool operator==(const Values&) const = default;
    };

    static constexpr double defaultFontSize = 11;

    static double fontSize() { return current_.fontSize; }
    static double lineHeight() { return current_.lineHeight; }
    static double charWidth() { return current_.charWidth; }

    // Line height 18 and character width 6.7 at size 11, scaled with the size; the line height
    // is rounded to whole pixels (halves away from zero).
    static Values forFontSize(double size);

private:
    friend class EditorUI::EditorFontSettings;
    static void apply(double size) { current_ = forFontSize(size); }

    static inline Values current_ { defaultFontSize, 18, 6.7 };
};

} // namespace EditorEngine
