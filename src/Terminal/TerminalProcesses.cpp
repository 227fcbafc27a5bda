#include "Terminal/TerminalProcesses.h"

#include "Marrowick/Core/LocalProcess.h"
#include "Marrowick/View/LocalProcessTerminalView.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace Terminal {

namespace {

QList<TerminalProcesses*>& registries()
{
    static QList<TerminalProcesses*> list;
    return list;
}

std::optional<pid_t> foregroundGroup(const Marrowick::LocalProcessTerminalView* view)
{
    if (view == nullptr || view->process().childfd() < 0)
        return std::nullopt;
    const pid_t group = tcgetpgrp(view->process().childfd());
    if (group <= 0)
        return std::nullopt;
    return group;
}

} // namespace

TerminalProcesses::TerminalProcesses(LoginShell shell, QObject* parent)
    : QObject(parent)
    , shell_(std::move(shell))
{
    registries().append(this);
}

TerminalProcesses::~TerminalProcesses()
{
    registries().removeOne(this);
    for (Marrowick::LocalProcessTerminalView* view : std::as_const(views_)) {
        view->setProcessDelegate(nullptr);
        delete view;
    }
}

QString TerminalProcesses::launchDirectory(const QUrl& folder, const QString& home)
{
    QString path = folder.isLocalFile() ? QDir::cleanPath(folder.toLocalFile()) : QString();
    // The nearest existing folder above a vanished one, at most 24 steps up.
    for (int step = 0; !path.isEmpty() && step <= 24; ++step) {
        if (QFileInfo(path).isDir())
            return path;
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    return home;
}

Marrowick::LocalProcessTerminalView* TerminalProcesses::makeOrReuseTerminalView(const TerminalDomain::TerminalPane& pane)
{
    if (Marrowick::LocalProcessTerminalView* existing = views_.value(pane.id))
        return existing;
    auto* view = new Marrowick::LocalProcessTerminalView();
    view->setObjectName(QStringLiteral("terminal.pane.") + pane.id.rawValue);
    // Keys reach a terminal by clicks and the focus coordinator only, never the Tab chain.
    view->setFocusPolicy(Qt::ClickFocus);
    view->setProcessDelegate(this);
    views_.insert(pane.id, view);
    const QString folder = launchDirectory(pane.cwdURL, QString::fromStdString(shell_.currentDirectory));
    view->startProcess(shell_.executable, shell_.arguments, shell_.environment, shell_.execName, folder.toStdString());
    return view;
}

Marrowick::LocalProcessTerminalView* TerminalProcesses::view(const TerminalPaneID& pane) const
{
    return views_.value(pane);
}

std::optional<TerminalPaneID> TerminalProcesses::paneID(const QWidget* containing) const
{
    for (const QWidget* widget = containing; widget != nullptr; widget = widget->parentWidget()) {
        for (auto it = views_.cbegin(); it != views_.cend(); ++it) {
            if (it.value() == widget)
                return it.key();
        }
    }
    return std::nullopt;
}

std::optional<TerminalPaneID> TerminalProcesses::paneOf(const Marrowick::LocalProcessTerminalView& view) const
{
    for (auto it = views_.cbegin(); it != views_.cend(); ++it) {
        if (it.value() == &view)
            return it.key();
    }
    return std::nullopt;
}

std::optional<pid_t> TerminalProcesses::processID(const TerminalPaneID& pane) const
{
    const Marrowick::LocalProcessTerminalView* view = views_.value(pane);
    if (view == nullptr || view->process().shellPid() <= 0)
        return std::nullopt;
    return view->process().shellPid();
}

bool TerminalProcesses::hasForegroundJob(const TerminalPaneID& pane) const
{
    const auto group = foregroundGroup(views_.value(pane));
    const auto shell = processID(pane);
    // The shell leads its own group; anything else in the foreground is a job.
    return group && shell && *group != getpgid(*shell);
}

std::optional<QString> TerminalProcesses::foregroundProcessName(const TerminalPaneID& pane) const
{
    const auto group = foregroundGroup(views_.value(pane));
    if (!group)
        return std::nullopt;
    const QString executable = QFileInfo(QStringLiteral("/proc/%1/exe").arg(*group)).symLinkTarget();
    if (executable.isEmpty())
        return std::nullopt;
    return QFileInfo(executable).fileName();
}

void TerminalProcesses::focusTerminal(const TerminalPaneID& pane)
{
    // A view just put into a leaf may not be visible yet: try again on the next turns.
    auto attempt = std::make_shared<std::function<void(int)>>();
    *attempt = [this, guard = QPointer<TerminalProcesses>(this), pane, attempt](int budget) {
        if (!guard)
            return;
        Marrowick::LocalProcessTerminalView* view = views_.value(pane);
        if (view == nullptr)
            return;
        if (view->isVisible()) {
            view->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (budget > 0)
            QTimer::singleShot(0, this, [attempt, budget] { (*attempt)(budget - 1); });
    };
    (*attempt)(5);
}

void TerminalProcesses::sendInput(const TerminalPaneID& pane, const QString& text)
{
    auto attempt = std::make_shared<std::function<void(int)>>();
    *attempt = [this, pane, text, attempt](int tries) {
        Marrowick::LocalProcessTerminalView* view = views_.value(pane);
        if (view != nullptr && view->process().running()) {
            const QByteArray bytes = text.toUtf8();
            view->process().send(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())));
            return;
        }
        if (tries < 39)
            QTimer::singleShot(100, this, [attempt, tries] { (*attempt)(tries + 1); });
    };
    (*attempt)(0);
}

void TerminalProcesses::release(Marrowick::LocalProcessTerminalView* view)
{
    view->setProcessDelegate(nullptr);
    // Master closed and SIGTERM; the process's reader reaps the shell.
    view->terminate();
    view->setParent(nullptr);
    view->deleteLater();
}

void TerminalProcesses::pruneTerminals(const QSet<TerminalPaneID>& keeping)
{
    for (auto it = views_.begin(); it != views_.end();) {
        if (keeping.contains(it.key())) {
            ++it;
            continue;
        }
        release(it.value());
        it = views_.erase(it);
    }
}

int TerminalProcesses::liveTerminalCount() const
{
    int count = 0;
    for (const Marrowick::LocalProcessTerminalView* view : views_)
        count += view->process().running() ? 1 : 0;
    return count;
}

void TerminalProcesses::terminateAll()
{
    for (Marrowick::LocalProcessTerminalView* view : std::as_const(views_)) {
        view->setProcessDelegate(nullptr);
        view->terminate();
    }
}

QList<TerminalProcesses*> TerminalProcesses::all()
{
    return registries();
}

int TerminalProcesses::liveTerminalCountOfAllWindows()
{
    int count = 0;
    for (const TerminalProcesses* registry : registries())
        count += registry->liveTerminalCount();
    return count;
}

void TerminalProcesses::terminateAllWindows()
{
    for (TerminalProcesses* registry : registries())
        registry->terminateAll();
}

void TerminalProcesses::sizeChanged(Marrowick::LocalProcessTerminalView&, std::int64_t, std::int64_t) { }

void TerminalProcesses::setTerminalTitle(Marrowick::LocalProcessTerminalView& source, const std::string& title)
{
    if (const auto pane = paneOf(source); pane && callbacks.titleChanged)
        callbacks.titleChanged(*pane, QString::fromStdString(title));
}

void TerminalProcesses::hostCurrentDirectoryUpdate(Marrowick::LocalProcessTerminalView& source, const std::optional<std::string>& directory)
{
    if (!directory)
        return;
    const QUrl url(QString::fromStdString(*directory));
    if (const auto pane = paneOf(source); pane && url.isLocalFile() && callbacks.workingDirectoryChanged)
        callbacks.workingDirectoryChanged(*pane, url);
}

void TerminalProcesses::processTerminated(Marrowick::LocalProcessTerminalView& source, std::optional<std::int32_t> exitCode)
{
    if (const auto pane = paneOf(source); pane && callbacks.exited)
        callbacks.exited(*pane, exitCode ? std::optional<int>(*exitCode) : std::nullopt);
}

} // namespace Terminal
