#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

struct xkb_context;
struct xkb_keymap;

namespace Kavrello {

// The user's keyboard layout, to name the symbol a key types without Shift: the X server's keymap
// when the application runs on X11, else the default keymap (XKB_DEFAULT_* or "us").
class KavrelloKeyboardLayout {
public:
    // The process's layout, loaded on first use. Main thread only.
    static KavrelloKeyboardLayout& shared();

    // A layout built from XKB names, for tests and fallbacks; empty names take the defaults.
    static std::unique_ptr<KavrelloKeyboardLayout> fromNames(const QString& layout, const QString& variant = {});

    ~KavrelloKeyboardLayout();
    KavrelloKeyboardLayout(const KavrelloKeyboardLayout&) = delete;
    KavrelloKeyboardLayout& operator=(const KavrelloKeyboardLayout&) = delete;

    // The lower-case symbol of the key at this XKB keycode (an event's native scan code) on its
    // first level, in the layout group given; 0 when the keymap has none.
    char32_t unshiftedCharacter(quint32 keycode, int layoutIndex = 0) const;

    // Loads the keymap again (after the layout configuration changed).
    void reload();

private:
    KavrelloKeyboardLayout();
    void load(const QString& layout, const QString& variant);

    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    bool fromServer_ = false;
};

} // namespace Kavrello
