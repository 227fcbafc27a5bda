/*
 * Hosts a pane's terminal view inside a widget and passes the terminal's reports on to callbacks.
 * The constructor finds a registry, gets the view from it, reparents the view and makes its own
 * coordinator the view's delegate; releaseView undoes this when the host goes. Since another host
 * can take the view at any time, code that touches it first checks that this host is still its
 * parent. Delayed reports carry a weak flag, so they do nothing once the coordinator is gone.
 */
#include "Terminal/MarrowickView.h"

#include "Terminal/PasteTerminalView.h"
#include "Terminal/TerminalProcesses.h"
#include "Terminal/TerminalShellIntegration.h"

#include <QResizeEvent>
#include <QTimer>

namespace Terminal {

namespace TerminalProcessesEnvironmentKey {

namespace {
constexpr const char* propertyName = "tolva.terminalProcesses";
}

void setValue(QWidget* widget, TerminalProcesses* processes)
{
    // Stored as QObject*, the very type that value() reads back before it casts down.
    widget->setProperty(propertyName, QVariant::fromValue(static_cast<QObject*>(processes)));
}

TerminalProcesses* value(const QWidget* widget)
{
    for (const QWidget* current = widget; current != nullptr; current = current->parentWidget()) {
        const QVariant stored = current->property(propertyName);
        // A null registry still makes a valid variant, so setting one ends the search here with
        // null and hides any registry further up.
        if (stored.isValid())
            return qobject_cast<TerminalProcesses*>(stored.value<QObject*>());
    }
    return nullptr;
}

} // namespace TerminalProcessesEnvironmentKey

// ---- Coordinator ----------------------------------------------------------------------------------

MarrowickView::Coordinator::Coordinator(Marrowick::MainLoopScheduler& scheduler)
    : scheduler_(scheduler)
    , alive_(std::make_shared<bool>(true))
{
}

// Clears the flag that delayed reports hold weakly: one that is still queued finds it gone or
// false and calls nothing.
MarrowickView::Coordinator::~Coordinator()
{
    *alive_ = false;
}

void MarrowickView::Coordinator::sizeChanged(Marrowick::LocalProcessTerminalView&, std::int64_t, std::int64_t) { }

void MarrowickView::Coordinator::setTerminalTitle(Marrowick::LocalProcessTerminalView&, const std::string& title)
{
    const QString text = QString::fromStdString(title);
    // A repeated title returns before the timer is touched, so a program that keeps sending the
    // same title does not put off its delivery.
    if (lastTitle_ == text)
        return;
    lastTitle_ = text;
    if (reportsAtOnce) {
        // A title still settling from before the switch to immediate reports would otherwise
        // arrive after this newer one.
        pendingTitleTask_.reset();
        if (onTitleChange)
            onTitleChange(text);
        return;
    }
    // A burst of titles reaches the application as its last one, once it has settled.
    pendingTitleTask_ = scheduler_.scheduleAfter(titleSettleSeconds, [this, text, alive = std::weak_ptr<bool>(alive_)] {
        const auto living = alive.lock();
        if (living && *living && onTitleChange)
            onTitleChange(text);
    });
}

void MarrowickView::Coordinator::hostCurrentDirectoryUpdate(Marrowick::LocalProcessTerminalView& source,
    const std::optional<std::string>& directory)
{
    const auto url = TerminalShellIntegration::directoryURL(directory ? std::optional(QString::fromStdString(*directory)) : std::nullopt);
    if (!url)
        return;
    // Set even when the folder repeats, because the view resolves file links against it and may
    // have come from another host.
    if (auto* view = qobject_cast<PasteTerminalView*>(&source))
        view->currentCwd = *url;
    if (lastCwd_ == *url)
        return;
    lastCwd_ = *url;
    if (reportsAtOnce) {
        if (onCwdChange)
            onCwdChange(*url);
        return;
    }
    // Delivered after the engine's report has returned: the application may re-lay out panes.
    QTimer::singleShot(0, [this, url = *url, alive = std::weak_ptr<bool>(alive_)] {
        const auto living = alive.lock();
        if (living && *living && onCwdChange)
            onCwdChange(url);
    });
}

void MarrowickView::Coordinator::processTerminated(Marrowick::LocalProcessTerminalView&, std::optional<std::int32_t> exitCode)
{
    // Always a turn later: the application may close the pane, and with it this host.
    QTimer::singleShot(0, [this, exitCode, alive = std::weak_ptr<bool>(alive_)] {
        const auto living = alive.lock();
        if (living && *living && onExit)
            onExit(TerminalProcesses::exitStatus(exitCode));
    });
}

// ---- Host -------------------------------------------------------------------------------------------

MarrowickView::MarrowickView(Configuration configuration, QWidget* parent, TerminalProcesses* processes,
    Marrowick::MainLoopScheduler* scheduler)
    : QWidget(parent)
    , configuration_(std::move(configuration))
{
    setObjectName(QStringLiteral("terminal.host.") + configuration_.id.rawValue);
    // The order of preference is the argument, then the nearest ancestor's registry, then one of
    // the host's own.
    if (processes == nullptr)
        processes = TerminalProcessesEnvironmentKey::value(parent);
    if (processes == nullptr) {
        ownProcesses_ = std::make_unique<TerminalProcesses>();
        processes = ownProcesses_.get();
    }
    processes_ = processes;

    PasteTerminalView* view = processes->makeOrReuseTerminalView(configuration_.id, configuration_.cwd, configuration_.pendingCommand);
    view_ = view;
    // Made after the view, whose scheduler is the fallback for timing titles.
    coordinator_ = std::make_unique<Coordinator>(scheduler != nullptr ? *scheduler : view->scheduler());
    // It may still sit in the host of another tab or window.
    view->setParent(nullptr);
    view->setParent(this);
    applyCallbacks();
    view->setGeometry(rect());
    view->show();
    view->setProcessDelegate(coordinator_.get());
    takeKeyboardWhenActive();
}

MarrowickView::~MarrowickView()
{
    // Runs while the coordinator and a registry of the host's own still exist, so the view is not
    // left with a dead delegate.
    releaseView();
}

void MarrowickView::releaseView()
{
    PasteTerminalView* view = view_;
    if (view == nullptr)
        return;
    // If another host has taken the view, its coordinator is the delegate by now, and replacing it
    // would cut off that host's reports.
    if (view->processDelegate() == coordinator_.get())
        view->setProcessDelegate(processes_.data());
    // Qt deletes a widget's children with it: the view leaves first, so the shell lives on.
    if (view->parentWidget() == this) {
        view->hide();
        view->setParent(nullptr);
    }
    view_ = nullptr;
}

void MarrowickView::update(Configuration configuration)
{
    // The view stays the one obtained at construction: a new id, folder or pending command is
    // stored but does not fetch another.
    configuration_ = std::move(configuration);
    applyCallbacks();
    takeKeyboardWhenActive();
}

void MarrowickView::applyCallbacks()
{
    coordinator_->onCwdChange = configuration_.onCwdChange;
    coordinator_->onExit = configuration_.onExit;
    coordinator_->onTitleChange = configuration_.onTitleChange;
    coordinator_->reportsAtOnce = configuration_.reportsAtOnce;
    // A view another host has taken keeps that host's callbacks.
    if (view_ && view_->parentWidget() == this) {
        view_->followFileLink = configuration_.onOpenFile;
        view_->onDidBecomeFirstResponder = configuration_.onFocusAdopted;
        view_->confirmMultilinePaste = configuration_.onConfirmPaste;
    }
}

void MarrowickView::takeKeyboardWhenActive()
{
    if (!configuration_.isActive)
        return;
    // With this as the timer's context, a host destroyed before the next turn drops the call. The
    // configuration is read when the timer fires, so an update that made the pane inactive counts.
    QTimer::singleShot(0, this, [this] {
        // Only if the pane is still the active one: the keyboard may have gone elsewhere since.
        PasteTerminalView* view = view_;
        if (configuration_.isActive && view != nullptr && view->parentWidget() == this && view->isVisible() && !view->hasFocus())
            view->setFocus(Qt::OtherFocusReason);
    });
}

void MarrowickView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Once another host shows the view, its size is that host's to set.
    if (view_ && view_->parentWidget() == this)
        view_->setGeometry(rect());
}

} // namespace Terminal
