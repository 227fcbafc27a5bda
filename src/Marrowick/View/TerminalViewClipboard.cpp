// Copy and paste through the clipboard and the primary selection, the view's edit and find
// commands with their chords, and which of them are available.
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/Core/Log.h"
#include "Marrowick/Core/SelectionService.h"
#include "Marrowick/View/TerminalFindBarView.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>

namespace Marrowick {

namespace {

// These three controls survive a paste although isControl also matches them, so tabs and line
// breaks in pasted text are kept.
bool isPastableControl(char16_t unit)
{
    return unit == u'\t' || unit == u'\n' || unit == u'\r';
}

// Matches the C0 range below 0x20 and the C1 range 0x80 to 0x9f: 0x1b and 0x9b are controls, 0x20
// and 0xa0 are not.
bool isControl(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x80 && unit <= 0x9f);
}

QClipboard* clipboard()
{
    return QGuiApplication::clipboard();
}

} // namespace

// ---- Copy and paste --------------------------------------------------------------------------------

QString TerminalView::sanitizedPasteText(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    // Filtering works on single UTF-16 units. Surrogate halves lie far above both control ranges,
    // so a character outside the BMP keeps both its units. Only the control unit itself is
    // dropped: ESC followed by "[31m" comes out as the plain text "[31m".
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (!isControl(unit) || isPastableControl(unit))
            clean.append(character);
    }
    return clean;
}

void TerminalView::copy()
{
    QClipboard* board = clipboard();
    if (board == nullptr)
        return;
    const QString text = selectionRangeText();
    // Both calls name the Clipboard mode, so the primary selection is left as it is.
    board->clear(QClipboard::Clipboard);
    board->setText(text, QClipboard::Clipboard);
}

void TerminalView::paste()
{
    // With no clipboard object an empty string still goes through pasteText, whereas
    // pastePrimarySelection returns without inserting.
    const QClipboard* board = clipboard();
    pasteText(board != nullptr ? board->text(QClipboard::Clipboard) : QString());
}

void TerminalView::pastePrimarySelection()
{
    // The primary selection exists only on some platforms, such as X11; elsewhere
    // supportsSelection() is false and nothing is pasted.
    const QClipboard* board = clipboard();
    if (board == nullptr || !board->supportsSelection())
        return;
    pasteText(board->text(QClipboard::Selection));
}

void TerminalView::pasteText(const QString& text)
{
    // Whatever the clipboard holds came from elsewhere: it reaches the program as text only.
    insertText(sanitizedPasteText(text), true);
}

void TerminalView::copySelectionToPrimary()
{
    // Reset before the early returns: scheduleSelectionToPrimary does nothing while this handle is
    // set, so leaving it in place would block every later update.
    primarySelectionTask_.reset();
    QClipboard* board = clipboard();
    if (board == nullptr || !board->supportsSelection() || !selectionActive() || !selection_->hasSelectionRange())
        return;
    // A missing or empty text leaves the previous primary selection in place.
    if (const auto text = selectedText(); text && !text->empty())
        board->setText(QString::fromStdString(*text), QClipboard::Selection);
}

void TerminalView::scheduleSelectionToPrimary()
{
    // A pending task absorbs further calls, so a burst of selection changes leads to one write.
    // copySelectionToPrimary checks the selection again, because it may be gone by the time the
    // task runs.
    const QClipboard* board = clipboard();
    if (primarySelectionTask_ || board == nullptr || !board->supportsSelection() || !selectionActive())
        return;
    // A drag changes the selection at every move; the text is read once the events settle.
    primarySelectionTask_ = scheduler_->scheduleAfter(0, [this] { copySelectionToPrimary(); });
}

// ---- Commands --------------------------------------------------------------------------------------

TerminalView::UserInterfaceItem TerminalView::userInterfaceItem(const QAction& action)
{
    UserInterfaceItem item;
    bool known = false;
    // An action without the property, or with a value outside the enum's range, leaves item.action
    // unset, which validation refuses. The upper bound relies on performTextFinderAction staying
    // the last enumerator.
    const int raw = action.property(userInterfaceActionProperty).toInt(&known);
    if (known && raw >= 0 && raw <= static_cast<int>(UserInterfaceAction::performTextFinderAction))
        item.action = static_cast<UserInterfaceAction>(raw);
    item.tag = action.data().toLongLong();
    const QString name = action.objectName().isEmpty() ? action.text() : action.objectName();
    item.description = name.toStdString();
    return item;
}

bool TerminalView::validateUserInterfaceItem(const UserInterfaceItem& item) const
{
    // Items that carry no known command are logged by their description and stay disabled.
    if (!item.action) {
        logLine("Validating User Interface Item: " + item.description);
        return false;
    }
    switch (*item.action) {
    // Taking the search string from the selection needs a selection; showing the bar and stepping
    // through matches do not.
    case UserInterfaceAction::performFindPanelAction:
        if (item.tag == setSearchStringTag)
            return selectionActive();
        return item.tag == showFindInterfaceTag || item.tag == nextMatchTag || item.tag == previousMatchTag;
    case UserInterfaceAction::performTextFinderAction:
        if (item.tag == setSearchStringTag)
            return selectionActive();
        return item.tag == showFindInterfaceTag || item.tag == nextMatchTag || item.tag == previousMatchTag
            || (item.tag >= hideFindInterfaceTag && item.tag <= 13);
    case UserInterfaceAction::paste:
    case UserInterfaceAction::selectAll:
        return true;
    case UserInterfaceAction::copy:
        return selectionActive();
    }
    return false;
}

void TerminalView::performFindPanelAction(QObject* sender)
{
    const auto* item = qobject_cast<QAction*>(sender);
    if (item == nullptr)
        return;
    // The command comes from the sender's data, not from its name or shortcut, and an unlisted tag
    // does nothing.
    switch (item->data().toLongLong()) {
    case showFindInterfaceTag:
        showFindBar(true);
        break;
    case nextMatchTag:
        findBarFind(true);
        break;
    case previousMatchTag:
        findBarFind(false);
        break;
    case setSearchStringTag:
        useSelectionForFind();
        showFindBar(true);
        break;
    default:
        break;
    }
}

void TerminalView::performTextFinderAction(QObject* sender)
{
    const auto* item = qobject_cast<QAction*>(sender);
    if (item == nullptr)
        return;
    if (item->data().toLongLong() == hideFindInterfaceTag) {
        if (findBar_ != nullptr)
            findBar_->hide();
        // Focus returns to the terminal even when no find bar has been created.
        setFocus(Qt::OtherFocusReason);
        return;
    }
    // The other commands are the find panel's.
    performFindPanelAction(sender);
}

void TerminalView::setupEditActions()
{
    auto make = [this](const QString& name, const QString& text, UserInterfaceAction kind, const QKeySequence& chord,
                    Qt::ShortcutContext context) {
        // The view is the parent and so deletes the action.
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        // userInterfaceItem reads this property back to decide which rule applies to the action.
        action->setProperty(userInterfaceActionProperty, static_cast<int>(kind));
        action->setShortcut(chord);
        action->setShortcutContext(context);
        // A widget-scoped shortcut fires only for a widget the action has been added to; being its
        // child is not enough.
        addAction(action);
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
    // The tag must be set before updateEditActions runs below, since validation reads it. It is
    // stored as qlonglong to match the toLongLong() readers.
    findAction_->setData(QVariant::fromValue<qlonglong>(showFindInterfaceTag));

    connect(copyAction_, &QAction::triggered, this, [this] { copy(); });
    connect(pasteAction_, &QAction::triggered, this, [this] { paste(); });
    connect(selectAllAction_, &QAction::triggered, this, [this] { selectAll(); });
    // The action is passed as its own sender because performFindPanelAction takes the tag from it.
    connect(findAction_, &QAction::triggered, this, [this] { performFindPanelAction(findAction_); });
    updateEditActions();
}

// Enabled states change only when this runs, so it has to be called after the selection appears or
// goes away. A disabled QAction also ignores its shortcut: with no active selection, the Copy
// chord triggers nothing.
void TerminalView::updateEditActions()
{
    for (QAction* action : { copyAction_, pasteAction_, selectAllAction_, findAction_ }) {
        if (action != nullptr)
            action->setEnabled(validateUserInterfaceItem(userInterfaceItem(*action)));
    }
}

} // namespace Marrowick
