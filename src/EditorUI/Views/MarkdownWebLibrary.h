#pragma once

#include "EditorUI/MarkdownWeb/MarkdownWebViewHandle.h"

#include <QString>

namespace EditorUI {

// Loads the Markdown web view's library once, at the first preview, and makes its views. Main
// thread.
class MarkdownWebLibrary {
public:
    // A new web view, or nothing when the library cannot be loaded (`errorString` says why).
    static MarkdownWebViewHandle* create(QWidget* parent);
    static QString errorString();
    static bool isLoaded();
};

} // namespace EditorUI
