/*
 * Answers Qt's accessibility queries for a text view by forwarding them to the view, with no state
 * kept here. After install() has registered the factory, Qt calls it for an object and gets an
 * adapter if the object is a text view. Qt then reaches the text calls through interface_cast.
 * Ranges come in as start and end and go to the view as start and length.
 */
#include "EditorUI/TextView/EditorTextViewAccessibility.h"

#include "EditorUI/TextView/EditorTextView.h"

namespace EditorUI {

namespace {

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    // Qt asks with the object's class name and then those of its base classes, so a subclass
    // matches too. The name check is what makes the cast valid.
    if (className == QLatin1String("EditorUI::EditorTextView") && object && object->isWidgetType())
        return new EditorTextViewAccessibility(static_cast<EditorTextView*>(object));
    return nullptr;
}

} // namespace

EditorTextViewAccessibility::EditorTextViewAccessibility(EditorTextView* view) : QAccessibleWidget(view, QAccessible::EditableText) { }

void EditorTextViewAccessibility::install()
{
    // A local static is initialised once, so repeated calls register the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

EditorTextView* EditorTextViewAccessibility::view() const { return static_cast<EditorTextView*>(widget()); }

void* EditorTextViewAccessibility::interface_cast(QAccessible::InterfaceType type)
{
    // The text interface is the second base and may sit at another address than this, so the cast
    // must come before the conversion to void*.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString EditorTextViewAccessibility::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return view()->accessibleValue();
    return QAccessibleWidget::text(type);
}

void EditorTextViewAccessibility::setText(QAccessible::Text type, const QString& text)
{
    if (type == QAccessible::Value)
        view()->setAccessibleValue(text);
    else
        QAccessibleWidget::setText(type, text);
}

QAccessible::State EditorTextViewAccessibility::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = view()->isEditable();
    state.readOnly = !view()->isEditable();
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

// One selection exists at most, at index 0; another index or an empty selection gives 0 and 0.
void EditorTextViewAccessibility::selection(int index, int* start, int* end) const
{
    const auto& s = view()->selectionModel();
    *start = index == 0 && !s.isEmpty() ? int(s.lower()) : 0;
    *end = index == 0 && !s.isEmpty() ? int(s.upper()) : 0;
}

int EditorTextViewAccessibility::selectionCount() const { return view()->selectionModel().isEmpty() ? 0 : 1; }

void EditorTextViewAccessibility::addSelection(int start, int end) { setSelection(0, start, end); }

void EditorTextViewAccessibility::removeSelection(int)
{
    // Collapsing onto the head drops the selection but leaves the caret where it was.
    const qint64 head = view()->selectionModel().head;
    view()->setSelection(head, head, false);
}

// Start 5 and end 9 become length 4, subtracted in 64 bits so extreme ints cannot overflow.
void EditorTextViewAccessibility::setSelection(int, int start, int end) { view()->setAccessibleSelectedRange(start, qint64(end) - start); }

int EditorTextViewAccessibility::cursorPosition() const { return int(view()->selectionModel().head); }

void EditorTextViewAccessibility::setCursorPosition(int position) { view()->setAccessibleSelectedRange(position, 0); }

QString EditorTextViewAccessibility::text(int start, int end) const { return view()->accessibleString(start, qint64(end) - start); }

int EditorTextViewAccessibility::characterCount() const { return int(view()->document()->length()); }

QRect EditorTextViewAccessibility::characterRect(int offset) const { return view()->accessibleFrame(offset); }

int EditorTextViewAccessibility::offsetAtPoint(const QPoint& point) const
{
    // Screen point to viewport point; the scroll offset then makes it a point in the content.
    const QPoint local = view()->viewport()->mapFromGlobal(point);
    return int(view()->offsetAt(QPointF(local) + view()->scrollOffset()));
}

void EditorTextViewAccessibility::scrollToSubstring(int start, int end) { view()->setAccessibleSelectedRange(start, qint64(end) - start); }

QString EditorTextViewAccessibility::attributes(int offset, int* start, int* end) const
{
    *start = offset;
    *end = offset;
    return {};
}

} // namespace EditorUI
