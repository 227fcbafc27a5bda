/*
 * Shows the results of a references request as a tree drawn in a flat list, or a message when
 * there are none to list. setContent takes in the state and rebuilds tree_ from it; rows_ is the
 * expanded part of that tree laid out in order, and the list holds one item per entry, so painting
 * and mouse handling find a node by its row number. Selection and expansion are kept as node IDs
 * and so outlive a rebuild. Clicks and keys change those IDs, then repaint the list and pass the
 * chosen location on to the preview.
 */
#include "EditorUI/Views/BasicEditorReferencesPanel.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/BasicEditorFloatingBar.h"
#include "EditorUI/Views/BasicEditorIconButton.h"
#include "EditorUI/Views/BasicEditorReferenceEditorPreview.h"

#include "Shell/ShellIconImage.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace EditorUI {

using EditorDomain::EditorReferenceLocation;
using Node = BasicEditorReferencesTree::Node;

namespace {

// Scales the alpha the colour already has instead of replacing it, so a translucent theme colour
// stays proportionally fainter: 0.5 scaled by 0.22 gives 0.11.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// The switch has no default, so a compiler that checks enum switches can point at a kind added
// later; such a kind would fall through to the empty name.
QString symbolOf(const Node& node)
{
    switch (node.kind) {
    case Node::Kind::folder:
        return QStringLiteral("folder");
    case Node::Kind::file:
        return QStringLiteral("doc.text");
    case Node::Kind::symbol:
        return QStringLiteral("function");
    case Node::Kind::reference:
        return QStringLiteral("arrow.turn.down.right");
    }
    return {};
}

// One row of the tree: indent, disclosure and kind icon, title with its count, subtitle, position.
class ReferenceRowDelegate final : public QStyledItemDelegate {
public:
    // Takes the address of the panel's theme_, not a copy, so a later theme change reaches the
    // next paint without a call here. The panel is the parent as well, since a view does not take
    // ownership of its delegate.
    explicit ReferenceRowDelegate(BasicEditorReferencesPanel* panel, const EditorEngine::EditorThemeRef* theme)
        : QStyledItemDelegate(panel), panel_(panel), theme_(theme)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const auto& rows = panel_->rows();
        // The bound check covers the moment in rebuildRows when rows_ is already replaced but the
        // list still has its old items. Reference rows are taller because they carry a second line
        // of text.
        const bool reference = index.row() < rows.size() && rows[index.row()].kind == Node::Kind::reference;
        return QSize(440, reference ? 34 : 28);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto& rows = panel_->rows();
        // The theme reference is null until setContent has brought one, and nothing can be
        // coloured before that.
        if (index.row() >= rows.size() || !*theme_)
            return;
        const Node& node = rows[index.row()];
        const EditorEngine::EditorTheme& theme = **theme_;
        // With nothing selected the optional is empty and equals no ID, so no row is drawn as
        // selected.
        const bool selected = panel_->selectedNodeID() == node.id;
        const QRect r = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (selected) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(withAlpha(theme.selectionColor(), 0.95));
            painter->drawRoundedRect(QRectF(r).adjusted(5, 1, -5, -1), 4, 4);
            painter->fillRect(QRectF(r.left() + 5, r.top() + 4, 2, r.height() - 8), theme.functionColor());
        }
        QColor primary = theme.textForeground();
        // A selected row keeps the plain text colour whatever its kind, so that it reads against
        // the selection fill.
        if (!selected) {
            switch (node.kind) {
            case Node::Kind::folder:
                primary = withAlpha(theme.textForeground(), 0.92);
                break;
            case Node::Kind::file:
                primary = theme.functionColor();
                break;
            case Node::Kind::symbol:
                primary = node.symbolKind == Node::SymbolKind::function ? theme.functionColor()
                    : node.symbolKind == Node::SymbolKind::type         ? theme.typeColor()
                    : node.symbolKind == Node::SymbolKind::variable     ? theme.stringColor()
                                                                        : theme.keywordColor();
                break;
            case Node::Kind::reference:
                primary = withAlpha(theme.textForeground(), 0.90);
                break;
            }
        }
        const QColor secondary = selected ? withAlpha(theme.textForeground(), 0.88) : theme.lineNumberColor();
        // Each level indents by 14: depth 0 gives 26 and depth 3 gives 68. With the 10 of margin
        // and the 8 after the icon, titles start 44 and 86 from the left edge.
        const int column = int(node.depth * 14 + 26);
        int x = r.left() + 10;
        // The pixmaps are made at the device's pixel ratio, otherwise the icons would blur on a
        // high-density screen.
        const qreal ratio = painter->device()->devicePixelRatioF();
        const QColor iconColor = node.kind == Node::Kind::reference ? withAlpha(primary, 0.75) : primary;
        // Nodes without children get no chevron, but their icon keeps its column, so siblings stay
        // aligned.
        if (!node.children.isEmpty()) {
            const QString chevron = panel_->expandedNodeIDs().contains(node.id) ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
            if (const auto image = Shell::makeSystemSymbolImage(chevron, QString()))
                painter->drawPixmap(QPointF(x + column - 21, r.center().y() - 4), Shell::templatePixmap(*image, QSizeF(8, 8), ratio, iconColor));
        }
        if (const auto image = Shell::makeSystemSymbolImage(symbolOf(node), QString()))
            painter->drawPixmap(QPointF(x + column - 10, r.center().y() - 5), Shell::templatePixmap(*image, QSizeF(10, 10), ratio, iconColor));
        x += column + 8;
        const QFont::Weight weight = node.kind == Node::Kind::symbol ? QFont::Bold : node.kind == Node::Kind::reference ? QFont::Medium : QFont::DemiBold;
        const QFont titleFont = BasicEditorFloatingBar::monospacedFont(11, weight);
        const QFont smallFont = BasicEditorFloatingBar::monospacedFont(10, QFont::DemiBold);
        const bool hasSubtitle = node.subtitle && !node.subtitle->isEmpty();
        // With a subtitle the two baselines straddle the middle: in a row 34 high the title sits
        // at 15 and the subtitle, 14 lower, at 29. Without one, a row 28 high puts the title at
        // 17, near the vertical centre.
        const int titleBaseline = hasSubtitle ? r.top() + r.height() / 2 - 2 : r.center().y() + 4;
        QString position;
        if (node.location)
            position = QStringLiteral("%1:%2").arg(node.location->range.start.line).arg(node.location->range.start.column);
        // The width is measured before the title so that the title can be elided in front of it;
        // the extra 8 is the gap between them.
        const int positionWidth = position.isEmpty() ? 0 : QFontMetrics(smallFont).horizontalAdvance(position) + 8;
        // Held at zero because a narrow list could leave less room than the indent and the
        // position take.
        const int available = std::max(0, r.right() - 10 - positionWidth - x);
        painter->setFont(titleFont);
        painter->setPen(primary);
        const QString title = QFontMetrics(titleFont).elidedText(node.title, Qt::ElideRight, available);
        painter->drawText(QPoint(x, titleBaseline), title);
        // Reference nodes have a count of 0 and so show no number; symbols, files and folders show
        // how many references lie below them.
        if (node.count >= 1) {
            painter->setFont(smallFont);
            painter->setPen(secondary);
            painter->drawText(QPoint(x + QFontMetrics(titleFont).horizontalAdvance(title) + 5, titleBaseline), QString::number(node.count));
        }
        if (hasSubtitle) {
            const QFont subtitleFont = BasicEditorFloatingBar::monospacedFont(10);
            painter->setFont(subtitleFont);
            painter->setPen(withAlpha(secondary, 0.78));
            painter->drawText(QPoint(x, titleBaseline + 14), QFontMetrics(subtitleFont).elidedText(*node.subtitle, Qt::ElideRight, available));
        }
        if (!position.isEmpty()) {
            painter->setFont(smallFont);
            painter->setPen(selected ? theme.textForeground() : theme.functionColor());
            painter->drawText(QRect(r.right() - 10 - positionWidth, r.top(), positionWidth, r.height()), Qt::AlignRight | Qt::AlignVCenter, position);
        }
        painter->restore();
    }

private:
    BasicEditorReferencesPanel* panel_;
    const EditorEngine::EditorThemeRef* theme_;
};

} // namespace

// Builds the children once and places none of them: there is no layout object, so layoutBody sets
// their geometry by hand on each resize and each setContent.
BasicEditorReferencesPanel::BasicEditorReferencesPanel(QWidget* parent) : BasicEditorResizablePanel(tr("Resize references"), parent)
{
    setObjectName(QStringLiteral("editor.referencesPanel"));
    header_ = makeHeader(QStringLiteral("editor.referencesPanel"), QString(), tr("Close references"));
    title_ = header_.title;
    count_ = header_.count;
    close_ = header_.close;
    // onClose is looked up at the click, so it may be assigned after construction or left empty.
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (onClose)
            onClose();
    });

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("editor.referencesPanel.message"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setFont(BasicEditorFloatingBar::monospacedFont(11));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("editor.referencesPanel.list"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setItemDelegate(new ReferenceRowDelegate(this, &theme_));
    // The list's own selection is off because the chosen row is selectedNodeID_, which survives
    // the clearing of the list.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Row heights differ by kind (see sizeHint), so the view must ask for each one instead of
    // reusing the first.
    list_->setUniformItemSizes(false);
    list_->setAutoFillBackground(false);
    list_->viewport()->setAutoFillBackground(false);
    // Keys arrive at the list itself while mouse events arrive at its viewport, which is why
    // eventFilter is installed on both.
    list_->installEventFilter(this);
    // Clicks are taken from the viewport itself: a click can rebuild the rows under the pointer,
    // and the list's own double-click needs the item its first press hit to still be there.
    list_->viewport()->installEventFilter(this);
    divider_ = new QWidget(this);
    divider_->setAutoFillBackground(true);
    preview_ = new BasicEditorReferenceEditorPreview(this);
}

// Brings the panel in line with a new state. The order matters: compare with the old state, store
// the new one, rebuild the tree, then the rows, and refresh the preview last because it reads the
// selection and state_.
void BasicEditorReferencesPanel::setContent(EditorCoordinator* coordinator, const EditorEngine::EditorReferencesState& state,
    const EditorEngine::EditorThemeRef& theme)
{
    coordinator_ = coordinator;
    // A null theme leaves the earlier one in place, and an unchanged one skips the palette work,
    // since this may run for state changes that have nothing to do with colours.
    if (theme && theme != theme_) {
        theme_ = theme;
        setPanelTheme(theme);
        QPalette colors = palette();
        colors.setColor(QPalette::WindowText, theme->lineNumberColor());
        setPalette(colors);
        applyHeaderTheme(header_, *theme, QStringLiteral("point.3.connected.trianglepath.dotted"));
        QPalette dividerColors = colors;
        dividerColors.setColor(QPalette::Window, withAlpha(theme->lineNumberColor(), 0.22));
        divider_->setPalette(dividerColors);
        list_->viewport()->update();
        update();
    }
    // Both comparisons must come before state_ is overwritten, or they would compare the new state
    // with itself.
    const bool locationsChanged = state.locations != state_.locations;
    const bool previewsChanged = state.previews != state_.previews;
    state_ = state;
    title_->setText(state_.title);
    count_->setText(QString::number(state_.locations.size()));
    // Previews count as a change to the tree too: they supply the reference titles and the
    // declarations that references are grouped under. rows_ holds copies of nodes, so it has to be
    // rebuilt afterwards.
    if (locationsChanged || previewsChanged)
        tree_ = BasicEditorReferencesTree(state_);
    // On coming on screen and on a new result: everything expanded, the selection kept when its
    // node is still there.
    if (state_.isOpen && (locationsChanged || !shown_))
        synchronizeTree();
    else if (previewsChanged)
        rebuildRows();
    // Remembered so that the next call can tell opening from staying open. Locations that arrive
    // while the panel is closed are expanded when it opens, because shown_ is false then.
    shown_ = state_.isOpen;
    // Loading is tested first, so an empty list during a search does not read as a finished one.
    // When there are results the old text stays, but layoutBody hides the label.
    if (state_.isLoading)
        message_->setText(tr("Finding references"));
    else if (state_.locations.isEmpty())
        message_->setText(tr("No references found"));
    layoutBody();
    refreshPreview();
}

void BasicEditorReferencesPanel::synchronizeTree()
{
    expandedNodeIDs_ = tree_.expandableNodeIDs();
    // The selection is replaced only when its node is gone. The first reference is preferred to
    // the first root so that the preview starts on an actual location.
    if (!selectedNodeID_ || !tree_.nodesByID.contains(*selectedNodeID_)) {
        selectedNodeID_ = tree_.firstReferenceID();
        if (!selectedNodeID_ && !tree_.roots.isEmpty())
            selectedNodeID_ = tree_.roots.first();
    }
    rebuildRows();
}

// Replaces rows_ and the list items together; item number n must stand for rows_[n], since the
// delegate and handleMouse rely on it. Expansion and selection are left untouched.
void BasicEditorReferencesPanel::rebuildRows()
{
    rows_ = tree_.visibleNodes(expandedNodeIDs_);
    list_->clear();
    for (const Node& node : std::as_const(rows_)) {
        auto* item = new QListWidgetItem(node.title, list_);
        item->setData(Qt::UserRole, node.id);
    }
}

// Searches depth first in child order and returns the first location strictly below the node; the
// node's own location is left to the caller. An unknown ID gives nullopt.
std::optional<EditorReferenceLocation> BasicEditorReferencesPanel::firstLocationUnder(const BasicEditorReferencesTree& tree, const QString& nodeID) const
{
    const auto found = tree.nodesByID.constFind(nodeID);
    if (found == tree.nodesByID.cend())
        return std::nullopt;
    for (const QString& child : found->children) {
        const auto node = tree.nodesByID.constFind(child);
        if (node == tree.nodesByID.cend())
            continue;
        if (node->location)
            return node->location;
        if (auto below = firstLocationUnder(tree, child))
            return below;
    }
    return std::nullopt;
}

// Falls back in steps: the selected node's own location, then the first one below it, then the
// first of the result. That last one follows the order of state_.locations, which can differ from
// the order of the tree.
std::optional<EditorReferenceLocation> BasicEditorReferencesPanel::selectedLocation() const
{
    if (selectedNodeID_) {
        const auto found = tree_.nodesByID.constFind(*selectedNodeID_);
        if (found != tree_.nodesByID.cend()) {
            if (found->location)
                return found->location;
            if (auto below = firstLocationUnder(tree_, *selectedNodeID_))
                return below;
        }
    }
    if (state_.locations.isEmpty())
        return std::nullopt;
    return state_.locations.first();
}

void BasicEditorReferencesPanel::toggle(const QString& nodeID)
{
    // remove() reports whether the ID was present, so one call both collapses an open node and
    // detects a closed one.
    if (!expandedNodeIDs_.remove(nodeID))
        expandedNodeIDs_.insert(nodeID);
    rebuildRows();
}

// Choosing a folder, file or symbol also opens or closes it, while choosing a reference just moves
// the preview. The list takes the focus so that arrow keys work from the clicked row.
void BasicEditorReferencesPanel::selectRow(const QString& nodeID)
{
    selectedNodeID_ = nodeID;
    list_->setFocus(Qt::MouseFocusReason);
    const auto found = tree_.nodesByID.constFind(nodeID);
    if (found != tree_.nodesByID.cend() && found->kind != Node::Kind::reference && !found->children.isEmpty())
        toggle(nodeID);
    list_->viewport()->update();
    refreshPreview();
}

// Sets the selection before opening, so that the row and the preview agree with what onOpen
// receives.
void BasicEditorReferencesPanel::activateRow(const QString& nodeID)
{
    selectedNodeID_ = nodeID;
    openOrToggle(nodeID);
    list_->viewport()->update();
    refreshPreview();
}

void BasicEditorReferencesPanel::openOrToggle(const QString& nodeID)
{
    const auto found = tree_.nodesByID.constFind(nodeID);
    if (found == tree_.nodesByID.cend())
        return;
    // The node's own location, else the first below it; a node with neither opens or closes.
    if (const auto location = found->location ? found->location : firstLocationUnder(tree_, nodeID)) {
        // For a folder, file or symbol this is the first reference beneath it, so Return on a
        // folder opens a place in code instead of expanding the folder.
        if (onOpen)
            onOpen(*location);
    } else if (!found->children.isEmpty()) {
        toggle(nodeID);
    }
}

bool BasicEditorReferencesPanel::handleKey(int key)
{
    // The iterator stays usable across toggle(), which changes expandedNodeIDs_ and rows_ but not
    // the nodes of tree_.
    const auto selected = selectedNodeID_ ? tree_.nodesByID.constFind(*selectedNodeID_) : tree_.nodesByID.cend();
    const bool exists = selected != tree_.nodesByID.cend();
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (rows_.isEmpty())
            return true;
        // Stays 0 when the selected node is hidden under a collapsed parent: Down then goes to row
        // 1 and Up to row 0. The clamp stops at both ends instead of wrapping.
        qsizetype current = 0;
        for (qsizetype index = 0; index < rows_.size(); ++index) {
            if (rows_[index].id == selectedNodeID_) {
                current = index;
                break;
            }
        }
        const qsizetype next = std::clamp<qsizetype>(current + (key == Qt::Key_Up ? -1 : 1), 0, rows_.size() - 1);
        selectedNodeID_ = rows_[next].id;
        break;
    }
    // Left first collapses an open node and moves to the parent on the next press; a root that is
    // already closed stays selected.
    case Qt::Key_Left:
        if (exists) {
            if (!selected->children.isEmpty() && expandedNodeIDs_.contains(selected->id))
                toggle(selected->id);
            else if (selected->parentID)
                selectedNodeID_ = *selected->parentID;
        }
        break;
    // Right mirrors Left: it expands a closed node, and on an open one steps to its first child,
    // which is visible by then. On a reference it does nothing but is still taken.
    case Qt::Key_Right:
        if (exists && !selected->children.isEmpty()) {
            if (!expandedNodeIDs_.contains(selected->id))
                toggle(selected->id);
            else
                selectedNodeID_ = selected->children.first();
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return leaves the selection as it is, so it skips the preview refresh below.
        if (exists)
            openOrToggle(selected->id);
        return true;
    case Qt::Key_Escape:
        closeFocusingEditor();
        return true;
    default:
        return false;
    }
    list_->viewport()->update();
    refreshPreview();
    return true;
}

void BasicEditorReferencesPanel::closeFocusingEditor()
{
    // coordinator_ is a QPointer and turns null once the coordinator is destroyed; onClose then
    // still closes the panel.
    if (coordinator_)
        coordinator_->closeReferencesFocusingEditor();
    else if (onClose)
        onClose();
}

bool BasicEditorReferencesPanel::isPlainEscape(const QEvent* event)
{
    // The type is checked first because the cast below holds just for key events. The keypad flag
    // is ignored, while Escape with Shift, Control or another modifier is left to others.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool BasicEditorReferencesPanel::event(QEvent* event)
{
    // Escape that the preview's editor or the header's button left unused closes the panel;
    // claimed before any window shortcut takes it.
    if (event->type() == QEvent::ShortcutOverride && isPlainEscape(event)) {
        event->accept();
        return true;
    }
    // Accepting the override above makes Qt deliver the key as an ordinary press, and this is
    // where that press does its work.
    if (event->type() == QEvent::KeyPress && isPlainEscape(event)) {
        closeFocusingEditor();
        return true;
    }
    return BasicEditorResizablePanel::event(event);
}

bool BasicEditorReferencesPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The list is the focus widget, so it is asked about the override before the panel is; without
    // this a window shortcut on Escape could win.
    if (watched == list_ && event->type() == QEvent::ShortcutOverride && isPlainEscape(event)) {
        event->accept();
        return true;
    }
    // Keys that handleKey declines go on to the list's own handling.
    if (watched == list_ && event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    if (watched == list_->viewport() && handleMouse(event))
        return true;
    return BasicEditorResizablePanel::eventFilter(watched, event);
}

// A double click arrives as press, release, double-click, release. Left-button events of these
// kinds are consumed here, so the list never acts on them itself.
bool BasicEditorReferencesPanel::handleMouse(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    if (type == QEvent::MouseButtonRelease)
        return true;
    const int row = list_->indexAt(mouse->position().toPoint()).row();
    if (type == QEvent::MouseButtonPress) {
        // Cleared before the row test, so that a press on empty space does not leave an older row
        // for the next double click.
        lastClick_.reset();
        if (row < 0 || row >= rows_.size())
            return true;
        // A copy, because selectRow can rebuild rows_ and the ID is needed afterwards.
        const QString nodeID = rows_[row].id;
        // Comparing the set before and after tells whether selectRow toggled the row, without
        // repeating its conditions here.
        const QSet<QString> expandedBefore = expandedNodeIDs_;
        selectRow(nodeID);
        lastClick_ = LastClick { nodeID, expandedBefore != expandedNodeIDs_ };
        return true;
    }
    // The second press of a double click belongs to the row its first press chose, even when
    // that press moved the rows; what the first press toggled is put back, so a double click
    // only opens.
    std::optional<QString> nodeID;
    if (lastClick_) {
        nodeID = lastClick_->nodeID;
        // Say the row is an open file: the first press closes it, this toggle reopens it, and
        // activateRow then opens its first reference. The node is looked up again because a new
        // result may have come between the presses.
        if (lastClick_->toggled && tree_.nodesByID.contains(*nodeID))
            toggle(*nodeID);
    } else if (row >= 0 && row < rows_.size()) {
        nodeID = rows_[row].id;
    }
    lastClick_.reset();
    if (nodeID)
        activateRow(*nodeID);
    return true;
}

// Follows each change of selection or state. A location without a collected preview is still
// passed on, with an empty preview.
void BasicEditorReferencesPanel::refreshPreview()
{
    const std::optional<EditorReferenceLocation> location = selectedLocation();
    std::optional<EditorEngine::EditorReferencePreview> preview;
    if (location) {
        const auto found = state_.previews.constFind(location->id());
        if (found != state_.previews.cend())
            preview = *found;
    }
    preview_->setContent(coordinator_, location, preview, theme_);
}

// Results and message exclude each other, so visibility and geometry are settled together from the
// same condition.
void BasicEditorReferencesPanel::layoutBody()
{
    const int top = handleHeight;
    header_.bar->setGeometry(0, top, width(), headerHeight);
    const QRect body(0, top + headerHeight, width(), std::max(0, height() - top - headerHeight));
    const bool showsResults = !state_.isLoading && !state_.locations.isEmpty();
    message_->setVisible(!showsResults);
    list_->setVisible(showsResults);
    divider_->setVisible(showsResults);
    preview_->setVisible(showsResults);
    message_->setGeometry(body);
    if (showsResults) {
        // Half the width, but at least 360 where that fits: 1000 gives 500, 600 gives 360, and 300
        // gives the list the full 300 and leaves the preview none. The upper bound is never below
        // the lower one, as std::clamp requires.
        const int listWidth = std::clamp(body.width() / 2, std::min(360, body.width()), std::max(440, body.width() / 2));
        list_->setGeometry(body.left(), body.top(), listWidth, body.height());
        divider_->setGeometry(body.left() + listWidth, body.top(), 1, body.height());
        preview_->setGeometry(body.left() + listWidth + 1, body.top(), std::max(0, body.width() - listWidth - 1), body.height());
    }
}

void BasicEditorReferencesPanel::resizeEvent(QResizeEvent* event)
{
    BasicEditorResizablePanel::resizeEvent(event);
    layoutBody();
}

} // namespace EditorUI
