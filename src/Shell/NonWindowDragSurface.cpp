/*
 * Accepts the four mouse events because QWidget's own handlers ignore them, and Qt would then pass
 * them to the parent, here the drag band.
 */
#include "Shell/NonWindowDragSurface.h"

#include <QMouseEvent>

namespace Shell {

NonWindowDragSurface::NonWindowDragSurface(QWidget* parent) : QWidget(parent) { }

void NonWindowDragSurface::mousePressEvent(QMouseEvent* event) { event->accept(); }
void NonWindowDragSurface::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void NonWindowDragSurface::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void NonWindowDragSurface::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

} // namespace Shell
