#pragma once

#include "Kavrello/Window/KavrelloRootContext.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace CommandPalette {
class CommandPaletteOverlay;
}

namespace Settings {
class SettingsStore;
}

namespace Kavrello {

class KavrelloCheatSheetLayer;
class KavrelloFirstResponderStatusOverlay;
class KavrelloOnboardingView;
class KavrelloShellView;

// The content of every main window: it owns the window's root context and shows its shell view;
// the launch window opens the windows of the previous session once per process, and a window
// closed while the application keeps running gives up its terminals and its session. While the
// first-run tour is unfinished ("tolva.onboarding.completed.v1" false, watched so that finishing
// in one window reaches every window) the tour stands in for the shell view, holds the window to
// its size and keeps nothing of the window's session; finishing gives the window back its own
// limits and size. Main thread only.
class KavrelloRootView : public QWidget {
    Q_OBJECT
public:
    KavrelloRootView(KavrelloRootContext::Options options, std::function<void()> openWindow, QWidget* parent = nullptr);
    ~KavrelloRootView() override;

    KavrelloRootContext& context() const { return *context_; }
    KavrelloShellView& shellView() const { return *shellView_; }
    // The command palette over the shell view.
    CommandPalette::CommandPaletteOverlay& commandPalette() const { return *commandPalette_; }
    // Over the shell view on interface-test launches only.
    KavrelloFirstResponderStatusOverlay* firstResponderStatus() const { return firstResponderStatus_; }
    // The keyboard-shortcut card's layer while the store presents it; null otherwise.
    KavrelloCheatSheetLayer* cheatSheet() const { return cheatSheet_; }
    // The first-run tour while it is shown; null otherwise.
    KavrelloOnboardingView* onboarding() const { return onboarding_; }

    // Whether a window made with these options shows the tour while it is unfinished.
    static bool offersFirstRunTour(const KavrelloRootContext::Options& options);

    // The window's own limits, given back when the tour ends.
    static constexpr QSize minimumWindowSize { 720, 480 };
    // A main window's size when nothing else sets it; the tour's end gives it back too.
    static constexpr QSize defaultWindowSize { 1180, 760 };

    // Opens the further windows of the last session when this is the launch window and no window
    // of the process did so yet.
    void runLaunchTask();
    // The window closed: nothing while quitting; else its pending save is dropped, its terminals
    // end, it leaves the list of open windows with its snapshot, and its context is disposed.
    void windowClosed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showCheatSheet(bool presented);
    // Shows or ends the tour as the stored flag says.
    void followOnboardingCompleted();
    void finishOnboarding();

    // Before the context, which takes the options.
    Settings::SettingsStore* settings_;
    bool offersFirstRunTour_;
    std::unique_ptr<KavrelloRootContext> context_;
    KavrelloShellView* shellView_;
    CommandPalette::CommandPaletteOverlay* commandPalette_;
    KavrelloFirstResponderStatusOverlay* firstResponderStatus_ = nullptr;
    KavrelloCheatSheetLayer* cheatSheet_ = nullptr;
    KavrelloOnboardingView* onboarding_ = nullptr;
    // Finished in this window: it stays off even should the flag fail to be written.
    bool didFinishOnboarding_ = false;
    std::function<void()> openWindow_;
};

} // namespace Kavrello
