/*
 * Draws one tab and reports its clicks through callbacks, knowing nothing of the store. setState
 * brings in what to show, and the hover flag, kept by the enter and leave events and
 * followPointer, is the other input; refreshTrailing passes both on to the trailing control.
 * Measuring and painting share the same constants and titleFont, so the width asked for matches
 * what is drawn.
 */
#include "EditorWorkbench/Views/EditorWorkbenchTabView.h"

#include "EditorWorkbench/Views/EditorFileTypeIcon.h"
#include "EditorWorkbench/Views/TabTrailingControl.h"

#include "Shell/ShellIconImage.h"

#include "Common/LetterMarkOrNumber.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

namespace EditorWorkbench {

namespace {
constexpr int leadingPadding = 10;
constexpr int iconWidth = 14;
constexpr int spacing = 6;
constexpr int trailingSize = 20;
// The trailing control's distance from the tab's trailing edge.
constexpr int trailingInset = 7;
constexpr int titleLeft = leadingPadding + iconWidth + spacing;
// From the title's end to the tab's trailing edge: a gap of 4 before the trailing control.
constexpr int titleTrailing = 4 + trailingSize + trailingInset;

// The fixed parts take 30 on the left and 31 on the right, so a tab 120 wide leaves 59 for its
// title and one 220 wide leaves 159. Below 61 the room is 0, never negative.
int titleRoom(int tabWidth)
{
    return std::max(0, tabWidth - titleLeft - titleTrailing);
}
} // namespace

EditorWorkbenchTabView::EditorWorkbenchTabView(QWidget* parent)
    : QWidget(parent)
    , trailing_(new TabTrailingControl(this))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(34);
    connect(trailing_, &QAbstractButton::clicked, this, [this] {
        if (onClose)
            onClose();
    });
}

QString EditorWorkbenchTabView::accessibilitySlug(const QString& title)
{
    QString slug;
    // Read as whole code points, so a character outside the basic plane gives one dash and not
    // two. "main.cpp" becomes "main-cpp"; different titles can share a slug, as "a.b" and "a-b"
    // do.
    const QList<uint> scalars = QStringView(title).toUcs4();
    for (const uint each : scalars) {
        const char32_t scalar = each;
        if (Common::isLetterMarkOrNumber(scalar))
            slug += QString::fromUcs4(&scalar, 1);
        else
            slug += u'-';
    }
    return slug;
}

void EditorWorkbenchTabView::setState(const State& state)
{
    if (state == state_)
        return;
    // Compared before state_ is overwritten. Preview counts because italics can alter the title's
    // width; becoming active does not, as sizeHint uses the heavier weight either way.
    const bool widthChanges = state.tab.title != state_.tab.title || state.tab.isPreview != state_.tab.isPreview;
    state_ = state;
    const QString slug = accessibilitySlug(state_.tab.title);
    setObjectName(QStringLiteral("editor.tab.") + slug);
    setAccessibleName(objectName());
    setAccessibleDescription(state_.isActive ? QStringLiteral("selected") : QStringLiteral("notSelected"));
    trailing_->setObjectName(QStringLiteral("editor.tab.close.") + slug);
    trailing_->setAccessibleName(trailing_->objectName());
    const QString where = state_.tab.bufferID.isLocalFile() ? state_.tab.bufferID.toLocalFile() : state_.tab.title;
    setToolTip(state_.isDeletedOnDisk ? where + u'\n' + tr("Deleted on disk") : where);
    refreshTrailing();
    if (widthChanges)
        updateGeometry();
    update();
}

void EditorWorkbenchTabView::refreshTrailing()
{
    trailing_->setState(state_.tab.isDirtySnapshot, state_.hasExternalChanges, state_.isActive, isHovered_, state_.isDeletedOnDisk);
}

// Only the weight follows the argument. Slant and strike-out come from state_, which must be up to
// date before anything is measured.
QFont EditorWorkbenchTabView::titleFont(bool active) const
{
    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(active ? QFont::DemiBold : QFont::Normal);
    font.setItalic(state_.tab.isPreview);
    font.setStrikeOut(state_.isDeletedOnDisk);
    return font;
}

QSize EditorWorkbenchTabView::sizeHint() const
{
    // Measured in the active tab's heavier weight, so that becoming active never cuts the title.
    const int title = QFontMetrics(titleFont(true)).horizontalAdvance(state_.tab.title) + 1;
    // A title 100 wide gives 30 + 101 + 31 = 162. One of 20 gives 82 and is raised to 120, one of
    // 300 gives 362 and is held at 220, where shownTitle shortens it.
    return { std::clamp(titleLeft + title + titleTrailing, minimumWidth, maximumWidth), 34 };
}

QString EditorWorkbenchTabView::shownTitle() const
{
    return QFontMetrics(titleFont(state_.isActive)).elidedText(state_.tab.title, Qt::ElideMiddle, titleRoom(width()));
}

void EditorWorkbenchTabView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The control is in no layout, so it is placed by hand: in a tab 180 wide it sits at x 153 and
    // y 7.
    trailing_->move(width() - trailingInset - trailingSize, (height() - trailingSize) / 2);
}

void EditorWorkbenchTabView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::WindowText);
    QColor secondary = primary;
    secondary.setAlphaF(0.6f);
    if (state_.isActive || isHovered_) {
        QColor fill = primary;
        fill.setAlphaF(state_.isActive ? 0.06f : 0.035f);
        painter.fillRect(rect(), fill);
    }
    const EditorFileTypeIcon icon = EditorFileTypeIcon::forTitle(state_.tab.title);
    QColor tint = icon.resolvedColor(secondary);
    // Scales the opacity the tint already has: 0.6 becomes 0.33.
    if (!state_.isActive)
        tint.setAlphaF(tint.alphaF() * 0.55f);
    // Without an image the icon is left out and the title keeps its place.
    if (const auto image = Shell::makeSystemSymbolImage(icon.symbolName, QString()))
        Shell::drawTemplateImage(painter, QRectF(leadingPadding, (height() - 12) / 2.0, 12, 12), *image, tint);
    painter.setFont(titleFont(state_.isActive));
    painter.setPen(state_.isActive ? primary : secondary);
    painter.drawText(QRect(titleLeft, 0, titleRoom(width()), height()), Qt::AlignVCenter | Qt::AlignLeft, shownTitle());
    if (state_.isActive) {
        QColor bar = state_.isGroupFocused ? palette().color(QPalette::Highlight) : primary;
        if (!state_.isGroupFocused)
            bar.setAlphaF(0.25f);
        painter.fillRect(QRectF(0, height() - 2, width(), 2), bar);
    }
}

void EditorWorkbenchTabView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (onSelect)
            onSelect();
    } else if (event->button() == Qt::RightButton) {
        if (onContextMenu)
            onContextMenu(event->globalPosition().toPoint());
    }
    // Accepted for every button, so that the press does not go on to the parent.
    event->accept();
}

void EditorWorkbenchTabView::followPointer()
{
    // Asked before the early return below, so the control checks the pointer even when the tab's
    // own hover is unchanged.
    trailing_->followPointer();
    // A hidden tab is not hovered, wherever the pointer is.
    const bool hovered = isVisible() && rect().contains(mapFromGlobal(QCursor::pos()));
    if (hovered == isHovered_)
        return;
    isHovered_ = hovered;
    refreshTrailing();
    update();
}

void EditorWorkbenchTabView::enterEvent(QEnterEvent* event)
{
    // Set before refreshTrailing, which reads it.
    isHovered_ = true;
    refreshTrailing();
    update();
    QWidget::enterEvent(event);
}

void EditorWorkbenchTabView::leaveEvent(QEvent* event)
{
    isHovered_ = false;
    refreshTrailing();
    update();
    QWidget::leaveEvent(event);
}

} // namespace EditorWorkbench
