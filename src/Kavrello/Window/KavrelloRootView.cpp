#include "Kavrello/Window/KavrelloRootView.h"

#include "CommandPalette/Views/CommandPaletteOverlay.h"

#include "Kavrello/Automation/KavrelloDiagnosticOverlays.h"
#include "Kavrello/Onboarding/KavrelloFirstRunWindowSizer.h"
#include "Kavrello/Onboarding/KavrelloOnboardingView.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Keys/KavrelloShortcutsCheatSheet.h"
#include "Kavrello/Automation/InterfaceTestSetUp.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Kavrello/Workspace/KavrelloSessionPersistence.h"
#include "Kavrello/Workspace/WindowSessionCoordinator.h"
#include "Kavrello/Focus/KavrelloFocusCoordinator.h"
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"
#include "Settings/Telemetry.h"

#include <QPointer>

namespace Kavrello {

bool KavrelloRootView::offersFirstRunTour(const KavrelloRootContext::Options& options)
{
    if (options.firstRunTour)
        return *options.firstRunTour;
    return !options.configuration.isAutomationLaunch() && !options.runsOneProgram
        && !options.environment.contains(QStringLiteral("TOLVA_TEST_HOST"));
}

KavrelloRootView::KavrelloRootView(KavrelloRootContext::Options options, std::function<void()> openWindow, QWidget* parent)
    : QWidget(parent)
    , settings_(options.settings != nullptr ? options.settings : &Settings::SettingsStore::standard())
    , offersFirstRunTour_(offersFirstRunTour(options))
    , context_(std::make_unique<KavrelloRootContext>(std::move(options)))
    , openWindow_(std::move(openWindow))
{
    shellView_ = new KavrelloShellView(*context_, this);
    commandPalette_ = new CommandPalette::CommandPaletteOverlay(context_->commandPaletteStore(), this);
    if (context_->configuration().isAutomationLaunch()) {
        firstResponderStatus_ = new KavrelloFirstResponderStatusOverlay(isInterfaceTestLaunch(), this);
        firstResponderStatus_->raise();
    }
    KavrelloStore& store = context_->store();
    connect(&store, &KavrelloStore::shortcutsCheatSheetPresentedChanged, this,
        [this, &store] { showCheatSheet(store.isShortcutsCheatSheetPresented()); });
    if (offersFirstRunTour_) {
        settings_->observe(Settings::SettingsKeys::onboardingCompleted.key(), this, [this] { followOnboardingCompleted(); });
        followOnboardingCompleted();
    }
}

void KavrelloRootView::followOnboardingCompleted()
{
    const bool due = offersFirstRunTour_ && !didFinishOnboarding_ && !settings_->read(Settings::SettingsKeys::onboardingCompleted);
    if (due == (onboarding_ != nullptr))
        return;
    // Behind the tour nobody sees the window's workspaces or terminals: none of it is kept, so
    // a tour quit half-way leaves the next start a first one, with no earlier session to show.
    context_->store().workspaceStore().sessionPersistence().setHeld(due);
    context_->store().terminalProcesses().setKeepsScrollback(!due);
    if (due) {
        // The shell stays hidden behind the tour; hidden, it registers no keys for the window.
        shellView_->hide();
        onboarding_ = new KavrelloOnboardingView([this] { finishOnboarding(); }, *settings_, this);
        onboarding_->setGeometry(rect());
        onboarding_->show();
        onboarding_->raise();
        if (firstResponderStatus_ != nullptr)
            firstResponderStatus_->raise();
        onboarding_->setFocus();
        return;
    }
    // Called from the tour's own key press or button click: it goes once that has returned.
    onboarding_->hide();
    onboarding_->deleteLater();
    onboarding_ = nullptr;
    QWidget* window = this->window();
    window->setMinimumSize(minimumWindowSize);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The tour's size was the tour's: the window opens out to its own.
    if (window->isWindow() && window != this)
        KavrelloFirstRunWindowSizer::resizeCentred(*window, defaultWindowSize);
    shellView_->show();
    const auto coordinator = context_->focusCoordinator();
    const auto& target = coordinator->overlay() ? coordinator->overlay() : coordinator->desiredFocus();
    if (target)
        coordinator->applyFocusEffects(target);
}

void KavrelloRootView::finishOnboarding()
{
    didFinishOnboarding_ = true;
    (void)settings_->setBool(Settings::SettingsKeys::onboardingCompleted.key(), true);
    Settings::captureTelemetryEventOnce(QStringLiteral("onboarding_completed"), {}, *settings_);
    followOnboardingCompleted();
}

void KavrelloRootView::showCheatSheet(bool presented)
{
    if (!presented) {
        delete cheatSheet_;
        cheatSheet_ = nullptr;
        return;
    }
    if (cheatSheet_ != nullptr)
        return;
    // A new catalogue each time the card is made.
    cheatSheet_ = new KavrelloCheatSheetLayer(
        [store = QPointer<KavrelloStore>(&context_->store())] {
            if (store)
                store->setShortcutsCheatSheetPresented(false);
        },
        this);
    cheatSheet_->show();
    cheatSheet_->raise();
    if (firstResponderStatus_ != nullptr)
        firstResponderStatus_->raise();
}

KavrelloRootView::~KavrelloRootView()
{
    // The views go before the store that owns their terminals, the palette before its store.
    delete commandPalette_;
    delete shellView_;
}

void KavrelloRootView::runLaunchTask()
{
    // A pane moved to a new window opens it through the application.
    context_->store().windowOpener = openWindow_;
    if (!context_->isLaunchWindow())
        return;
    WindowSessionCoordinator& sessions = context_->sessions();
    if (sessions.didTriggerReopen)
        return;
    sessions.didTriggerReopen = true;
    for (int window = 0; window < sessions.ledger().launchReopenCount && openWindow_; ++window)
        openWindow_();
}

void KavrelloRootView::windowClosed()
{
    if (context_->sessions().isQuitting || context_->isDisposed())
        return;
    KavrelloStore& store = context_->store();
    // The window's unsaved editor text is written before the window goes.
    store.editorStore().closeAllWorkbenches();
    store.editorStore().waitForWrites();
    store.workspaceStore().cancelPendingSessionSave();
    store.terminalProcesses().pruneTerminals({});
    context_->releaseWindowSession();
    context_->dispose();
}

void KavrelloRootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    shellView_->setGeometry(rect());
    if (onboarding_ != nullptr)
        onboarding_->setGeometry(rect());
    if (cheatSheet_ != nullptr)
        cheatSheet_->setGeometry(rect());
}

} // namespace Kavrello
