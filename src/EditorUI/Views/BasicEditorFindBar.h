#pragma once

#include "EditorUI/Views/BasicEditorFloatingBar.h"

#include "EditorEngine/EditorFindState.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace EditorUI {

class BasicEditorIconButton;
class EditorCoordinator;

// The editor's find bar: the query, the n/N counter, the case toggle and previous, next and
// close. It only edits the coordinator's find state: the search, the active match and the
// selection are the coordinator's. Return and Ctrl+G go to the next match, Shift+Return to the
// previous one, Escape closes it and gives the keyboard back to the text.
class BasicEditorFindBar final : public BasicEditorFloatingBar {
    Q_OBJECT
public:
    explicit BasicEditorFindBar(EditorCoordinator* coordinator, QWidget* parent = nullptr);

    // Shows the coordinator's find state.
    void setState(const EditorEngine::EditorFindState& state);
    // The field takes the keyboard with its text selected, once the bar is laid out (after the
    // turn in which find selected its match in the text).
    void takeKeyboard();
    // Narrower than it needs, the bar drops its magnifying glass, then narrows its field.
    void fitWithin(int width) override;

    QLineEdit* field() const { return field_; }
    QLabel* counter() const { return counter_; }
    QToolButton* caseToggle() const { return caseToggle_; }
    BasicEditorIconButton* previousButton() const { return previous_; }
    BasicEditorIconButton* nextButton() const { return next_; }
    BasicEditorIconButton* closeButton() const { return close_; }

    // The counter's text for a state: empty (hidden) for an empty query.
    static QString counterText(const EditorEngine::EditorFindState& state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(bool backward);
    void close();

    QPointer<EditorCoordinator> coordinator_;
    QLabel* icon_ = nullptr;
    QLineEdit* field_ = nullptr;
    QLabel* counter_ = nullptr;
    QToolButton* caseToggle_ = nullptr;
    BasicEditorIconButton* previous_ = nullptr;
    BasicEditorIconButton* next_ = nullptr;
    BasicEditorIconButton* close_ = nullptr;
};

} // namespace EditorUI
