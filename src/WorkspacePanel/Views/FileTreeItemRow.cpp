/*
 * Paints one row of the file tree and supplies its texts, the place for its name editor and its
 * context menu. Painting goes in layers: background, then chevron and icon from the left, then
 * badge and notices from the right, with the name in what remains, and the drop outline last.
 * While the row is being edited the name and everything to its right are left out, because the
 * editor covers that space.
 */
#include "WorkspacePanel/Views/FileTreeItemRow.h"

#include "Shell/ShellEnvironment.h"
#include "WorkspacePanel/Views/WorkspacePanelSymbols.h"
#include "WorkspacePanel/Views/WorkspacePanelTheme.h"
#include "WorkspacePanelDomain/AccessibilityToken.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace WorkspacePanel {

namespace Theme = WorkspacePanelTheme;

bool FileTreeItemRow::isDropTarget() const { return dropPreview && dropPreview->destinationID == visibleItem.id(); }

// Empty unless this row is the destination. One dragged item gives "Move here" and three give
// "Move 3 here"; a refused drop shows its reason, or a general text when it has none.
QString FileTreeItemRow::dropLabelText() const
{
    if (!isDropTarget())
        return {};
    if (dropPreview->isValid) {
        const qsizetype count = dropPreview->draggedIDs.size();
        return count == 1 ? QObject::tr("Move here") : QObject::tr("Move %1 here").arg(count);
    }
    return dropPreview->reason.value_or(QObject::tr("Cannot move"));
}

QString FileTreeItemRow::unreadableText() const
{
    const QString& failure = visibleItem.item().loadFailure;
    return failure.isEmpty() ? QString() : QObject::tr("Cannot be read: %1").arg(failure);
}

QString FileTreeItemRow::accessibilityIdentifier() const
{
    return QStringLiteral("rightPanel.files.item.") + WorkspacePanelDomain::accessibilityToken(visibleItem.item().name);
}

QRect FileTreeItemRow::editorRect(const QRect& rect) const
{
    // The same sum as the name's x in paint, so the text does not jump sideways when editing
    // starts. Change both together.
    const int left = rect.left() + leadingPadding(visibleItem.depth()) + chevronWidth + itemSpacing + iconWidth + itemSpacing;
    // Two pixels stay free above and below, and a row too narrow for its indentation gives a width
    // of 0, not a negative one.
    return QRect(left, rect.top() + 2, std::max(0, rect.right() - trailingPadding - left), height - 4);
}

void FileTreeItemRow::paint(QPainter& painter, const QRect& rect, const QWidget* widget) const
{
    const Shell::ColorScheme scheme = Shell::ShellEnvironment::colorScheme(widget);
    const auto& item = visibleItem.item();
    const bool folder = item.isFolder();
    const QColor accent = Theme::accent();
    const QColor red = Theme::red().resolved(scheme);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // One background wins: editing over drop target, drop target over selection. A row being
    // edited therefore shows no drop colours, although isDropTarget may still be true for it.
    const bool target = !isEditing && isDropTarget();
    const bool valid = target && dropPreview->isValid;
    if (isEditing) {
        painter.fillRect(rect, Theme::withAlpha(accent, 0.15));
    } else if (target) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect), 5, 5);
        painter.fillPath(shape, Theme::withAlpha(valid ? accent : red, valid ? 0.16 : 0.12));
    } else if (isSelected) {
        painter.fillRect(rect, Theme::withAlpha(accent, 0.18));
    }

    // Chevron (invisible for a file, which keeps names aligned), icon, name.
    int x = rect.left() + leadingPadding(visibleItem.depth());
    if (folder) {
        WorkspacePanelSymbols::draw(painter, QRectF(x, rect.top(), chevronWidth, rect.height()),
            isExpanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 9, Theme::secondary().resolved(scheme));
    }
    // Moves on for files too, although no chevron was drawn for them.
    x += chevronWidth + itemSpacing;
    WorkspacePanelSymbols::draw(painter, QRectF(x, rect.top(), iconWidth, rect.height()),
        folder ? (isExpanded ? QStringLiteral("folder.fill") : QStringLiteral("folder")) : QStringLiteral("doc.text"), 14,
        folder ? Theme::blue().resolved(scheme) : Theme::secondary().resolved(scheme));
    x += iconWidth + itemSpacing;

    if (!isEditing) {
        // The right edge of the free space. Each item drawn below is set against it and then moves
        // it left by its own width plus spacing, so items that are absent leave no gap.
        int right = rect.right() - trailingPadding;
        // Badge, then the drop label, from the trailing edge.
        if (item.gitDecoration) {
            painter.setFont(Theme::font(10, QFont::DemiBold, true));
            const int width = painter.fontMetrics().horizontalAdvance(item.gitDecoration->badge);
            painter.setPen(Theme::changeColor(item.gitDecoration->status, Theme::secondary()).resolved(scheme));
            painter.drawText(QRect(right - width, rect.top(), width, rect.height()), Qt::AlignVCenter | Qt::AlignRight, item.gitDecoration->badge);
            right -= width + itemSpacing;
        }
        // A folder the system would not list says so, rather than looking empty.
        if (!item.loadFailure.isEmpty()) {
            painter.setFont(Theme::font(10, QFont::Medium));
            const QString text = QObject::tr("Cannot be read");
            const int width = painter.fontMetrics().horizontalAdvance(text);
            painter.setPen(red);
            painter.drawText(QRect(right - width, rect.top(), width, rect.height()), Qt::AlignVCenter | Qt::AlignRight, text);
            right -= width + itemSpacing;
        }
        if (target) {
            const QColor tint = valid ? accent : red;
            painter.setFont(Theme::font(10, QFont::Medium));
            const QString text = dropLabelText();
            const int width = painter.fontMetrics().horizontalAdvance(text);
            painter.setPen(tint);
            painter.drawText(QRect(right - width, rect.top(), width, rect.height()), Qt::AlignVCenter | Qt::AlignRight, text);
            // The symbol stands left of its label, 4 pixels away and 10 wide: a label 60 wide
            // takes 74 pixels in all, plus the spacing.
            right -= width + 4;
            WorkspacePanelSymbols::draw(painter, QRectF(right - 10, rect.top(), 10, rect.height()),
                valid ? QStringLiteral("arrow.turn.down.right") : QStringLiteral("nosign"), 10, tint);
            right -= 10 + itemSpacing;
        }
        painter.setFont(Theme::font(12));
        painter.setPen(Theme::primary().resolved(scheme));
        // The items on the right may use up the whole row; the name then gets a width of 0.
        // Otherwise a name that is too long ends in an ellipsis.
        const int width = std::max(0, right - x);
        painter.drawText(QRect(x, rect.top(), width, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
            painter.fontMetrics().elidedText(item.name, Qt::ElideRight, width));
    }

    if (target) {
        // Stroked inside the edge: solid when valid, dashed 3 on 3 off when not.
        QPen pen(Theme::withAlpha(valid ? accent : red, 0.72), 1);
        pen.setMiterLimit(10);
        if (!valid)
            pen.setDashPattern({ 3, 3 });
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }
    painter.restore();
}

// Builds a new menu on each call and does not show it. The parent owns it; without a parent the
// caller has to delete it.
QMenu* FileTreeItemRow::contextMenu(const Actions& actions, QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    // A menu is a window of its own: it takes the panel's colours explicitly.
    if (parent)
        menu->setPalette(Theme::palette(parent));
    const auto add = [menu](const QString& title, const std::function<void()>& action) {
        // Each entry holds its own copy of its function, so the actions object need not outlive
        // this call. The function must be set, since calling an empty std::function throws.
        QObject::connect(menu->addAction(title), &QAction::triggered, menu, [action] { action(); });
    };
    add(QObject::tr("New File"), actions.onCreateFile);
    add(QObject::tr("New Folder"), actions.onCreateFolder);
    menu->addSeparator();
    add(QObject::tr("Rename"), actions.onRename);
    add(QObject::tr("Delete"), actions.onDelete);
    menu->addSeparator();
    add(QObject::tr("Reveal in File Manager"), actions.onReveal);
    // Offered for folders only, so a file's menu goes straight from revealing to copying the path.
    if (visibleItem.item().isFolder())
        add(QObject::tr("Open in Terminal"), actions.onOpenInTerminal);
    add(QObject::tr("Copy Path"), actions.onCopyPath);
    return menu;
}

} // namespace WorkspacePanel
