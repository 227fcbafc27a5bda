#pragma once

// Whether the desktop composes windows, so that a window's transparent pixels show what lies
// beneath. On X11 that needs a compositing manager (the owner of the _NET_WM_CM_S<screen>
// selection); without one they come out black. Wayland always composes.
namespace Shell::WindowCompositing {

// Asked anew at each call (a compositor may start or stop at any time). Main thread.
bool isActive();

} // namespace Shell::WindowCompositing
