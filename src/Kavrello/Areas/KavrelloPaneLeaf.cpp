#include "Kavrello/Areas/KavrelloPaneLeaf.h"

#include "Kavrello/Colors/KavrelloColors.h"
#include "Terminal/MarrowickView.h"
#include "Terminal/PasteTerminalView.h"
#include "Terminal/TerminalProcesses.h"

#include <QEasingCurve>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace Kavrello {


KavrelloPaneLeaf::KavrelloPaneLeaf(TerminalDomain::TerminalPaneID id, Terminal::TerminalProcesses& processes, Callbacks callbacks,
    QWidget* parent)
    : QWidget(parent)
    , id_(std::move(id))
    , processes_(processes)
    , callbacks_(std::move(callbacks))
{
    setObjectName(QStringLiteral("kavrello.paneLeaf.") + id_.rawValue);
}

KavrelloPaneLeaf::~KavrelloPaneLeaf()
{
    // Before the children go: a transition still running would reach a half-destroyed leaf.
    stopHeaderTransition();
    release();
}

Terminal::PasteTerminalView* KavrelloPaneLeaf::terminalView() const
{
    return host_ ? host_->terminalView() : nullptr;
}

void KavrelloPaneLeaf::release()
{
    if (watched_) {
        watched_->removeEventFilter(this);
        disconnect(watched_, nullptr, this, nullptr);
    }
    watched_ = nullptr;
    // The host hands the terminal back to the registry as it goes.
    delete host_.data();
    host_ = nullptr;
}

void KavrelloPaneLeaf::setPane(const std::optional<TerminalLaunch>& launch, bool active)
{
    isActive_ = launch.has_value() && active;
    if (!launch) {
        release();
        return;
    }
    Terminal::MarrowickView::Configuration configuration;
    configuration.id = id_;
    configuration.cwd = QUrl::fromLocalFile(launch->folder);
    // Typed only into a terminal made now: a running one already resumed its agent.
    configuration.pendingCommand = launch->firstCommand;
    configuration.isActive = isActive_;
    // The store keeps pane titles and folders itself: every change, as it comes.
    configuration.reportsAtOnce = true;
    // The registry's callbacks stay the one place the window learns of its terminals.
    QPointer<Terminal::TerminalProcesses> processes(&processes_);
    configuration.onCwdChange = [processes, id = id_](const QUrl& folder) {
        if (processes && processes->callbacks.workingDirectoryChanged)
            processes->callbacks.workingDirectoryChanged(id, folder);
    };
    configuration.onExit = [processes, id = id_](std::optional<int> status) {
        if (processes && processes->callbacks.exited)
            processes->callbacks.exited(id, status);
    };
    configuration.onOpenFile = callbacks_.onOpenFile;
    configuration.onTitleChange = [processes, id = id_](const QString& title) {
        if (processes && processes->callbacks.titleChanged)
            processes->callbacks.titleChanged(id, title);
    };
    configuration.onConfirmPaste = callbacks_.onConfirmPaste;

    // A host whose terminal another leaf took (a pane moved between workspaces) takes it back.
    if (host_ && (host_->terminalView() == nullptr || host_->terminalView()->parentWidget() != host_))
        release();
    if (host_) {
        host_->update(std::move(configuration));
    } else {
        host_ = new Terminal::MarrowickView(std::move(configuration), this, &processes_);
        host_->setGeometry(hostRect());
        host_->show();
        watched_ = host_->terminalView();
        if (Terminal::PasteTerminalView* terminal = host_->terminalView()) {
            terminal->installEventFilter(this);
            // The padding around the terminal is the terminal's own background, its theme's.
            connect(terminal, &Marrowick::TerminalView::nativeBackgroundColorChanged, this, qOverload<>(&QWidget::update));
        }
        update();
    }
}

void KavrelloPaneLeaf::setFindBarOpen(bool open, std::function<void()> onClose)
{
    if (!open) {
        if (findBar_) {
            // It may be closing itself: it goes once its own handler has returned.
            findBar_->hide();
            findBar_->deleteLater();
            findBar_ = nullptr;
            layoutChrome();
        }
        return;
    }
    if (findBar_)
        return;
    QPointer<Terminal::TerminalProcesses> processes(&processes_);
    findBar_ = new Terminal::TerminalFindBar(id_.rawValue, std::move(onClose), KavrelloColors::panelBackground().resolved(this),
        KavrelloColors::hairline(this),
        [processes](const QString& pane) -> Marrowick::TerminalView* {
            return processes ? processes->view(TerminalDomain::TerminalPaneID { pane }) : nullptr;
        },
        this);
    findBar_->show();
    findBar_->raise();
    layoutChrome();
}

QRect KavrelloPaneLeaf::findBarRect() const
{
    const int top = headerShown_ ? ProcessHeaderView::minimumHeight : 0;
    return QRect(horizontalPadding, top, std::max(width() - 2 * horizontalPadding, 0), Terminal::TerminalFindBar::barHeight);
}

QRect KavrelloPaneLeaf::hostRect() const
{
    // The terminal takes its new size at once when the header comes or goes, so its shell sees
    // one resize; the header slides over the freed strip. The find bar takes rows of its own:
    // over the terminal it would hide the very match it found, or the prompt of a short pane.
    const int top = (headerShown_ ? ProcessHeaderView::minimumHeight : 0) + (findBar_ ? Terminal::TerminalFindBar::barHeight : 0);
    const int bottom = statusBar_ ? ProcessStatusBarView::minimumHeight : 0;
    return rect().adjusted(horizontalPadding, top, -horizontalPadding, -bottom);
}

QRect KavrelloPaneLeaf::headerRect() const
{
    const int height = ProcessHeaderView::minimumHeight;
    return QRect(0, int(std::lround(-height * (1 - headerPresence_))), width(), height);
}

void KavrelloPaneLeaf::setChrome(std::optional<ProcessHeaderView::Inputs> header, std::optional<ProcessStatusBarView::Inputs> statusBar)
{
    const bool hadHeader = headerShown_;
    const bool hadStatusBar = statusBar_ != nullptr;
    if (header) {
        // A header still sliding out comes back from where it is.
        if (!header_) {
            header_ = new ProcessHeaderView(this);
            headerPresence_ = 0;
            header_->setGeometry(headerRect());
            header_->show();
        }
        header_->setInputs(std::move(*header));
        if (!headerShown_) {
            headerShown_ = true;
            transitionHeader(true);
        }
    } else if (headerShown_) {
        headerShown_ = false;
        transitionHeader(false);
    }
    if (statusBar) {
        if (!statusBar_) {
            statusBar_ = new ProcessStatusBarView(this);
            statusBar_->show();
        }
        statusBar_->setInputs(std::move(*statusBar));
    } else {
        delete statusBar_;
        statusBar_ = nullptr;
    }
    if (hadHeader != headerShown_ || hadStatusBar != (statusBar_ != nullptr))
        layoutChrome();
}

void KavrelloPaneLeaf::stopHeaderTransition()
{
    // Only the newest transition may finish: an older one must not hide or delete the header.
    if (QVariantAnimation* animation = headerTransition_.data()) {
        headerTransition_ = nullptr;
        animation->disconnect(this);
        animation->stop();
        delete animation;
    }
}

void KavrelloPaneLeaf::transitionHeader(bool shown)
{
    stopHeaderTransition();
    if (!header_)
        return;
    const double target = shown ? 1 : 0;
    // Off screen (a hidden workspace, a window not yet shown) there is nothing to watch: the
    // header is simply there or gone.
    if (!isVisible() || headerPresence_ == target) {
        endHeaderTransition(shown);
        return;
    }
    header_->raise();
    if (!headerFade_) {
        headerFade_ = new QGraphicsOpacityEffect(header_);
        headerFade_->setOpacity(headerPresence_);
        header_->setGraphicsEffect(headerFade_);
    }
    auto* animation = new QVariantAnimation(this);
    headerTransition_ = animation;
    // A reversal mid-way takes only the part of the way left.
    animation->setDuration(std::max(1, int(std::lround(headerTransitionMilliseconds * std::abs(target - headerPresence_)))));
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(headerPresence_);
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setHeaderPresence(value.toDouble()); });
    connect(animation, &QVariantAnimation::finished, this, [this, animation, shown] {
        if (headerTransition_ != animation)
            return;
        headerTransition_ = nullptr;
        animation->deleteLater();
        endHeaderTransition(shown);
    });
    animation->start();
}

void KavrelloPaneLeaf::setHeaderPresence(double presence)
{
    headerPresence_ = presence;
    if (!header_)
        return;
    header_->setGeometry(headerRect());
    if (headerFade_)
        headerFade_->setOpacity(presence);
}

void KavrelloPaneLeaf::endHeaderTransition(bool shown)
{
    setHeaderPresence(shown ? 1 : 0);
    if (!header_)
        return;
    if (shown) {
        // At rest the header draws straight, without the effect's offscreen pass.
        if (headerFade_)
            header_->setGraphicsEffect(nullptr);
        headerFade_ = nullptr;
    } else {
        delete header_.data();
        header_ = nullptr;
        headerFade_ = nullptr;
    }
}

void KavrelloPaneLeaf::layoutChrome()
{
    if (header_)
        header_->setGeometry(headerRect());
    if (statusBar_)
        statusBar_->setGeometry(0, height() - ProcessStatusBarView::minimumHeight, width(), ProcessStatusBarView::minimumHeight);
    if (host_)
        host_->setGeometry(hostRect());
    if (findBar_)
        findBar_->setGeometry(findBarRect());
}

void KavrelloPaneLeaf::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChrome();
}

void KavrelloPaneLeaf::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Terminal::PasteTerminalView* terminal = terminalView();
    painter.fillRect(rect(), terminal ? terminal->nativeBackgroundColor() : KavrelloColors::windowBackground().resolved(this));
}

void KavrelloPaneLeaf::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && callbacks_.onFocusPane)
        callbacks_.onFocusPane(id_);
    QWidget::mousePressEvent(event);
}

bool KavrelloPaneLeaf::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watched_ && event->type() == QEvent::FocusIn
        && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason && callbacks_.onPaneFocusAdopted)
        callbacks_.onPaneFocusAdopted(id_);
    return QWidget::eventFilter(watched, event);
}

} // namespace Kavrello
