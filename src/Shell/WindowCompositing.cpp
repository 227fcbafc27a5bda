/*
 * Finds out whether windows are composited by asking the X server who owns the compositing
 * manager's selection for the current screen. Platforms other than xcb, and an xcb application
 * without a connection, are reported as composited without a query. Otherwise two round trips
 * follow, one for the selection's atom and one for its owner.
 */
#include "Shell/WindowCompositing.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace Shell::WindowCompositing {

namespace {

// The X screen of the display name ("host:display.screen"); 0 when it names none.
int screenNumber(const QByteArray& display)
{
    const qsizetype colon = display.lastIndexOf(':');
    // Searching after the last colon skips dots in a host name: ":0.1" gives 1, while "my.host:0"
    // has no screen part and gives 0.
    const qsizetype dot = display.indexOf('.', colon + 1);
    if (colon < 0 || dot < 0)
        return 0;
    bool ok = false;
    const int screen = display.mid(dot + 1).toInt(&ok);
    return ok && screen >= 0 ? screen : 0;
}

} // namespace

bool isActive()
{
    if (QGuiApplication::platformName() != QLatin1StringView("xcb"))
        return true;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = application != nullptr ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return true;
    const QByteArray name = QByteArrayLiteral("_NET_WM_CM_S") + QByteArray::number(screenNumber(qgetenv("DISPLAY")));
    // The argument 1 asks for an existing atom without creating one. Replies are allocated with
    // malloc, hence std::free as the deleter.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr), &std::free);
    // The atom exists once any compositor has claimed the selection.
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr), &std::free);
    // The atom outlives a compositor that has quit, so the present owner decides.
    return owner && owner->owner != XCB_NONE;
}

} // namespace Shell::WindowCompositing
