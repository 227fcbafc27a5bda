#pragma once

#include "Marrowick/View/MarkedText.h"

#include <QRect>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <utility>

class QInputMethodEvent;
class QPoint;

namespace Marrowick {

class MarkedTextOverlay;
class TerminalView;

// The terminal view as a text input client: committed text goes to the program, compositions
// are shown at the caret and never sent, and input methods learn where the caret is.
class TerminalTextInput {
public:
    // A (location, length) range in UTF-16 units of the marked text, or in grid indexes
    // (row x columns + column); `textNotFound` as location means no range.
    using TextRange = std::pair<std::int64_t, std::int64_t>;
    static constexpr std::int64_t textNotFound = -1;

    explicit TerminalTextInput(TerminalView& view) : view_(view) { }
    ~TerminalTextInput();
    TerminalTextInput(const TerminalTextInput&) = delete;
    TerminalTextInput& operator=(const TerminalTextInput&) = delete;

    // Commits text for the program. With `bracketedPaste` and the program's bracketed-paste mode
    // on, the text goes framed as a paste, without any paste markers of its own.
    void insertText(const QString& text, bool bracketedPaste = false);
    // Stores a composition (an empty one clears the text but keeps composing) and refreshes the
    // overlay. `selectedRange` is the selection inside the marked text.
    void setMarkedText(const MarkedText& text, TextRange selectedRange);
    void unmarkText();
    bool hasMarkedText() const { return markedTextStorage_.has_value(); }
    TextRange markedRange() const;
    TextRange markedSelectedRange() const { return markedSelectedRange_; }
    // The active selection as a grid-index range (row × columns + column), else the caret as an
    // empty range at its grid index.
    TextRange selectedRange() const;
    // A part of the marked text, clipped to it; none outside it.
    std::optional<MarkedText> attributedSubstringForProposedRange(TextRange range, TextRange* actualRange = nullptr) const;
    // The caret cell in global coordinates whatever the range (candidate windows open at the
    // caret); an empty rectangle while the view has no window.
    QRect firstRectForCharacterRange(TextRange range, TextRange* actualRange = nullptr) const;
    // The grid index under a point in global coordinates, not clamped to the grid; none before
    // the cell size is known.
    std::optional<std::int64_t> characterIndexForPoint(const QPoint& globalPoint) const;
    const std::optional<MarkedText>& markedTextStorage() const { return markedTextStorage_; }
    // Shows, refills, places or removes the composition label to match the marked text.
    void updateMarkedTextOverlay();
    MarkedTextOverlay* markedTextOverlay() const { return markedTextOverlay_; }
    bool kittyIsComposing() const { return kittyIsComposing_; }

    // Qt's input method protocol.
    void inputMethodEvent(const QInputMethodEvent& event);
    // None for a query the view leaves to QWidget.
    std::optional<QVariant> inputMethodQuery(Qt::InputMethodQuery query) const;

private:
    TerminalView& view_;
    std::optional<MarkedText> markedTextStorage_;
    TextRange markedSelectedRange_ { textNotFound, 0 };
    MarkedTextOverlay* markedTextOverlay_ = nullptr;
    bool kittyIsComposing_ = false;
};

} // namespace Marrowick
