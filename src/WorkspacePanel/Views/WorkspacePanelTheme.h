#pragma once

#include "GitDomain/GitChangeStatus.h"
#include "Shell/AdaptiveColor.h"

#include <QColor>
#include <QFont>
#include <QPalette>

class QPainter;
class QRectF;
class QWidget;

// The panel's colours and type, in the scheme a widget is drawn in: the system-like control and
// text backgrounds, the label styles, the accent and four status colours.
namespace WorkspacePanel::WorkspacePanelTheme {

const Shell::AdaptiveColor& controlBackground();
const Shell::AdaptiveColor& textBackground();
// Text at full, secondary (55 %) and tertiary (30 %) strength.
const Shell::AdaptiveColor& primary();
const Shell::AdaptiveColor& secondary();
const Shell::AdaptiveColor& tertiary();
const Shell::AdaptiveColor& blue();
const Shell::AdaptiveColor& green();
const Shell::AdaptiveColor& red();
const Shell::AdaptiveColor& orange();
QColor accent();
// What marks a change of each status, in the file tree and the Source Control list alike: added or
// untracked green, deleted red, a conflict orange, renamed or copied blue; an edit in place, a type
// change or an ignored file `edited`, which each list picks for how loud its rows are.
const Shell::AdaptiveColor& changeColor(GitDomain::GitChangeStatus status, const Shell::AdaptiveColor& edited);

QColor withAlpha(QColor color, qreal alpha);
// The interface font at a pixel size and weight, monospaced on request.
QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal, bool monospaced = false);

// A check box in the panel's own look, which reads in both schemes: an outlined rounded square,
// filled with the accent and ticked when on.
void drawCheckBox(QPainter& painter, const QRectF& rect, bool on, Shell::ColorScheme scheme);

// The panel's palette in the scheme the widget is drawn in; for windows of their own (menus),
// which do not inherit their parent's.
QPalette palette(const QWidget* widget);

// Gives the widget (and what it holds) a palette of the scheme it is drawn in, so standard
// controls (fields, check boxes, buttons, menus) match the panel; again whenever it changes.
void followColorScheme(QWidget* widget);

} // namespace WorkspacePanel::WorkspacePanelTheme
