#pragma once

#include "AppMessaging/KavrelloTimerSource.h"

#include <QLineEdit>

#include <functional>
#include <memory>
#include <vector>

namespace WorkspacePanel {

// The Search tab's input ("rightPanel.search.input"): Up and Down move the selected result without
// moving the caret, Return writes the typed text through and opens the selected result. Given
// focus, the caret goes to the end of the text.
class SearchPanelSearchField : public QLineEdit {
    Q_OBJECT
public:
    // The focus task's attempts, after a yield, then 40 and a further 120 ms.
    static constexpr std::array<int, 3> focusAttemptDelays { 0, 40, 120 };

    SearchPanelSearchField(std::shared_ptr<AppMessaging::KavrelloTimerSource> timers, QWidget* parent = nullptr);

    std::function<void(const QString&)> onTextChange;
    std::function<void()> onSubmit;
    std::function<void(int)> onMoveSelection;

    // Takes the store's text unless the field shows it already (the caret stays put).
    void showText(const QString& text);
    // Moves keyboard focus into the field, activating its window: now and, unless someone else has
    // taken focus meanwhile, again twice. A newer call replaces the attempts of an older one.
    void focusSearchField();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void attempt(std::size_t number);

    std::shared_ptr<AppMessaging::KavrelloTimerSource> timers_;
    std::vector<std::unique_ptr<AppMessaging::KavrelloTimer>> focusTask_;
};

} // namespace WorkspacePanel
