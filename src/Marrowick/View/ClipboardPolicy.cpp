/*
 * Moves text between a terminal view and the desktop clipboards. Both paste routes meet in
 * pasteText, which strips control characters before the view receives the text, while copies write
 * out the view's selection as it is. Updates of the primary selection are deferred through one
 * pending task, whose pointer also marks that an update is already due.
 */
#include "Marrowick/View/ClipboardPolicy.h"

#include "Marrowick/Core/Log.h"
#include "Marrowick/Core/SelectionService.h"
#include "Marrowick/View/TerminalView.h"

#include <QClipboard>
#include <QGuiApplication>

#include <string>

namespace Marrowick {

namespace {

bool isPastableControl(char16_t unit)
{
    return unit == u'\t' || unit == u'\n' || unit == u'\r';
}

bool isControl(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x80 && unit <= 0x9f);
}

QClipboard* clipboard()
{
    return QGuiApplication::clipboard();
}

} // namespace

ClipboardPolicy::ClipboardPolicy(TerminalView& view) : view_(view) { }

QString ClipboardPolicy::sanitizedPasteText(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    // A CR directly before an LF is dropped and the LF kept; a lone CR passes through, so CR CR LF
    // becomes CR LF. Surrogate halves lie above 0x9f and are appended one by one, which keeps
    // pairs whole.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A Windows line end is one line break, as a Unix one is.
        if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            continue;
        if (!isControl(unit) || isPastableControl(unit))
            clean.append(text[i]);
    }
    return clean;
}

void ClipboardPolicy::copy()
{
    QClipboard* board = clipboard();
    if (board == nullptr || view_.terminal() == nullptr)
        return;
    const QString text = view_.selectionRangeText();
    // Nothing selected copies nothing: what the clipboard holds stays there.
    if (text.isEmpty())
        return;
    board->clear(QClipboard::Clipboard);
    board->setText(text, QClipboard::Clipboard);
}

void ClipboardPolicy::paste()
{
    const QClipboard* board = clipboard();
    pasteText(board != nullptr ? board->text(QClipboard::Clipboard) : QString());
}

void ClipboardPolicy::pastePrimarySelection()
{
    const QClipboard* board = clipboard();
    if (board == nullptr || !board->supportsSelection())
        return;
    pasteText(board->text(QClipboard::Selection));
}

void ClipboardPolicy::pasteText(const QString& text)
{
    if (view_.terminal() == nullptr)
        return;
    // Whatever the clipboard holds came from elsewhere: it reaches the program as text only.
    view_.insertText(sanitizedPasteText(text), true);
}

void ClipboardPolicy::copySelectionToPrimary()
{
    // Drop the task before any early return: while the pointer is set, scheduleSelectionToPrimary
    // does nothing, so a leftover would block later updates.
    primarySelectionTask_.reset();
    QClipboard* board = clipboard();
    const SelectionService* selection = view_.selection();
    if (board == nullptr || !board->supportsSelection() || !view_.selectionActive() || selection == nullptr
        || !selection->hasSelectionRange())
        return;
    if (const auto text = view_.selectedText(); text && !text->empty())
        board->setText(QString::fromStdString(*text), QClipboard::Selection);
}

// However many calls come before the task runs, the selection is read once. copySelectionToPrimary
// repeats the checks, since the selection may have changed by then.
void ClipboardPolicy::scheduleSelectionToPrimary()
{
    const QClipboard* board = clipboard();
    if (primarySelectionTask_ || board == nullptr || !board->supportsSelection() || !view_.selectionActive())
        return;
    // A drag changes the selection at every move; the text is read once the events settle.
    primarySelectionTask_ = view_.scheduler().scheduleAfter(0, [this] { copySelectionToPrimary(); });
}

// Only the size is checked, and the limit itself passes: 1048576 bytes are accepted, 1048577 are
// refused with a log line.
bool ClipboardPolicy::acceptsWrite(std::span<const std::uint8_t> content) const
{
    if (content.size() <= clipboardWriteLimit)
        return true;
    logLine("Clipboard write of " + std::to_string(content.size()) + " bytes refused: larger than "
        + std::to_string(clipboardWriteLimit));
    return false;
}

} // namespace Marrowick
