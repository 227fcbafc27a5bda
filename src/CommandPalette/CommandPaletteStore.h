#pragma once

#include "AppMessaging/CommandSink.h"
#include "AppMessaging/KavrelloTimerSource.h"
#include "CommandPalette/CommandPaletteItemProvider.h"
#include "CommandPaletteDomain/CommandPaletteNavigationService.h"
#include "CommandPaletteDomain/CommandPalettePreparedItems.h"
#include "CommandPaletteDomain/CommandPaletteState.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace CommandPalette {

using CommandPaletteDomain::CommandPaletteAction;
using CommandPaletteDomain::CommandPaletteItemID;
using CommandPaletteDomain::CommandPaletteMode;
using CommandPaletteDomain::CommandPaletteState;

// One window's palette: asks every source at once whenever the palette opens, changes mode or
// the typed text settles for 80 ms, merges their answers as they come (the first entry of an
// action wins), ranks them off the main thread and publishes each answer's ranking while it is
// still the latest fetch; a chosen entry closes the palette and its action goes to the sink.
// Answers and rankings come back through watchers this store owns, so nothing reaches a store
// that is gone. Main thread only.
class CommandPaletteStore : public QObject {
    Q_OBJECT
public:
    enum class ActivationVariant { primary, secondary, tertiary };
    using Provider = std::shared_ptr<CommandPaletteItemProvider>;
    using ActionSink = AppMessaging::CommandSink<CommandPaletteAction>;

    static constexpr int sourceRefreshDelayMs = 80;

    CommandPaletteStore(CommandPaletteState state, QList<Provider> providers, std::optional<ActionSink> actionSink,
        std::shared_ptr<AppMessaging::KavrelloTimerSource> timers, QObject* parent = nullptr);
    ~CommandPaletteStore() override;

    const CommandPaletteState& state() const { return state_; }
    bool shouldClaimFieldFocus() const { return shouldClaimFieldFocus_; }
    // Raised by the application to give the search field the keyboard; the view lowers it.
    void setShouldClaimFieldFocus(bool claim);
    // Called after a dismissal that runs no action.
    void setOnPureDismiss(std::function<void()> onPureDismiss) { onPureDismiss_ = std::move(onPureDismiss); }

    // New sources and sink; the cached answers go and, while open, the sources are asked again.
    void configure(QList<Provider> providers, std::optional<ActionSink> actionSink);
    // While open, asks the sources again; while closed, stops whatever runs.
    void refreshSources();
    // Opens (or reopens) in `mode` with an empty text and asks the sources.
    void present(CommandPaletteMode mode);
    // A different mode keeps the text and asks the sources; the same mode does nothing.
    void setMode(CommandPaletteMode mode);
    // Re-ranks the cached answers at once and asks the sources once typing pauses.
    void updateQueryText(const QString& text);
    void moveSelection(qint64 delta);
    // Selects the entry shown at `index` when it is still the entry `id` there, else the first
    // entry `id`; false, and nothing changes, when no entry has that id any more.
    bool selectItem(const CommandPaletteItemID& id, qint64 index);
    // Closes the palette and sends the selected entry's action of that variant (its primary
    // action when it has none) on a later turn; nothing without a selected entry.
    void activate(ActivationVariant variant);
    // Closes the palette; a pure dismissal (no action follows) calls the dismissal hook.
    void dismiss(bool pure);

    // The key under which duplicates are dropped: the entry's primary action.
    static QString deduplicationKey(const CommandPaletteAction& action);

Q_SIGNALS:
    // Every publication of the state, even one that changes nothing.
    void stateChanged();
    void shouldClaimFieldFocusChanged(bool claim);

private:
    struct Fetch;

    void publish(CommandPaletteState state);
    void reloadSources(bool holdShownEntries = false);
    void cancelSourceRefresh();
    void cancelRanking();
    void scheduleRanking();
    void scheduleSourceRefresh();
    void takeAnswer(Fetch& fetch, QList<CommandPaletteItem> answer);
    void mergeNextAnswer(Fetch& fetch);
    void finishFetch(Fetch& fetch);

    CommandPaletteState state_;
    bool shouldClaimFieldFocus_ = false;
    QList<Provider> providers_;
    // Shared with activations still on their way, which read the sink of the moment they run.
    std::shared_ptr<std::optional<ActionSink>> actionSink_;
    CommandPaletteDomain::CommandPaletteNavigationService navigation_;
    std::shared_ptr<AppMessaging::KavrelloTimerSource> timers_;
    std::unique_ptr<AppMessaging::KavrelloTimer> debounce_;
    std::unique_ptr<Fetch> fetch_;
    struct Ranking;
    std::unique_ptr<Ranking> ranking_;
    CommandPaletteDomain::CommandPalettePreparedItems sourceItems_;
    std::optional<CommandPaletteMode> sourceItemsMode_;
    quint64 searchGeneration_ = 0;
    std::function<void()> onPureDismiss_;
};

} // namespace CommandPalette
