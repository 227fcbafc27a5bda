/*
 * Looks up symbol pictures by name, keeps them for the life of the program, and tints them on use.
 * Both draw and icon go through the same cached lookup, and a name without a picture gives them
 * nothing to show. The cache has no lock, so calls must stay on one thread.
 */
#include "WorkspacePanel/Views/WorkspacePanelSymbols.h"

#include "Shell/ShellIconImage.h"
#include "WorkspacePanel/Views/WorkspacePanelTheme.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>

namespace WorkspacePanel::WorkspacePanelSymbols {

namespace {

const Shell::ShellIconImage* image(const QString& name)
{
    // Read once each: rows draw their symbols on every frame.
    static QHash<QString, std::optional<Shell::ShellIconImage>> images;
    // A failed lookup is stored too, as an empty optional, so it is not tried again.
    auto found = images.find(name);
    if (found == images.end())
        found = images.insert(name, Shell::makeSystemSymbolImage(name, QString()));
    // The pointer leads into the hash, and inserting another name may move its entries: use it
    // before the next lookup and do not keep it.
    return found->has_value() ? &**found : nullptr;
}

} // namespace

const QStringList& allNames()
{
    // Kept by hand and not consulted when drawing: a name used by a view has to be added here as
    // well.
    static const QStringList names {
        // The header and the files tab.
        QStringLiteral("folder"), QStringLiteral("folder.fill"), QStringLiteral("doc.badge.plus"), QStringLiteral("folder.badge.plus"),
        QStringLiteral("doc.text"), QStringLiteral("chevron.right"), QStringLiteral("chevron.down"), QStringLiteral("arrow.turn.down.right"),
        QStringLiteral("nosign"),
        // Search.
        QStringLiteral("magnifyingglass"),
        // Source control.
        QStringLiteral("point.3.connected.trianglepath.dotted"), QStringLiteral("arrow.clockwise"), QStringLiteral("rectangle.split.2x1"),
        QStringLiteral("ellipsis"), QStringLiteral("arrow.down"), QStringLiteral("arrow.up"), QStringLiteral("arrow.down.to.line"),
        QStringLiteral("arrow.up.to.line"), QStringLiteral("tray.and.arrow.down"), QStringLiteral("tray.and.arrow.up"),
        QStringLiteral("arrow.triangle.branch"),
    };
    return names;
}

void draw(QPainter& painter, const QRectF& rect, const QString& name, double size, const QColor& tint)
{
    const Shell::ShellIconImage* picture = image(name);
    if (!picture)
        return;
    // A size of 12 in a 20 by 34 rect at the origin gives a square from (4, 11).
    const QRectF square(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    Shell::drawTemplateImage(painter, square, *picture, tint);
}

QIcon icon(const QString& name, double size, const QColor& tint)
{
    const Shell::ShellIconImage* picture = image(name);
    if (!picture)
        return {};
    // The icon holds finished pixmaps at this ratio and tint, so it must be made again when the
    // tint changes.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1;
    QIcon icon;
    icon.addPixmap(Shell::templatePixmap(*picture, QSizeF(size, size), ratio, tint), QIcon::Normal);
    icon.addPixmap(Shell::templatePixmap(*picture, QSizeF(size, size), ratio, WorkspacePanelTheme::withAlpha(tint, 0.35)), QIcon::Disabled);
    return icon;
}

} // namespace WorkspacePanel::WorkspacePanelSymbols
