#pragma once

#include "AppMessaging/KavrelloTimerSource.h"
#include "WorkspacePanel/Stores/SearchPanelStoreInterface.h"
#include "WorkspacePanel/Stores/WorkspacePanelCommandBus.h"
#include "WorkspacePanelDomain/SearchPanelState.h"

#include <QObject>

#include <memory>

namespace WorkspacePanel {

using WorkspacePanelDomain::SearchPanelState;
using WorkspacePanelDomain::WorkspacePanelSearchResult;

// The Search tab of one window: typing becomes one `search` a delay after the last keystroke,
// keys move over the results, opening one sends its id. The panel model runs the search and
// writes the results into `state`. Main thread only.
class SearchPanelStore : public QObject, public Kavrello::SearchPanelStoreInterface {
    Q_OBJECT
public:
    static constexpr quint64 typingDelayNanoseconds = 280'000'000;

    SearchPanelStore(SearchPanelState state, std::shared_ptr<WorkspacePanelCommandBus> commandBus,
        std::shared_ptr<AppMessaging::KavrelloTimerSource> timers, QObject* parent = nullptr);

    const SearchPanelState& state() const { return state_; }
    void setState(SearchPanelState state);
    WorkspacePanelCommandBus& commandBus() const { return *commandBus_; }

    // Sets the text and clears the selection at once; the search goes out after the delay (on a
    // later turn of the event loop even for 0) with the query as it is then, unless the text
    // changes again first.
    void setQueryText(const QString& text, quint64 debounceNanoseconds = typingDelayNanoseconds);
    // Clamped to the first and last result; nothing is sent.
    void moveSelection(int delta) override;
    void openSelectedResult() override;
    void openResult(const WorkspacePanelSearchResult& result);

Q_SIGNALS:
    void stateChanged();

private:
    SearchPanelState state_;
    std::shared_ptr<WorkspacePanelCommandBus> commandBus_;
    std::unique_ptr<AppMessaging::KavrelloTimer> searchDelay_;
};

} // namespace WorkspacePanel
