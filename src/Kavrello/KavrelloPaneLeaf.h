#pragma once

#include "Marrowick/View/LocalProcessTerminalView.h"
#include "TerminalDomain/TerminalPane.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace Terminal {
class TerminalProcesses;
}

namespace Kavrello {

// Where a pane's live terminal is shown: it borrows the window's view for the pane, 8 points in
// from the sides on the window background, and hands it back before it goes, so no re-layout ends
// a shell. A new view that resumes an agent gets its command typed in once. Main thread only.
class KavrelloPaneLeaf : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        // A click on the pane.
        std::function<void(const TerminalDomain::TerminalPaneID&)> onFocusPane;
        // The pane's terminal took the keyboard by itself (a click into it).
        std::function<void(const TerminalDomain::TerminalPaneID&)> onPaneFocusAdopted;
    };

    static constexpr int horizontalPadding = 8;

    // `pane` is the record the leaf shows; none draws nothing (a pane id the area no longer holds).
    KavrelloPaneLeaf(TerminalDomain::TerminalPaneID id, Terminal::TerminalProcesses& processes, Callbacks callbacks,
        QWidget* parent = nullptr);
    ~KavrelloPaneLeaf() override;

    const TerminalDomain::TerminalPaneID& paneID() const { return id_; }
    // Shows the pane's terminal (taking it back from wherever it is), or nothing without a record.
    void setPane(const std::optional<TerminalDomain::TerminalPane>& pane);
    Marrowick::LocalProcessTerminalView* terminalView() const { return view_; }

    // The pane is the one that takes keys: its area is active, it is the area's focused pane and
    // the window's focus is on it.
    bool isActive() const { return isActive_; }
    void setActive(bool active) { isActive_ = active; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void release();
    void tryGpu();

    TerminalDomain::TerminalPaneID id_;
    Terminal::TerminalProcesses& processes_;
    Callbacks callbacks_;
    QPointer<Marrowick::LocalProcessTerminalView> view_;
    bool isActive_ = false;
};

} // namespace Kavrello
