/*
 * Draws a floating list panel and keeps its size, rows and scroll position in step with the
 * content it is given. setContent is the one way in: it stores the items and selection, rebuilds
 * rows only if the items differ, resizes the widget and, while shown, scrolls to a moved
 * selection. The panel's rectangle is derived from the item count, and layout, placement and
 * painting all use it, so they agree. The background, shadow and heading are painted by the
 * overlay itself, beneath its child widgets. Hiding resets the scroll position for the next
 * opening.
 */
#include "Kavrello/Window/KavrelloWorkspaceSwitcherOverlay.h"

#include "Kavrello/Colors/KavrelloColors.h"
#include "Kavrello/Window/KavrelloWorkspaceSwitcherRow.h"
#include "Shell/ShellEnvironment.h"
#include "Shell/ShellMaterial.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace Kavrello {

namespace {

// "WORKSPACES" with 10 points above and 4 below; with the stack's spacing and the list's bottom
// padding it takes the 42 points the panel has beyond its rows.
constexpr int headerHeight = 30;
constexpr int listPadding = 8;

} // namespace

KavrelloWorkspaceSwitcherOverlay::KavrelloWorkspaceSwitcherOverlay(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QString::fromLatin1(identifier));
    setAccessibleName(objectName());
    // Mouse events pass through this widget and its children to whatever lies below, so the list
    // can't be scrolled with the wheel; scrolling comes from the selection.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);

    panel_ = new QWidget(this);
    auto* stack = new QVBoxLayout(panel_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(rowSpacing);

    // The header is drawn with the panel.
    stack->addSpacing(headerHeight);

    list_ = new QScrollArea(panel_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setWidgetResizable(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->viewport()->setAutoFillBackground(false);
    rowsHolder_ = new QWidget(list_);
    auto* rows = new QVBoxLayout(rowsHolder_);
    rows->setContentsMargins(listPadding, 0, listPadding, listPadding);
    rows->setSpacing(rowSpacing);
    // The stretch stays last and takes up spare height, which keeps a short list's rows at the top
    // at their own height.
    rows->addStretch(1);
    // Handing the holder to the scroll area turns its background fill on, so the call that turns
    // it off must come afterwards.
    list_->setWidget(rowsHolder_);
    // The scroll area paints its widget's background; the panel's own shows through instead.
    rowsHolder_->setAutoFillBackground(false);
    stack->addWidget(list_, 1);

    scroll_ = new QVariantAnimation(this);
    scroll_->setDuration(scrollMilliseconds);
    scroll_->setEasingCurve(QEasingCurve::OutQuad);
    connect(scroll_, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { list_->verticalScrollBar()->setValue(value.toInt()); });

    // The content equals the initial fields, so this builds no rows and just gives the widget its
    // empty size.
    setContent({}, QUuid());
}

int KavrelloWorkspaceSwitcherOverlay::panelHeight(qsizetype itemCount)
{
    // An empty list still gets the room of one row. No items give 82, three give 3 * 40 + 42 =
    // 162, and eight or more give 362.
    return int(std::min<qsizetype>(std::max<qsizetype>(itemCount, 1), rowsSizedFor)) * (rowHeight + rowSpacing) + 42;
}

QRect KavrelloWorkspaceSwitcherOverlay::panelRect() const
{
    return QRect(shadowRadius, shadowRadius, panelWidth, panelHeight(items_.size()));
}

void KavrelloWorkspaceSwitcherOverlay::centreIn(const QRect& area)
{
    const QRect panel = panelRect();
    // The margin is taken off so that the widget's corner lands outside the panel's. For an area
    // 1000 by 800 at the origin with three items, the centre is (499, 399), the widget goes to
    // (315, 294) and the panel starts at x = 339.
    move(area.center().x() - panel.width() / 2 - shadowRadius, area.center().y() - panel.height() / 2 - shadowRadius);
}

QString KavrelloWorkspaceSwitcherOverlay::selectedTitle() const
{
    const auto found = std::ranges::find(items_, selectedID_, &KavrelloWorkspaceSwitcherItem::id);
    return found == items_.end() ? QString() : found->title;
}

QList<KavrelloWorkspaceSwitcherRow*> KavrelloWorkspaceSwitcherOverlay::rows() const
{
    QList<KavrelloWorkspaceSwitcherRow*> found;
    const QLayout* layout = rowsHolder_->layout();
    for (int i = 0; i < layout->count(); ++i) {
        // The trailing stretch has no widget, so the cast yields null and it is skipped.
        if (auto* row = qobject_cast<KavrelloWorkspaceSwitcherRow*>(layout->itemAt(i)->widget()))
            found.append(row);
    }
    return found;
}

void KavrelloWorkspaceSwitcherOverlay::setContent(const QList<KavrelloWorkspaceSwitcherItem>& items, const QUuid& selectedID)
{
    // Both comparisons must be made before the fields are overwritten.
    const bool selectionMoved = selectedID != selectedID_;
    const bool itemsChanged = items != items_;
    items_ = items;
    selectedID_ = selectedID;
    if (itemsChanged)
        rebuildRows();
    // When only the selection changes, the existing rows are kept and just their highlight is
    // switched.
    for (KavrelloWorkspaceSwitcherRow* row : rows())
        row->setSelected(row->item().id == selectedID_);
    setAccessibleDescription(selectedTitle());

    // The height depends on items_, so this has to follow its assignment.
    const QRect panel = panelRect();
    // Resizing holds the top left corner, so the old centre is noted first and a shown panel grows
    // or shrinks evenly around it.
    const QPoint centre = geometry().center();
    resize(panel.width() + 2 * shadowRadius, panel.height() + 2 * shadowRadius);
    if (itemsChanged && isVisible())
        move(centre.x() - width() / 2, centre.y() - height() / 2);
    panel_->setGeometry(panel);
    // Only a move while shown scrolls; a switcher that opens starts at the top of its list.
    if (selectionMoved && isVisible())
        scrollToSelection();
    update();
}

void KavrelloWorkspaceSwitcherOverlay::rebuildRows()
{
    auto* layout = static_cast<QVBoxLayout*>(rowsHolder_->layout());
    // rows() returns a separate list, so taking rows out of the layout doesn't disturb this loop.
    for (KavrelloWorkspaceSwitcherRow* row : rows()) {
        layout->removeWidget(row);
        delete row;
    }
    int index = 0;
    const QString rowName = QString::fromLatin1(identifier) + QStringLiteral(".row");
    // Inserting at a rising index from 0 keeps item order and leaves the stretch behind the rows.
    for (const KavrelloWorkspaceSwitcherItem& item : items_)
        layout->insertWidget(index++, new KavrelloWorkspaceSwitcherRow(item, item.id == selectedID_, rowName, rowHeight, rowsHolder_));
}

void KavrelloWorkspaceSwitcherOverlay::scrollToSelection()
{
    const auto found = std::ranges::find(items_, selectedID_, &KavrelloWorkspaceSwitcherItem::id);
    if (found == items_.end())
        return;
    // The rows' positions follow from their fixed heights; the holder may not be laid out yet.
    const int index = int(found - items_.begin());
    // Rows have one gap fewer than their number: twelve items make 12 * 40 - 2 + 8 = 486.
    const int content = int(items_.size()) * (rowHeight + rowSpacing) - rowSpacing + listPadding;
    const int viewport = list_->viewport()->height();
    const int furthest = std::max(0, content - viewport);
    // Aims the row's middle at the viewport's middle, held within the scrollable range. With
    // twelve items and a viewport 330 high, the furthest offset is 156: index 6 gives 240 + 19 -
    // 165 = 94, index 0 is raised to 0 and index 11 is cut from 294 to 156.
    const int target = std::clamp(index * (rowHeight + rowSpacing) + rowHeight / 2 - viewport / 2, 0, furthest);
    QScrollBar* bar = list_->verticalScrollBar();
    // A scroll bar clamps values to its range, so a range from before the new rows were laid out
    // would cut the scroll short. A larger maximum is left alone.
    bar->setRange(0, std::max(bar->maximum(), furthest));
    scroll_->stop();
    if (bar->value() == target)
        return;
    // Starting from the current value lets a new selection during a scroll carry on from where the
    // list stands.
    scroll_->setStartValue(bar->value());
    scroll_->setEndValue(target);
    scroll_->start();
}

void KavrelloWorkspaceSwitcherOverlay::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The animation stops first; still running, it would write its next value over the reset.
    scroll_->stop();
    list_->verticalScrollBar()->setValue(0);
}

void KavrelloWorkspaceSwitcherOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel(panelRect());
    // Shadow: black at 0.33 at the edge, fading out over 24 points all round, no offset.
    constexpr int layers = 12;
    // The layers overlap, so each adds only the difference in strength between its inner and outer
    // distance. The outermost gets alpha 1 and the innermost 13, and together they build up to
    // roughly 0.33 at the panel's edge. The corner radius grows with the distance, which keeps the
    // outlines parallel.
    const auto strength = [](double distance) { return 0.33 * std::pow(1 - distance / shadowRadius, 2); };
    for (int layer = layers; layer >= 1; --layer) {
        const double grow = double(shadowRadius) * layer / layers;
        const double inner = double(shadowRadius) * (layer - 1) / layers;
        QPainterPath shadow;
        shadow.addRoundedRect(panel.adjusted(-grow, -grow, grow, grow), cornerRadius + grow, cornerRadius + grow);
        painter.fillPath(shadow, QColor(0, 0, 0, int(std::lround((strength(inner) - strength(grow)) * 255))));
    }
    QPainterPath shape;
    shape.addRoundedRect(panel, cornerRadius, cornerRadius);
    painter.fillPath(shape, Shell::ShellMaterial::standard().solidColor(Shell::ShellEnvironment::colorScheme(this)));
    QColor border = KavrelloColors::primaryText().resolved(this);
    border.setAlphaF(0.12f);
    painter.setPen(QPen(border, 1));
    // Inside the edge.
    painter.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);

    QFont header = font();
    header.setPixelSize(10);
    header.setWeight(QFont::DemiBold);
    painter.setFont(header);
    painter.setPen(KavrelloColors::secondaryText().resolved(this));
    // Upper-casing follows translation, so the lookup uses the mixed-case source text.
    painter.drawText(panel.toRect().adjusted(12, 10, -12, 0), Qt::AlignLeft | Qt::AlignTop, tr("Workspaces").toUpper());
}

} // namespace Kavrello
