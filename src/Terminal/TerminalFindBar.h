#pragma once

#include "Marrowick/Core/SearchOptions.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

namespace Marrowick {
class TerminalView;
}

namespace Terminal {

// The find bar laid over a pane's terminal: a field that searches as the user types (one forward
// search 150 ms after the last keystroke), previous and next buttons, and a close button. It
// reaches the pane's terminal view through `viewLookup` at each search, so a pane closed meanwhile
// is simply not searched. Three layouts by width: wide (magnifying glass, field ≥ 140, buttons),
// medium (field ≥ 90, buttons), narrow (field ≥ 60, close only). Main thread only.
class TerminalFindBar : public QWidget {
    Q_OBJECT
public:
    enum class Layout { wide, medium, narrow };
    using ViewLookup = std::function<Marrowick::TerminalView*(const QString& paneID)>;
    using SearchOperation = bool (Marrowick::TerminalView::*)(const QString&, const Marrowick::SearchOptions&, bool);

    static constexpr int debounceMilliseconds = 150;
    static constexpr int barHeight = 28;

    TerminalFindBar(QString paneID, std::function<void()> onClose, QColor backgroundColor, QColor borderColor,
        ViewLookup viewLookup, QWidget* parent = nullptr);
    ~TerminalFindBar() override;

    const QString& paneID() const { return paneID_; }
    QString query() const;
    void setQuery(const QString& query);
    Layout currentLayout() const { return layout_; }
    // The smallest width each layout needs.
    static int minimumWidth(Layout layout);

    // Runs the search for the current query on the pane's view; nothing for an empty query or
    // when the pane has no view.
    void runSearch(SearchOperation operation);
    void findNext();
    void findPrevious();
    // Escape and the close button: clears the highlight and the last query, then `onClose`.
    void close();

    QLineEdit* field() const { return field_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QToolButton* closeButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void queryChanged(const QString& query);
    void debouncedSearch();
    void clearHighlight();
    void applyLayout(int width);
    Marrowick::TerminalView* view() const;

    QString paneID_;
    std::function<void()> onClose_;
    QColor backgroundColor_;
    QColor borderColor_;
    ViewLookup viewLookup_;
    Layout layout_ = Layout::wide;
    QString pendingQuery_;
    QTimer* searchTimer_ = nullptr;
    QLabel* glass_ = nullptr;
    QLineEdit* field_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* close_ = nullptr;
};

} // namespace Terminal
