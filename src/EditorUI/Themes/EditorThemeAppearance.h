#pragma once

class QObject;

namespace EditorUI {

// Joins the editor's colours to the application's light or dark state.
class EditorThemeAppearance {
public:
    // Lets the editor's colours follow the window shell's appearance, unless a provider is
    // installed already (tests fix their own). The application calls it at start-up; the theme
    // views call it too.
    static void followApplication();
    // Calls `onChange` on the main thread whenever the application's appearance changes, while
    // `context` lives.
    static void observe(QObject* context, void (*onChange)(QObject* context));
};

} // namespace EditorUI
