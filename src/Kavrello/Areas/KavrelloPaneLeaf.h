#pragma once

#include "Kavrello/Panes/Views/ProcessHeaderView.h"
#include "Kavrello/Panes/Views/ProcessStatusBarView.h"
#include "Terminal/MarrowickView.h"
#include "Terminal/PasteTerminalView.h"
#include "Terminal/TerminalFindBar.h"
#include "Terminal/TerminalProcesses.h"
#include "TerminalDomain/TerminalPaneID.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace Kavrello {

// A pane's cell in the workspace's split: the window background with the pane's terminal host
// 8 points in from the sides. The host borrows the pane's live terminal from the window's
// registry and hands it back when it goes, so no re-layout ends a shell; the terminal's reports
// reach the registry's own callbacks. A new terminal that resumes an agent gets its command typed
// in once. Main thread only.
class KavrelloPaneLeaf : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        // A click on the pane.
        std::function<void(const TerminalDomain::TerminalPaneID&)> onFocusPane;
        // The pane's terminal took the keyboard by itself (a click into it).
        std::function<void(const TerminalDomain::TerminalPaneID&)> onPaneFocusAdopted;
        // A file link followed in the terminal: the file and the 1-based place in it.
        std::function<void(const QUrl& file, int line, int column)> onOpenFile;
        // A paste of several lines waits for the user: `proceed` pastes. Without it such a paste
        // goes straight in.
        std::function<void(int lineCount, std::function<void()> proceed)> onConfirmPaste;
    };

    // Where the pane's terminal starts and what it runs first.
    struct TerminalLaunch {
        QString folder;
        std::optional<QString> firstCommand;
        bool operator==(const TerminalLaunch&) const = default;
    };

    static constexpr int horizontalPadding = 8;
    // The header slides in from the top edge as it fades in, and back out as it fades out.
    static constexpr int headerTransitionMilliseconds = 200;

    KavrelloPaneLeaf(TerminalDomain::TerminalPaneID id, Terminal::TerminalProcesses& processes, Callbacks callbacks,
        QWidget* parent = nullptr);
    ~KavrelloPaneLeaf() override;

    const TerminalDomain::TerminalPaneID& paneID() const { return id_; }
    // Shows the pane's terminal (taking it back from wherever it is), one made now started as
    // `launch` says; `active` gives it the keyboard. Without a launch (a pane id the area no
    // longer holds) it shows nothing.
    void setPane(const std::optional<TerminalLaunch>& launch, bool active);
    Terminal::MarrowickView* host() const { return host_; }
    // The header along the top and the status bar along the bottom, shown while the pane has an
    // activity record (none hides both). The header's coming and going is animated while the pane
    // is on screen.
    void setChrome(std::optional<ProcessHeaderView::Inputs> header, std::optional<ProcessStatusBarView::Inputs> statusBar);
    // The pane's header while it has one; none while it is leaving.
    ProcessHeaderView* header() const { return headerShown_ ? header_.data() : nullptr; }
    // How far the header is in: 0 out of sight above the pane, 1 in place and opaque.
    double headerPresence() const { return headerPresence_; }
    // The header's running slide, none when it rests.
    QVariantAnimation* headerTransition() const { return headerTransition_; }
    ProcessStatusBarView* statusBar() const { return statusBar_; }
    Terminal::PasteTerminalView* terminalView() const;

    // Shows the pane's find bar in a strip above its terminal (the terminal gives up those rows), or
    // takes it away; `onClose` runs when the user closes it (Escape or its close button).
    void setFindBarOpen(bool open, std::function<void()> onClose = {});
    Terminal::TerminalFindBar* findBar() const { return findBar_; }

    // The pane is the one that takes keys: its area is active, it is the area's focused pane and
    // the window's focus is on it.
    bool isActive() const { return isActive_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void release();
    QRect hostRect() const;
    QRect findBarRect() const;
    void layoutChrome();
    QRect headerRect() const;
    void transitionHeader(bool shown);
    void stopHeaderTransition();
    void setHeaderPresence(double presence);
    void endHeaderTransition(bool shown);

    TerminalDomain::TerminalPaneID id_;
    Terminal::TerminalProcesses& processes_;
    Callbacks callbacks_;
    QPointer<Terminal::MarrowickView> host_;
    // Held as a plain object: events reach the filter while the view is being destroyed.
    QPointer<QObject> watched_;
    QPointer<Terminal::TerminalFindBar> findBar_;
    // Kept while it slides out, until its transition ends.
    QPointer<ProcessHeaderView> header_;
    bool headerShown_ = false;
    double headerPresence_ = 0;
    QPointer<QVariantAnimation> headerTransition_;
    QPointer<QGraphicsOpacityEffect> headerFade_;
    ProcessStatusBarView* statusBar_ = nullptr;
    bool isActive_ = false;
};

} // namespace Kavrello
