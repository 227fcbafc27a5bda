#pragma once

#include "Marrowick/Core/SearchOptions.h"

#include <QFrame>
#include <QString>

#include <functional>

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace Marrowick {

// A small floating panel for finding text: a search field, previous and next buttons, three
// option boxes (case sensitive "Aa", regular expression ".*", whole word "Word") and a close
// button. It knows nothing about terminals and reports what the user does through its
// callbacks; an absent callback is skipped.
//
// In the field, typing reports the new text, Return asks for the next match, Shift+Return for
// the previous one, and Escape asks to close.
class TerminalFindBarView : public QFrame {
    Q_OBJECT
public:
    // Layout, in pixels.
    static constexpr int cornerRadius = 8;
    static constexpr int horizontalInset = 8;
    static constexpr int verticalInset = 6;
    static constexpr int spacing = 6;
    static constexpr int minimumFieldWidth = 200;

    explicit TerminalFindBarView(QWidget* parent = nullptr);

    std::function<void(const QString&)> onSearchChanged;
    std::function<void()> onFindNext;
    std::function<void()> onFindPrevious;
    std::function<void()> onClose;
    std::function<void(const SearchOptions&)> onOptionsChanged;

    QLineEdit* searchField() const { return searchField_; }
    QToolButton* previousButton() const { return previousButton_; }
    QToolButton* nextButton() const { return nextButton_; }
    QToolButton* closeButton() const { return closeButton_; }
    QCheckBox* caseSensitiveButton() const { return caseSensitiveButton_; }
    QCheckBox* regexButton() const { return regexButton_; }
    QCheckBox* wholeWordButton() const { return wholeWordButton_; }

    // The three option boxes as search options.
    SearchOptions options() const;

    // The field's action: the previous match with Shift held, else the next one.
    void searchFieldAction(Qt::KeyboardModifiers modifiers);
    void previousTapped();
    void nextTapped();
    void closeTapped();
    void optionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* makeIconButton(const char* themeIcon, int fallback, const QString& title);
    QCheckBox* makeOptionBox(const QString& title, const QString& toolTip);

    QLineEdit* searchField_ = nullptr;
    QToolButton* previousButton_ = nullptr;
    QToolButton* nextButton_ = nullptr;
    QToolButton* closeButton_ = nullptr;
    QCheckBox* caseSensitiveButton_ = nullptr;
    QCheckBox* regexButton_ = nullptr;
    QCheckBox* wholeWordButton_ = nullptr;
};

} // namespace Marrowick
