/*
 * Builds the pane's context menu, runs it and hands the chosen action to the caller. present
 * creates the menu, populate fills it and connects its items to a local result, and the
 * replaceable exec() function shows it. The action is performed only after the menu has closed and
 * been deleted, so it doesn't run inside the menu's own signal handling.
 */
#include "Kavrello/Panes/Views/TerminalPaneContextMenu.h"

#include "Shell/ShellIconImage.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace Kavrello {

namespace {

QIcon symbolIcon(const QString& symbolName, const QWidget* widget)
{
    const auto image = Shell::makeSystemSymbolImage(symbolName, {});
    // A symbol without an image yields a null icon, and the item then shows its title alone.
    if (!image)
        return {};
    const QColor tint = widget ? widget->palette().color(QPalette::WindowText) : QColor(Qt::black);
    return QIcon(Shell::templatePixmap(*image, QSizeF(14, 14), widget ? widget->devicePixelRatioF() : 1.0, tint));
}

} // namespace

std::function<void(QMenu&, const QPoint&)>& TerminalPaneContextMenu::exec()
{
    // One shared function returned by reference, so assigning to it changes how later menus are
    // run. The default blocks until the menu closes.
    static std::function<void(QMenu&, const QPoint&)> run = [](QMenu& menu, const QPoint& at) { menu.exec(at); };
    return run;
}

void TerminalPaneContextMenu::populate(QMenu& menu, const QList<TerminalPaneMenuEntry>& entries, std::optional<TerminalChromeAction>& chosen)
{
    for (const TerminalPaneMenuEntry& entry : entries) {
        if (entry.isSeparator) {
            menu.addSeparator();
            continue;
        }
        QAction* item = menu.addAction(symbolIcon(entry.systemImage, menu.parentWidget()), entry.title);
        item->setObjectName(QStringLiteral("kavrello.paneMenu.") + entry.title);
        const TerminalChromeAction action = entry.action;
        // Captures the caller's variable by reference, so it must outlive the menu's connections;
        // the action is captured by value.
        QObject::connect(item, &QAction::triggered, &menu, [&chosen, action] { chosen = action; });
    }
}

void TerminalPaneContextMenu::present(const std::set<TerminalDomain::TerminalMoveDirection>& availableMoves, bool canMoveToNewTab,
    QWidget* view, const std::function<void(const TerminalChromeAction&)>& perform)
{
    if (view == nullptr)
        return;
    std::optional<TerminalChromeAction> chosen;
    // On the heap and guarded: the view (its parent) may go while the menu runs.
    QPointer<QMenu> menu = new QMenu(view);
    menu->setObjectName(QStringLiteral("kavrello.paneContextMenu"));
    populate(*menu, paneMenuEntries(availableMoves, canMoveToNewTab), chosen);
    // Widget coordinates grow downwards, so the top edge is y = 0.
    exec()(*menu, view->mapToGlobal(QPoint(8, 0)));
    // If the view went first it took the menu along, the guard is null and this delete does
    // nothing.
    delete menu.data();
    // Dismissing the menu leaves the result empty, and nothing is performed.
    if (chosen && perform)
        perform(*chosen);
}

} // namespace Kavrello
