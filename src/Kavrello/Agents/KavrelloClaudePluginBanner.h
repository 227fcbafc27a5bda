#pragma once

#include "Kavrello/Agents/ClaudePluginOffer.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QToolButton;
class QTimer;
class QVariantAnimation;

namespace Marrowick {
class QtMainLoopScheduler;
}

namespace Kavrello {

// The floating capsule through which a window offers, installs, updates and activates Tolva's
// Claude Code plug-in. It shows the offer's state and nothing of its own: absent, it is hidden;
// each change slides it in from the top with a fade, or out. Its buttons call the offer, except
// "Restart Claude", which it runs itself: the pane's Claude is ended and
// "claude --resume <its session>" (plain "claude" for a session with no conversation yet) typed
// into its shell, and only while Claude (or the bare shell) holds the pane; another program is
// never ended. A child of the window's shell view, which places it.
// Main thread only.
class KavrelloClaudePluginBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int topPadding = 42;

    explicit KavrelloClaudePluginBanner(ClaudePluginOffer& offer, QWidget* parent = nullptr);
    ~KavrelloClaudePluginBanner() override;

    // Over the terminal of the pane the offer is about, centred and just below that pane's header,
    // whose title it would hide higher up; centred `topPadding` below the parent's top when that
    // pane is not shown in the parent. It follows the terminal as it moves or resizes.
    void place();
    QSize sizeHint() const override;

    QPushButton* actionButton() const { return action_; }
    QToolButton* closeButton() const { return close_; }
    QLabel* titleLabel() const { return title_; }
    // The state the capsule shows (it may still be sliding out after the offer was cleared).
    const std::optional<ClaudePluginInstallState>& shownState() const { return shown_; }

    // "Restart Claude".
    void restartClaude();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void render(const ClaudePluginInstallState& state);
    void runAction();
    void animate(bool in);
    // The offer's pane's terminal when the parent shows it.
    QWidget* anchor();

    QPointer<ClaudePluginOffer> offer_;
    std::optional<ClaudePluginInstallState> shown_;
    QLabel* icon_;
    QLabel* title_;
    QPushButton* action_;
    QToolButton* close_;
    QTimer* spin_;
    int spinAngle_ = 0;
    QVariantAnimation* slide_;
    double appearance_ = 0;
    std::unique_ptr<Marrowick::QtMainLoopScheduler> scheduler_;
    // The terminal last placed over, watched for its moves.
    QPointer<QWidget> anchor_;
};

} // namespace Kavrello
