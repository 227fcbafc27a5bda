/*
 * Loads an xkbcommon keymap, from the X server or from layout names, and reads a key's unshifted
 * symbol out of it. Both factories build an object without a keymap and then call load, which
 * reload also uses to replace the keymap in place. Without a keymap a lookup gives 0, so a failed
 * load does not make the object unusable.
 */
#include "Kavrello/Keys/KavrelloKeyboardLayout.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace Kavrello {

namespace {

// The X server's own keymap, when this application is an X client.
xkb_keymap* serverKeymap(xkb_context* context)
{
    // Null before an application exists or when it is not a GUI one; load then falls back to
    // names.
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr)
        return nullptr;
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return nullptr;
    xcb_connection_t* connection = x11->connection();
    // The XKB extension must be set up on this connection before the device and keymap calls
    // below.
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return nullptr;
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0)
        return nullptr;
    return xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
}

} // namespace

KavrelloKeyboardLayout& KavrelloKeyboardLayout::shared()
{
    static KavrelloKeyboardLayout* layout = [] {
        auto* made = new KavrelloKeyboardLayout();
        // Must be set before load, which reads it to try the server first. It stays set, so reload
        // asks the server again.
        made->fromServer_ = true;
        made->load({}, {});
        return made;
    }();
    return *layout;
}

std::unique_ptr<KavrelloKeyboardLayout> KavrelloKeyboardLayout::fromNames(const QString& layout, const QString& variant)
{
    std::unique_ptr<KavrelloKeyboardLayout> made(new KavrelloKeyboardLayout());
    made->load(layout, variant);
    return made;
}

KavrelloKeyboardLayout::KavrelloKeyboardLayout()
    : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
{
}

KavrelloKeyboardLayout::~KavrelloKeyboardLayout()
{
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

void KavrelloKeyboardLayout::load(const QString& layout, const QString& variant)
{
    if (context_ == nullptr)
        return;
    xkb_keymap* keymap = fromServer_ ? serverKeymap(context_) : nullptr;
    if (keymap == nullptr) {
        // The names struct holds bare pointers into these arrays, so they must outlive the compile
        // call.
        const QByteArray layoutName = layout.toUtf8();
        const QByteArray variantName = variant.toUtf8();
        xkb_rule_names names {};
        names.layout = layout.isEmpty() ? nullptr : layoutName.constData();
        names.variant = variant.isEmpty() ? nullptr : variantName.constData();
        keymap = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    if (keymap == nullptr)
        return;
    // The old keymap is released only once a new one exists, so a failed reload keeps the earlier
    // layout.
    xkb_keymap_unref(keymap_);
    keymap_ = keymap;
}

void KavrelloKeyboardLayout::reload()
{
    load({}, {});
}

char32_t KavrelloKeyboardLayout::unshiftedCharacter(quint32 keycode, int layoutIndex) const
{
    if (keymap_ == nullptr || keycode == 0)
        return 0;
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap_, keycode);
    // Also guards the modulo below against zero. With 2 groups, index 3 reads group 1.
    if (layouts == 0)
        return 0;
    // A key with fewer groups than the keymap wraps, as XKB does.
    const xkb_layout_index_t layoutForKey = static_cast<xkb_layout_index_t>(layoutIndex) % layouts;
    const xkb_keysym_t* symbols = nullptr;
    // Level 0 is the key without Shift. The symbols belong to the keymap and must not be freed
    // here.
    if (xkb_keymap_key_get_syms_by_level(keymap_, keycode, layoutForKey, 0, &symbols) < 1)
        return 0;
    // A keysym with no character, such as an arrow key's, gives 0, the same answer as a missing
    // key.
    const uint32_t character = xkb_keysym_to_utf32(xkb_keysym_to_lower(symbols[0]));
    return static_cast<char32_t>(character);
}

} // namespace Kavrello
