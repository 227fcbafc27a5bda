#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// The system symbols the panel views draw, by their names in the shell's one symbol map. Every
// name here must have a picture there.
namespace WorkspacePanel::WorkspacePanelSymbols {

const QStringList& allNames();

// Centred in `rect` at `size` points, filled with `tint`; nothing for a name without a picture.
void draw(QPainter& painter, const QRectF& rect, const QString& name, double size, const QColor& tint);
// The symbol as a button's icon, in the tint (and dimmed when disabled).
QIcon icon(const QString& name, double size, const QColor& tint);

} // namespace WorkspacePanel::WorkspacePanelSymbols
