#pragma once

#include <QAccessibleWidget>

namespace EditorUI {

class EditorTextView;

// The text view to assistive technologies: one editable text area whose value is the whole
// document, with its selection, caret, lines and character frames. Offsets are UTF-16 units;
// every range is clamped to the text. Installed once for every text view of the process.
class EditorTextViewAccessibility final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit EditorTextViewAccessibility(EditorTextView* view);

    static void install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString& text) override;
    QAccessible::State state() const override;

    void selection(int index, int* start, int* end) const override;
    int selectionCount() const override;
    void addSelection(int start, int end) override;
    void removeSelection(int index) override;
    void setSelection(int index, int start, int end) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int start, int end) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int start, int end) override;
    QString attributes(int offset, int* start, int* end) const override;

private:
    EditorTextView* view() const;
};

} // namespace EditorUI
