/*
 * Creates the terminal view's edit and find actions, decides which are available and carries out
 * the find commands. A triggered action calls the view's method rather than this class directly,
 * and availability is asked through the view as well. Each QAction carries its command in a
 * dynamic property and its find tag in data(), and userInterfaceItem turns these back into a value
 * that validation can switch on. The enabled state is pushed by updateEditActions, so an action
 * keeps its last state until that runs again.
 */
#include "Marrowick/View/EditCommands.h"

#include "Marrowick/Core/Log.h"
#include "Marrowick/View/TerminalFindBarView.h"
#include "Marrowick/View/TerminalView.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>

namespace Marrowick {

EditCommands::UserInterfaceItem EditCommands::userInterfaceItem(const QAction& action)
{
    UserInterfaceItem item;
    bool known = false;
    const int raw = action.property(userInterfaceActionProperty).toInt(&known);
    // The property may hold any integer, so it is checked before the cast. The upper bound relies
    // on performTextFinderAction being the last enumerator: one added after it would be rejected
    // here. A missing or out-of-range value leaves the action empty.
    if (known && raw >= 0 && raw <= static_cast<int>(UserInterfaceAction::performTextFinderAction))
        item.action = static_cast<UserInterfaceAction>(raw);
    // An action without data gets tag 0, which is none of the find tags.
    item.tag = action.data().toLongLong();
    const QString name = action.objectName().isEmpty() ? action.text() : action.objectName();
    item.description = name.toStdString();
    return item;
}

bool EditCommands::validateUserInterfaceItem(const UserInterfaceItem& item) const
{
    // An item without a known command counts as unavailable, and its description goes to the log
    // to show which control asked.
    if (!item.action) {
        logLine("Validating User Interface Item: " + item.description);
        return false;
    }
    switch (*item.action) {
    case UserInterfaceAction::performFindPanelAction:
        // Searching for the selection needs an active one; showing the bar and stepping through
        // matches are offered regardless.
        if (item.tag == setSearchStringTag)
            return view_.selectionActive();
        return item.tag == showFindInterfaceTag || item.tag == nextMatchTag || item.tag == previousMatchTag;
    case UserInterfaceAction::performTextFinderAction:
        if (item.tag == setSearchStringTag)
            return view_.selectionActive();
        return item.tag == showFindInterfaceTag || item.tag == nextMatchTag || item.tag == previousMatchTag
            || (item.tag >= hideFindInterfaceTag && item.tag <= 13);
    case UserInterfaceAction::paste:
    case UserInterfaceAction::selectAll:
        return true;
    case UserInterfaceAction::copy:
        return view_.selectionActive();
    }
    return false;
}

void EditCommands::performFindPanelAction(QObject* sender)
{
    const auto* item = qobject_cast<QAction*>(sender);
    if (item == nullptr)
        return;
    switch (item->data().toLongLong()) {
    case showFindInterfaceTag:
        view_.showFindBar(true);
        break;
    case nextMatchTag:
        view_.findBarFind(true);
        break;
    case previousMatchTag:
        view_.findBarFind(false);
        break;
    case setSearchStringTag:
        // Store the selection as the search text before the bar opens, because opening it starts a
        // search, which can replace or clear the selection.
        view_.useSelectionForFind();
        view_.showFindBar(true);
        break;
    default:
        break;
    }
}

// Handles hiding the bar here and passes every other tag on. Focus returns to the terminal even if
// no bar has been made yet.
void EditCommands::performTextFinderAction(QObject* sender)
{
    const auto* item = qobject_cast<QAction*>(sender);
    if (item == nullptr)
        return;
    if (item->data().toLongLong() == hideFindInterfaceTag) {
        if (TerminalFindBarView* bar = view_.findBar())
            bar->hide();
        view_.setFocus(Qt::OtherFocusReason);
        return;
    }
    // The other commands are the find panel's.
    view_.performFindPanelAction(sender);
}

EditCommands::EditCommands(TerminalView& view) : view_(view)
{
    // The action is both a child of the view and added to it: a shortcut with a widget context
    // fires only through a widget the action was added to.
    auto make = [&view](const QString& name, const QString& text, UserInterfaceAction kind, const QKeySequence& chord,
                    Qt::ShortcutContext context) {
        auto* action = new QAction(text, &view);
        action->setObjectName(name);
        action->setProperty(userInterfaceActionProperty, static_cast<int>(kind));
        action->setShortcut(chord);
        action->setShortcutContext(context);
        view.addAction(action);
        return action;
    };
    copyAction_ = make(QStringLiteral("marrowick.terminal.copy"), QStringLiteral("Copy"), UserInterfaceAction::copy,
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), Qt::WidgetShortcut);
    pasteAction_ = make(QStringLiteral("marrowick.terminal.paste"), QStringLiteral("Paste"), UserInterfaceAction::paste,
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), Qt::WidgetShortcut);
    selectAllAction_ = make(QStringLiteral("marrowick.terminal.selectAll"), QStringLiteral("Select All"),
        UserInterfaceAction::selectAll, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), Qt::WidgetShortcut);
    // Also from the find bar's field: the chord fills the field again from the selection.
    findAction_ = make(QStringLiteral("marrowick.terminal.find"), QStringLiteral("Find…"),
        UserInterfaceAction::performFindPanelAction, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
        Qt::WidgetWithChildrenShortcut);
    // performFindPanelAction chooses by this tag; without it, triggering the action would do
    // nothing.
    findAction_->setData(QVariant::fromValue<qlonglong>(showFindInterfaceTag));

    QObject::connect(copyAction_, &QAction::triggered, &view, [&view] { view.copy(); });
    QObject::connect(pasteAction_, &QAction::triggered, &view, [&view] { view.paste(); });
    QObject::connect(selectAllAction_, &QAction::triggered, &view, [&view] { view.selectAll(); });
    QObject::connect(findAction_, &QAction::triggered, &view, [this] { view_.performFindPanelAction(findAction_); });
}

void EditCommands::updateEditActions()
{
    for (QAction* action : { copyAction_, pasteAction_, selectAllAction_, findAction_ }) {
        if (action != nullptr)
            action->setEnabled(view_.validateUserInterfaceItem(userInterfaceItem(*action)));
    }
}

// Compares key and modifiers together, so Ctrl+C does not match the copy chord Ctrl+Shift+C. The
// enabled state is left out on purpose of the comparison: a disabled command still owns its chord.
bool EditCommands::ownsChord(const QKeyEvent& event) const
{
    const QKeySequence chord(event.keyCombination());
    for (const QAction* action : { copyAction_, pasteAction_, selectAllAction_, findAction_ }) {
        if (action != nullptr && action->shortcut() == chord)
            return true;
    }
    return false;
}

// The actions are also the view's children, so this must run before the view's QObject base
// deletes its children. Deleting an action here detaches it from the view and ends its
// connections, one of which captures `this`.
EditCommands::~EditCommands()
{
    delete copyAction_;
    delete pasteAction_;
    delete selectAllAction_;
    delete findAction_;
}

} // namespace Marrowick
