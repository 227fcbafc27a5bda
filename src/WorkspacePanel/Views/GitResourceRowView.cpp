/*
 * Works out where the parts of a source-control line lie, paints the line and builds a file's
 * context menu. The rectangles form chains: the background gives the check box, which gives the
 * name line, and a group's chevron gives its box, so moving one shifts those after it. Painting
 * uses these same functions and then runs an x position from left to right, while a file's line
 * counts eat into the space from the right. The path helpers split a path into the name and the
 * folder shown beneath it.
 */
#include "WorkspacePanel/Views/GitResourceRowView.h"

#include "Shell/ShellEnvironment.h"
#include "WorkspacePanel/Views/WorkspacePanelSymbols.h"
#include "WorkspacePanel/Views/WorkspacePanelTheme.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace WorkspacePanel {

namespace Theme = WorkspacePanelTheme;

namespace {

// Shared by file and group boxes, which centre it in a 30-pixel row and beside a 16-pixel chevron.
constexpr int checkBoxSide = 14;

// The save and restore keep the opacity from leaking into whatever is drawn next.
void drawCheckBox(QPainter& painter, const QRect& rect, bool on, qreal opacity, Shell::ColorScheme scheme)
{
    painter.save();
    painter.setOpacity(opacity);
    Theme::drawCheckBox(painter, QRectF(rect), on, scheme);
    painter.restore();
}

// Returns the x just past the text, so callers can chain pieces along a line. The text is not
// shortened, and the painter keeps the font and pen set here.
int drawText(QPainter& painter, int x, const QRect& cell, const QString& text, const QFont& font, const QColor& color)
{
    painter.setFont(font);
    painter.setPen(color);
    const int width = painter.fontMetrics().horizontalAdvance(text);
    painter.drawText(QRect(x, cell.top(), width, cell.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    return x + width;
}

} // namespace

// For a cell at 0,0 the background starts at x = 26, so the box sits at x = 34 and y = (30 - 14) /
// 2 = 8. It is placed by the fixed row height, not by the cell's own.
QRect GitResourceRowView::checkBox(const QRect& cell)
{
    const QRect row = background(cell);
    return QRect(row.left() + 8, row.top() + (height - checkBoxSide) / 2, checkBoxSide, checkBoxSide);
}

// QRect::right() is the last pixel inside, hence the + 1 before the gap of 6. For a cell at 0,0
// the chevron covers x 12 to 27 from y = 9, so the box starts at 34,10.
QRect GitResourceRowView::groupCheckBox(const QRect& cell)
{
    const QRect chevron = groupChevron(cell);
    return QRect(chevron.right() + 1 + 6, chevron.top() + (16 - checkBoxSide) / 2, checkBoxSide, checkBoxSide);
}

namespace {

// Where the last component starts: a folder's trailing slash is part of its name.
qsizetype nameStart(const QString& path)
{
    // The search runs backwards from end, which skips a trailing slash. "src/a.cpp" searches from
    // 8, finds the slash at 3 and gives 4; "out/build/" also gives 4, so its name is "build/". For
    // an empty path or a lone "/" end is -1, which lastIndexOf would count from the back of the
    // string, so 0 is returned instead.
    const qsizetype end = path.endsWith(u'/') ? path.size() - 2 : path.size() - 1;
    return end < 0 ? 0 : path.lastIndexOf(u'/', end) + 1;
}

} // namespace

QString GitResourceRowView::name(const QString& path) { return path.mid(nameStart(path)); }

QString GitResourceRowView::folder(const QString& path)
{
    // Drops the slash before the name: "src/a.cpp" has its name at 4 and gives "src".
    const qsizetype start = nameStart(path);
    return start == 0 ? QString() : path.left(start - 1);
}

QRect GitResourceRowView::nameLine(const QRect& cell)
{
    // For a 300-pixel cell at 0,0 the name starts at 47 + 1 + 8 + 18 + 8 = 82 and gets 291 - 8 -
    // 82 = 201 pixels. A cell too narrow for that gives width 0, not a negative one.
    const QRect back = background(cell);
    const int x = checkBox(cell).right() + 1 + 8 + 18 + 8;
    return QRect(x, back.top() + 2, std::max(0, back.right() - 8 - x), 15);
}

QString GitResourceRowView::branchLabel(const GitDomain::GitRepository& repository)
{
    if (repository.isDetached)
        return repository.headCommit.value_or(QObject::tr("Detached HEAD"));
    return repository.currentBranch.value_or(QObject::tr("Repository"));
}

QString GitResourceRowView::repositoryName(const GitDomain::GitRepository& repository)
{
    // Trailing slashes go first, since the name would otherwise come out empty: "/work/app/"
    // becomes "/work/app" and gives "app".
    QString path = repository.rootURL.value_or(repository.workspaceURL).path();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

void GitResourceRowView::paint(QPainter& painter, const QRect& cell, const QWidget* widget) const
{
    const Shell::ColorScheme scheme = Shell::ShellEnvironment::colorScheme(widget);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = Theme::secondary().resolved(scheme);
    const QColor primary = Theme::primary().resolved(scheme);
    switch (row.kind) {
    case GitListRow::Kind::repository: {
        if (isSelectedRepository)
            painter.fillRect(cell, Theme::withAlpha(Theme::accent(), 0.14));
        int x = cell.left() + 10;
        WorkspacePanelSymbols::draw(painter, QRectF(x, cell.top(), 12, cell.height()),
            isCollapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"), 9, secondary);
        x += 12 + 7;
        WorkspacePanelSymbols::draw(painter, QRectF(x, cell.top(), 12, cell.height()), QStringLiteral("arrow.triangle.branch"), 11, secondary);
        x += 12 + 7;
        // Without a section the header still shows its chevron, branch symbol and bottom line.
        if (section) {
            const GitDomain::GitRepository& repository = section->snapshot.repository;
            const QRect top(cell.left(), cell.top() + 1, cell.width(), 15);
            const QRect bottom(cell.left(), cell.top() + 15, cell.width(), 14);
            drawText(painter, x, top, repositoryName(repository), Theme::font(12, QFont::DemiBold), primary);
            int bx = drawText(painter, x, bottom, branchLabel(repository), Theme::font(10), secondary) + 5;
            // Each call moves bx on past its symbol and number, so the next pair, or the failure
            // text, follows directly. A count of zero draws nothing and takes no room.
            const auto pair = [&](const QString& symbol, int count) {
                WorkspacePanelSymbols::draw(painter, QRectF(bx, bottom.top(), 9, bottom.height()), symbol, 8, secondary);
                bx = drawText(painter, bx + 9 + 1, bottom, QString::number(count), Theme::font(9, QFont::DemiBold), secondary) + 4;
            };
            if (repository.behind >= 1)
                pair(QStringLiteral("arrow.down"), repository.behind);
            if (repository.ahead >= 1)
                pair(QStringLiteral("arrow.up"), repository.ahead);
            // Every changed file of the repository, also while it is collapsed.
            painter.setFont(Theme::font(10, QFont::DemiBold, true));
            painter.setPen(secondary);
            const QString count = QString::number(section->snapshot.resources.size());
            // The left edge of the count bounds the failure text. In a 300-pixel cell at x = 0, a
            // count 14 wide starts at 299 - 10 - 14 = 275; with bx at 120 the failure has 275 - 8
            // - 122 = 145 pixels.
            const int countLeft = cell.right() - 10 - painter.fontMetrics().horizontalAdvance(count);
            painter.drawText(cell.adjusted(0, 0, -10, 0), Qt::AlignVCenter | Qt::AlignRight, count);
            if (!failure.isEmpty()) {
                const QFont font = Theme::font(10, QFont::DemiBold);
                const int room = countLeft - 8 - (bx + 2);
                if (room > 0) {
                    // The font must be set before elidedText measures, because the argument is
                    // worked out before drawText sets it.
                    painter.setFont(font);
                    drawText(painter, bx + 2, bottom, painter.fontMetrics().elidedText(failure, Qt::ElideRight, room), font, Theme::red().resolved(scheme));
                }
            }
        }
        painter.fillRect(QRectF(cell.left(), cell.bottom() + 1 - 0.5, cell.width(), 0.5), Theme::withAlpha(primary, 0.08));
        break;
    }
    case GitListRow::Kind::group: {
        const QRect chevron = groupChevron(cell);
        WorkspacePanelSymbols::draw(painter, chevron, isCollapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"), 9, secondary);
        drawCheckBox(painter, groupCheckBox(cell), false, 1, scheme);
        // The title is centred on the chevron's strip, not on the cell, as the chevron sits
        // slightly below the middle.
        const QRect line(cell.left(), chevron.top(), cell.width(), chevron.height());
        QFont title = Theme::font(11, QFont::DemiBold);
        // The spacing belongs to the font, so drawText includes it in the measured width and the
        // capsule does not overlap the title.
        title.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        int x = drawText(painter, groupCheckBox(cell).right() + 1 + 6, line, GitResourceListModel::title(row.group).toUpper(), title, secondary) + 6;
        painter.setFont(Theme::font(10, QFont::DemiBold));
        const QString count = QString::number(row.resources.size());
        const int width = painter.fontMetrics().horizontalAdvance(count) + 12;
        const QRectF capsule(x, line.center().y() - 8, width, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withAlpha(primary, 0.08));
        painter.drawRoundedRect(capsule, 8, 8);
        painter.setPen(secondary);
        painter.drawText(capsule, Qt::AlignCenter, count);
        break;
    }
    case GitListRow::Kind::resource: {
        const QRect back = background(cell);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(back), 7, 7);
        // Selection wins over hovering, so a selected row does not change under the mouse.
        if (isSelected)
            painter.fillPath(shape, Theme::withAlpha(Theme::accent(), 0.18));
        else if (isHovering)
            painter.fillPath(shape, Theme::withAlpha(primary, 0.06));
        const bool unstage = row.mode == GitSectionMode::unstage;
        // An unstaged file's box is faint until the row is hovered or selected; a staged file's
        // box is ticked and at full strength.
        drawCheckBox(painter, checkBox(cell), unstage, isHovering || isSelected || unstage ? 1.0 : 0.35, scheme);
        int x = checkBox(cell).right() + 1 + 8;
        const QColor status = Theme::changeColor(row.resource.status, Theme::blue()).resolved(scheme);
        const QRectF badge(x, back.center().y() - 9, 18, 18);
        QPainterPath badgeShape;
        badgeShape.addRoundedRect(badge, 4, 4);
        painter.fillPath(badgeShape, Theme::withAlpha(status, 0.14));
        painter.setFont(Theme::font(10, QFont::Bold, true));
        painter.setPen(status);
        painter.drawText(badge, Qt::AlignCenter, GitDomain::badge(row.resource.status));
        x += 18 + 8;

        // right is the edge still free. Deletions are drawn first and so end up outermost, with
        // additions to their left. From 283, a "-3" that is 12 wide leaves 283 - 12 - 4 = 267 for
        // the next.
        int right = back.right() - 8;
        painter.setFont(Theme::font(10, QFont::Medium, true));
        const auto count = [&](const QString& text, const QColor& color) {
            const int width = painter.fontMetrics().horizontalAdvance(text);
            painter.setPen(color);
            painter.drawText(QRect(right - width, back.top(), width, back.height()), Qt::AlignVCenter | Qt::AlignRight, text);
            right -= width + 4;
        };
        if (row.resource.deletions >= 1)
            count(QStringLiteral("-%1").arg(row.resource.deletions), Theme::withAlpha(Theme::red().resolved(scheme), 0.85));
        if (row.resource.additions >= 1)
            count(QStringLiteral("+%1").arg(row.resource.additions), Theme::withAlpha(Theme::green().resolved(scheme), 0.9));

        // The text gets what the counts left over, so name and folder never run under them. x
        // equals nameLine's left edge here; the two sums must change together.
        const int width = std::max(0, right - 4 - x);
        const QString& path = row.resource.path;
        painter.setFont(Theme::font(12, QFont::Medium));
        painter.setPen(primary);
        const QRect name(nameLine(cell).topLeft(), QSize(width, nameLine(cell).height()));
        painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, painter.fontMetrics().elidedText(GitResourceRowView::name(path), Qt::ElideRight, width));
        painter.setFont(Theme::font(10));
        painter.setPen(Theme::tertiary().resolved(scheme));
        // The folder is shortened in the middle, which keeps both its start and its innermost
        // folder readable.
        const QRect folderLine(x, name.bottom() + 1, width, 12);
        painter.drawText(folderLine, Qt::AlignLeft | Qt::AlignVCenter, painter.fontMetrics().elidedText(folder(path), Qt::ElideMiddle, width));
        break;
    }
    }
    painter.restore();
}

// The menu is returned without being shown, so the caller decides how it opens and when it is
// freed.
QMenu* GitResourceRowView::contextMenu(const Actions& actions, QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    // A menu is a window of its own: it takes the panel's colours explicitly.
    if (parent)
        menu->setPalette(Theme::palette(parent));
    // The function is copied into the connection, so actions may be gone by the time an entry is
    // picked. An empty function would throw when its entry is triggered.
    const auto add = [menu](const QString& title, const std::function<void()>& action) {
        QAction* item = menu->addAction(title);
        QObject::connect(item, &QAction::triggered, menu, [action] { action(); });
        return item;
    };
    add(QObject::tr("Reveal in All Changes"), actions.onReveal);
    add(QObject::tr("Open Diff in New Tab"), actions.onOpen);
    add(QObject::tr("Rollback..."), actions.onDiscard)->setProperty("destructive", true);
    add(QObject::tr("Jump to Source"), actions.onJumpToSource);
    menu->addSeparator();
    if (row.mode == GitSectionMode::unstage)
        add(QObject::tr("Unstage"), actions.onUnstage);
    else
        add(QObject::tr("Stage"), actions.onStage);
    return menu;
}

} // namespace WorkspacePanel
