#include "Kavrello/Keys/KavrelloKeyboardShortcutHandler.h"

#include "Kavrello/Keys/KavrelloShortcutTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStringList>

#include <optional>

namespace Kavrello {

namespace {

using C = KavrelloCommand;

// The last event is kept as its parts and spelt out only when the trace is read: every keystroke
// passes here, and the trace is seldom read.
struct TracedEvent {
    QStringView tag;
    int type = 0;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
};
std::optional<TracedEvent>& tracedEvent()
{
    static std::optional<TracedEvent> event;
    return event;
}

// The trace line, for writing a new one: a key event kept for later is dropped with it.
QString& trace()
{
    static QString line = QStringLiteral("none");
    tracedEvent().reset();
    return line;
}

QString spelt(const TracedEvent& event)
{
    QStringList names;
    if (event.modifiers.testFlag(Qt::ShiftModifier))
        names << QStringLiteral("shift");
    if (event.modifiers.testFlag(Qt::ControlModifier))
        names << QStringLiteral("control");
    if (event.modifiers.testFlag(Qt::AltModifier))
        names << QStringLiteral("alt");
    if (event.modifiers.testFlag(Qt::MetaModifier))
        names << QStringLiteral("meta");
    return QStringLiteral("%1:%2:%3:%4")
        .arg(event.tag)
        .arg(event.type)
        .arg(event.key)
        .arg(names.isEmpty() ? QStringLiteral("none") : names.join(QLatin1Char('+')));
}

std::optional<KavrelloResizeDirection> arrowDirection(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return KavrelloResizeDirection::left;
    case Qt::Key_Right:
        return KavrelloResizeDirection::right;
    case Qt::Key_Down:
        return KavrelloResizeDirection::down;
    case Qt::Key_Up:
        return KavrelloResizeDirection::up;
    default:
        return std::nullopt;
    }
}

bool isExportChord(const KavrelloKeyPress& press)
{
    // Ctrl and Shift; Alt and Meta are not looked at.
    return press.has(Qt::ControlModifier) && press.has(Qt::ShiftModifier)
        && (press.character == U'l' || press.baseCharacter == U'l');
}

} // namespace

KavrelloKeyboardShortcutHandler::KavrelloKeyboardShortcutHandler(std::shared_ptr<KavrelloKeyBindingExecutor> executor,
    std::shared_ptr<KavrelloCommandBus> commandBus, std::shared_ptr<KavrelloDiagnosticsInterface> diagnostics,
    std::shared_ptr<KavrelloToastCenterInterface> toasts)
    : executor_(std::move(executor))
    , commandBus_(std::move(commandBus))
    , diagnostics_(std::move(diagnostics))
    , toasts_(std::move(toasts))
{
}

QString KavrelloKeyboardShortcutHandler::keyboardShortcutTrace()
{
    if (const std::optional<TracedEvent> event = tracedEvent())
        trace() = spelt(*event);
    return trace();
}

void KavrelloKeyboardShortcutHandler::traceEvent(const QKeyEvent& event, const KavrelloKeyPress& press, QStringView tag)
{
    // A shortcut override stands for its key press.
    const int type = event.type() == QEvent::ShortcutOverride ? QEvent::KeyPress : event.type();
    tracedEvent() = TracedEvent { tag, type, event.key(), press.modifiers };
}

void KavrelloKeyboardShortcutHandler::recordDispatch(const KavrelloCommand& command, const AppMessaging::AppCommandDispatchResult& result)
{
    trace() = QStringLiteral("dispatch:%1:%2").arg(command.description(), AppMessagingDomain::caseName(result.result()));
}

void KavrelloKeyboardShortcutHandler::dispatch(KavrelloCommand command)
{
    // The event is decided before the command runs; its outcome is only traced.
    commandBus_->dispatch(command).then(QCoreApplication::instance(),
        [command](const AppMessaging::AppCommandDispatchResult& result) { recordDispatch(command, result); });
}

bool KavrelloKeyboardShortcutHandler::isResizeModeToggle(const KavrelloKeyPress& press, KavrelloKeyContext context) const
{
    const auto& form = KavrelloShortcutTable::resizeModeToggle().form(context);
    return press.kind == KavrelloKeyPress::Kind::keyDown && form && form->matches(press);
}

bool KavrelloKeyboardShortcutHandler::handle(const QKeyEvent& event, const KavrelloKeyPress& press)
{
    traceEvent(event, press, u"root");

    if (press.kind == KavrelloKeyPress::Kind::modifierChange) {
        // The switcher opened with Ctrl+Tab commits when Ctrl goes up; its handler decides what
        // that means without an open switcher.
        if (!press.has(Qt::ControlModifier))
            dispatch(C::CommitWorkspaceSwitcher {});
        return false;
    }
    if (press.kind != KavrelloKeyPress::Kind::keyDown)
        return false;

    if (diagnostics_ && isExportChord(press)) {
        const QString path = diagnostics_->exportFilePath();
        const std::expected<void, QString> written = diagnostics_->exportTo(path);
        trace() = written ? QStringLiteral("diagExport:") + QFileInfo(path).fileName()
                          : QStringLiteral("diagExport:failed:") + written.error();
        // The file is written for someone to send on: they are told where it is, and can go there.
        if (toasts_ && written)
            toasts_->notifyFileWritten(QStringLiteral("Diagnostics exported"), QDir::toNativeSeparators(path));
        else if (toasts_)
            toasts_->notifyFailed(QStringLiteral("Diagnostics not exported"), written.error());
        return true;
    }

    if (isResizeModeActive_) {
        if (press.key == Qt::Key_Escape) {
            isResizeModeActive_ = false;
            trace() = QStringLiteral("resizeMode:cancel");
            return true;
        }
        const auto direction = arrowDirection(press.key);
        if (direction && (press.modifiers & KavrelloKeyPress::chordModifiers) == Qt::NoModifier) {
            dispatch(C::ResizeFocusedSurface { *direction });
            return true;
        }
        // Any other key ends resize mode and still does its own work.
        isResizeModeActive_ = false;
    }

    const KavrelloKeyContext context = executor_->currentContext();
    // The open palette cycles its modes with Ctrl+Tab and Ctrl+Shift+Tab: the workspace
    // switcher's row leaves them to it.
    if (context == KavrelloKeyContext::commandPalette && press.key == Qt::Key_Tab
        && (press.modifiers & KavrelloKeyPress::chordModifiers & ~Qt::ShiftModifier) == Qt::ControlModifier) {
        trace() = QStringLiteral("palette:modeCycle");
        return false;
    }
    if (isResizeModeToggle(press, context)) {
        isResizeModeActive_ = true;
        trace() = QStringLiteral("resizeMode:active");
        return true;
    }

    // Escape closes an open workspace switcher and leaves the active workspace as it was.
    if (press.key == Qt::Key_Escape && executor_->isWorkspaceSwitcherShown()) {
        dispatch(C::CancelWorkspaceSwitcher {});
        trace() = QStringLiteral("switcher:cancel");
        return true;
    }

    if (press.key == Qt::Key_Escape && executor_->isShortcutsCheatSheetPresented()) {
        dispatch(C::ToggleShortcutsCheatSheet {});
        trace() = QStringLiteral("cheatSheet:close");
        return true;
    }

    // Holding a shortcut fires its action once.
    if (!press.isAutoRepeat && executor_->handle(press))
        return true;
    return executor_->handleTerminalSpecialKey(event);
}

} // namespace Kavrello
