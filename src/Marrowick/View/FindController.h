#pragma once

#include "Marrowick/Core/SearchOptions.h"

#include <QString>

namespace Marrowick {

class TerminalFindBarView;
class TerminalView;

// Finding text in a terminal view's scrollback: the search operations, which select the hit and
// scroll to it, and the find bar in the top-right corner, whose term is shared through the find
// pasteboard so find next and previous work while the bar is hidden.
class FindController {
public:
    static constexpr int findBarMargin = 8;
    static constexpr int findBarMaximumWidth = 520;

    explicit FindController(TerminalView& view) : view_(view) { }
    ~FindController();
    FindController(const FindController&) = delete;
    FindController& operator=(const FindController&) = delete;

    // Search from the current hit (or the selection), select the hit and, when asked, scroll it
    // into the middle of the screen; false when nothing matched (an active selection is then
    // dropped).
    bool findNext(const QString& term, const SearchOptions& options, bool scrollToResult);
    bool findPrevious(const QString& term, const SearchOptions& options, bool scrollToResult);
    // Forgets the search and drops an active selection.
    void clearSearch();

    // The find bar, made on first use.
    TerminalFindBarView* createFindBar();
    TerminalFindBarView* findBar() const { return findBar_; }
    // Shows the bar, filled from the selection (when asked and there is one) or from the find
    // pasteboard, searches for that term and focuses the field.
    void showFindBar(bool useSelection);
    void findBarSearch(const QString& term);
    void findBarFind(bool forward);
    void useSelectionForFind();
    // An option box of the bar changed: the term is searched again with the new options.
    void findBarOptionsChanged(const SearchOptions& options);
    const QString& findBarTerm() const { return findBarTerm_; }
    const SearchOptions& findBarOptions() const { return findBarOptions_; }
    // Places the bar after a size change.
    void layoutFindBar();

private:
    bool runFind(bool forward, const QString& term, const SearchOptions& options, bool scrollToResult);

    TerminalView& view_;
    TerminalFindBarView* findBar_ = nullptr;
    QString findBarTerm_;
    SearchOptions findBarOptions_;
};

} // namespace Marrowick
