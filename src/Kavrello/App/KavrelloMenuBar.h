#pragma once

#include "Kavrello/Commands/KavrelloCommand.h"
#include "Kavrello/Keys/KavrelloKeyContext.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace Kavrello {

// One line of the History menu's recent locations.
struct NavigationMenuEntry {
    QString id;
    QString title;
    bool isCurrent = false;
    bool operator==(const NavigationMenuEntry&) const = default;
};

// A main window's menus: File (New Window, Settings…, Quit), Terminal, History and Help (Keyboard Shortcuts,
// Check for Updates…). Items send their command through the window's send function, read when
// chosen. Chords are the shortcut table's Linux forms for where the keyboard is: in a terminal its
// terminal forms, so no item takes a plain Ctrl key from a shell, and in an editor its editor
// forms, so no item takes the editor's own chords; chords the window's key handler
// takes never reach an item, so each fires once. A menu dismissed with Escape leaves the keyboard
// where it was before the menu opened, never with the bar. Main thread only.
class KavrelloMenuBar : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The window's send function; none does nothing.
        std::function<void(KavrelloCommand)> send;
        std::function<void()> openWindow;
        std::function<void()> openSettings;
        std::function<void()> quit;
        std::function<void()> checkForUpdates;
        // The active workspace's recent locations, read when the History menu opens.
        std::function<QList<NavigationMenuEntry>()> navigationItems;
    };

    // Fills `bar` (which owns the result) and follows the keyboard focus of its window.
    KavrelloMenuBar(QMenuBar* bar, Hooks hooks);

    QMenu* fileMenu() const { return file_; }
    QMenu* terminalMenu() const { return terminal_; }
    QMenu* historyMenu() const { return history_; }
    QMenu* helpMenu() const { return help_; }
    // The item of a title, in any menu; null when none.
    QAction* action(const QString& title) const;

    // The chords shown and taken for a keyboard context.
    void applyContext(KavrelloKeyContext context);
    KavrelloKeyContext context() const { return context_; }
    // Rebuilds the recent-locations part from `navigationItems`.
    void rebuildHistory();

private:
    struct Item {
        QPointer<QAction> action;
        QString title;
    };

    QAction* add(QMenu* menu, const QString& title, std::optional<KavrelloCommand> command, std::function<void()> run = {});
    void focusChanged(QWidget* old, QWidget* now);

    QPointer<QMenuBar> bar_;
    Hooks hooks_;
    QMenu* file_ = nullptr;
    QMenu* terminal_ = nullptr;
    QMenu* history_ = nullptr;
    QMenu* help_ = nullptr;
    QList<QAction*> recentActions_;
    QList<Item> items_;
    KavrelloKeyContext context_ = KavrelloKeyContext::none;
};

} // namespace Kavrello
