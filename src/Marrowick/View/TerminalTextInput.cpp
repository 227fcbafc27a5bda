/*
 * Turns input method events and other inserted text into bytes for the program, and keeps the
 * composition in progress as marked text, shown in a label over the view. An event's committed
 * part is handled first, then its preedit text replaces or ends the composition. Each change to
 * the marked text ends in a refresh of the label, which is shown only while there is text for it.
 * The queries give input methods the caret's place, and ranges counted either in the marked text
 * or in grid cells.
 */
#include "Marrowick/View/TerminalTextInput.h"

#include "Marrowick/View/TerminalKeyboard.h"
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/Core/SelectionService.h"
#include "Marrowick/View/CaretView.h"
#include "Marrowick/View/MarkedTextOverlay.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace Marrowick {

namespace {

constexpr std::string_view pasteStart = "\x1b[200~";
constexpr std::string_view pasteEnd = "\x1b[201~";

// Pasted text must not end the paste early: a program would take whatever follows an end
// marker inside the text as typed keys.
QByteArray withoutPasteMarkers(QByteArray bytes)
{
    bytes.replace(QByteArray(pasteStart.data(), pasteStart.size()), QByteArray());
    bytes.replace(QByteArray(pasteEnd.data(), pasteEnd.size()), QByteArray());
    return bytes;
}

// The view borrows the bytes, so a temporary must be used up within the same full expression, as
// in the send calls here. The explicit size keeps zero bytes inside the text.
std::string_view viewOf(const QByteArray& bytes)
{
    return { bytes.constData(), static_cast<std::size_t>(bytes.size()) };
}

} // namespace

// ---- Committed text --------------------------------------------------------------------------------

void TerminalTextInput::insertText(const QString& text, bool bracketedPaste)
{
    // Inserting text ends the composition on screen even when there is no terminal to take the
    // text.
    markedTextStorage_.reset();
    markedSelectedRange_ = { textNotFound, 0 };
    updateMarkedTextOverlay();

    const Terminal* terminal = view_.terminal();
    if (terminal == nullptr)
        return;
    // Both the caller and the program must ask for the framing. Framed text bypasses the kitty
    // encoding even when keyboard flags are set.
    const bool framed = bracketedPaste && terminal->bracketedPasteMode;
    if (!terminal->keyboardFlags().isEmpty() && !framed) {
        kittyIsComposing_ = false;
        if (view_.keyboard().kittyTextHandled(text))
            return;
        // Text the kitty encoding does not take still reaches the program as plain text.
        view_.send(viewOf(text.toUtf8()));
        return;
    }
    if (!framed) {
        view_.send(viewOf(text.toUtf8()));
        return;
    }
    view_.send(pasteStart);
    view_.send(viewOf(withoutPasteMarkers(text.toUtf8())));
    view_.send(pasteEnd);
}

// ---- Compositions ----------------------------------------------------------------------------------

void TerminalTextInput::setMarkedText(const MarkedText& text, TextRange selectedRange)
{
    if (text.text.isEmpty())
        markedTextStorage_.reset();
    else
        markedTextStorage_ = text;
    markedSelectedRange_ = selectedRange;
    kittyIsComposing_ = true;
    updateMarkedTextOverlay();
}

// Drops the composition without sending it; this class sends text only from insertText.
void TerminalTextInput::unmarkText()
{
    markedTextStorage_.reset();
    markedSelectedRange_ = { textNotFound, 0 };
    kittyIsComposing_ = false;
    updateMarkedTextOverlay();
}

TerminalTextInput::TextRange TerminalTextInput::markedRange() const
{
    if (!markedTextStorage_)
        return { textNotFound, 0 };
    return { 0, markedTextStorage_->length() };
}

TerminalTextInput::TextRange TerminalTextInput::selectedRange() const
{
    const Terminal* terminal = view_.terminal();
    if (terminal == nullptr)
        return { textNotFound, 0 };
    const std::int64_t cols = terminal->cols();
    if (view_.selectionActive()) {
        const SelectionService& selection = *view_.selection();
        // With 80 columns, a selection from row 2, column 5 to row 3, column 1 runs from 165 to
        // 241 and gives (165, 76). One whose end lies before its start gives the same range, and
        // an empty one falls through to the caret.
        const std::int64_t start = selection.start().row * cols + selection.start().col;
        const std::int64_t end = selection.end().row * cols + selection.end().col;
        if (start != end)
            return { std::min(start, end), std::max(start, end) - std::min(start, end) };
    }
    const Buffer& buffer = terminal->buffer();
    return { buffer.y() * cols + buffer.x(), 0 };
}

std::optional<MarkedText> TerminalTextInput::attributedSubstringForProposedRange(TextRange range, TextRange* actualRange) const
{
    if (!markedTextStorage_)
        return std::nullopt;
    // In a marked text of 5 units, (3, 10) is clipped to (3, 2), while (5, 1) starts past the end
    // and gives nothing. `actualRange` is written only when a part is returned.
    const auto [location, length] = range;
    const std::int64_t markedLength = markedTextStorage_->length();
    if (location < 0 || location >= markedLength)
        return std::nullopt;
    const std::int64_t clipped = std::min(length, markedLength - location);
    if (clipped <= 0)
        return std::nullopt;
    if (actualRange != nullptr)
        *actualRange = { location, clipped };
    return markedTextStorage_->mid(location, clipped);
}

QRect TerminalTextInput::firstRectForCharacterRange(TextRange range, TextRange* actualRange) const
{
    if (actualRange != nullptr)
        *actualRange = range;
    const QWidget* top = view_.window();
    if (top == nullptr || top->windowHandle() == nullptr)
        return {};
    const QRect caret = view_.caretFrame();
    return QRect(view_.mapToGlobal(caret.topLeft()), caret.size());
}

std::optional<std::int64_t> TerminalTextInput::characterIndexForPoint(const QPoint& globalPoint) const
{
    const auto cell = view_.cellDimension();
    if (!cell || view_.terminal() == nullptr)
        return std::nullopt;
    const QPointF point = view_.mapFromGlobal(QPointF(globalPoint));
    // A plain cast would pull -0.5 up to column 0, hence the floor. With 80 columns and cells of
    // 10 by 20, the point (25, 45) is column 2 of row 2, index 162; x = -5 on that row gives 159,
    // the same index as the last cell of row 1.
    const auto column = static_cast<std::int64_t>(std::floor(point.x() / cell->width()));
    const auto row = static_cast<std::int64_t>(std::floor(point.y() / cell->height()));
    return row * view_.terminal()->cols() + column;
}

// ---- Qt's input method protocol -------------------------------------------------------------------

void TerminalTextInput::inputMethodEvent(const QInputMethodEvent& event)
{
    if (view_.terminal() == nullptr)
        return;
    // The commit comes first because insertText clears the marked text: after setMarkedText it
    // would wipe a composition that the same event starts.
    if (!event.commitString().isEmpty())
        insertText(event.commitString());

    const QString preedit = event.preeditString();
    // A commit has already cleared the marked text by now but may have left the composing flag
    // set, which is why the flag is tested as well.
    if (preedit.isEmpty()) {
        // An event without a composition ends the one in progress.
        if (hasMarkedText() || kittyIsComposing_)
            unmarkText();
        return;
    }
    MarkedText marked { preedit, {} };
    TextRange selection { textNotFound, 0 };
    for (const auto& attribute : event.attributes()) {
        if (attribute.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = attribute.value.value<QTextFormat>().toCharFormat();
            if (format.isValid() && attribute.length > 0)
                marked.formats.append({ attribute.start, attribute.length, format });
        } else if (attribute.type == QInputMethodEvent::Cursor) {
            selection = { attribute.start, 0 };
        }
    }
    setMarkedText(marked, selection);
}

std::optional<QVariant> TerminalTextInput::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle:
        // In the view's own coordinates, unlike firstRectForCharacterRange, which answers in
        // global ones.
        return QRectF(view_.caretFrame());
    case Qt::ImFont:
        return view_.fontSet().normal;
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // The view keeps no editable text: input methods see an empty text with the caret at 0.
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor:
        return QString();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return 0;
    default:
        return std::nullopt;
    }
}

// ---- The composition label --------------------------------------------------------------------------

void TerminalTextInput::updateMarkedTextOverlay()
{
    if (!markedTextStorage_ || markedTextStorage_->text.isEmpty()) {
        if (markedTextOverlay_ != nullptr) {
            markedTextOverlay_->hide();
            // The label goes once the event loop runs; with the pointer cleared now, a composition
            // starting before that gets a new label.
            markedTextOverlay_->deleteLater();
            markedTextOverlay_ = nullptr;
        }
        return;
    }
    if (markedTextOverlay_ == nullptr)
        markedTextOverlay_ = new MarkedTextOverlay(&view_);
    markedTextOverlay_->setContent(*markedTextStorage_, view_.fontSet().normal, view_.nativeForegroundColor(),
        view_.nativeBackgroundColor());

    // The label's bottom-left corner sits on the caret's, so text of another height still shares
    // the caret row's bottom edge.
    const QRect caret = view_.caretFrame();
    QPoint origin(caret.x(), caret.y() + caret.height() - markedTextOverlay_->height());
    const int labelWidth = markedTextOverlay_->width();
    // In a view 800 wide, a label of 120 at x = 750 would end at 870 and is moved to 680. One
    // wider than the view starts at 0 and loses its right end.
    if (origin.x() + labelWidth > view_.width())
        origin.setX(std::max(0, view_.width() - labelWidth));
    markedTextOverlay_->move(origin);
    markedTextOverlay_->raise();
    markedTextOverlay_->show();
    if (view_.hasTerminalFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

// Deleting the label takes it out of the view's children, so the view will not delete it again.
// This must run before the view deletes its children, or the pointer would dangle.
TerminalTextInput::~TerminalTextInput()
{
    delete markedTextOverlay_;
}

} // namespace Marrowick
