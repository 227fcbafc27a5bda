#pragma once

#include "Kavrello/Window/KavrelloRootContext.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

#include <functional>


namespace Kavrello {

class KavrelloMenuBar;
class KavrelloRootView;

// A main window ("tolva-main", "Tolva", at least 720 × 480) with its own menus. Closing the last
// one asks to quit the application, so its session stays; closing another that holds two or more
// workspaces asks first. Main thread only.
class KavrelloMainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int minimumWindowWidth = 720;
    static constexpr int minimumWindowHeight = 480;
    static constexpr int titleBandHeight = 34;

    struct Hooks {
        std::function<void()> openWindow;
        // Opens a window that adopts the pane hand-off parked under the ticket.
        std::function<void(quint64 handoffTicket)> openWindowAdopting;
        // Closing the last window asks this instead.
        std::function<void()> requestQuit;
        std::function<bool()> isQuitting;
        std::function<bool(const KavrelloMainWindow*)> isLastWindow;
        std::function<void()> checkForUpdates;
        // Whether anything answers a check; "Check for Updates…" is disabled otherwise.
        std::function<bool()> canCheckForUpdates;
        // The automation text of the window's close question ("window:3", "none").
        std::function<void(const QString&)> reportCloseConfirmation;
    };

    KavrelloMainWindow(KavrelloRootContext::Options options, Hooks hooks, QWidget* parent = nullptr);
    ~KavrelloMainWindow() override;

    KavrelloRootView& rootView() const { return *rootView_; }
    KavrelloMenuBar& menus() const { return *menus_; }
    // The close question while it is up.
    QMessageBox* closeConfirmation() const { return closeConfirmation_; }

    // "Close this window?" … for a window of `count` workspaces.
    static QString closeConfirmationText(int count);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // True when nothing of the editors needs an answer; else asks, and closes again once answered.
    bool prepareEditorsToClose();

    Hooks hooks_;
    KavrelloRootView* rootView_;
    KavrelloMenuBar* menus_;
    QPointer<QMessageBox> closeConfirmation_;
    bool closeConfirmed_ = false;
    // The editors' unsaved text has been answered for: the close goes on.
    bool editorsReadyToClose_ = false;
    bool askingAboutEditors_ = false;
    bool didRunLaunchTask_ = false;
};

} // namespace Kavrello
