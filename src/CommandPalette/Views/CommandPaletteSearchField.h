#pragma once

#include <QLineEdit>

#include <functional>

namespace CommandPalette {

// The palette's query field. Return (the text written first), Escape, Up and Down become the
// owner's callbacks and go no further; Return with Alt or Shift, and every other key it does not
// use, pass on to the panel. Focusing it never leaves the text selected: the caret goes to the
// end. Main thread only.
class CommandPaletteSearchField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr const char* identifier = "commandPalette.searchField";

    explicit CommandPaletteSearchField(QWidget* parent = nullptr);

    std::function<void()> onSubmit;
    std::function<void()> onCancel;
    std::function<void(int)> onMoveSelection;
    // Called with every edit the user makes.
    std::function<void(const QString&)> onTextEdited;

    // The owner's text; setting what the field already holds changes nothing and calls nothing.
    void setBoundText(const QString& text);
    // The placeholder shown while empty, and the field's accessible name.
    void setPlaceholder(const QString& placeholder);

    // Takes the keyboard on the next turn of the event loop: raises and activates the window,
    // focuses the field with the caret at the end and nothing selected. Claims made in one turn
    // are one claim; a field gone by then claims nothing. No retries: a compositor that refuses
    // to activate a window (Wayland may) leaves it at that.
    void claimFocus();
    // How many claims ran (tests).
    int claimsRun() const { return claimsRun_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void placeCaretAtEnd();

    bool claimPending_ = false;
    int claimsRun_ = 0;
};

} // namespace CommandPalette
