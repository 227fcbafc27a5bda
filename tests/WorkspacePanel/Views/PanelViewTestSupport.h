#pragma once

#include "../../EventLoopTestSupport.h"
#include "../../FakeTimerSource.h"
#include "../RecordingBus.h"
#include "WorkspacePanel/Views/WorkspacePanelViewContext.h"

#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

#include <ostream>
#include <vector>

// Readable failures: a command prints as its description.
namespace WorkspacePanelDomain {
inline void PrintTo(const WorkspacePanelCommand& command, std::ostream* out) { *out << command.description().toStdString(); }
} // namespace WorkspacePanelDomain

namespace PanelTesting {

// Records what would be asked; the test confirms or not.
struct RecordingConfirmation : WorkspacePanel::WorkspacePanelConfirmation {
    struct Asked {
        Request request;
        std::function<void()> onConfirm;
    };
    std::vector<Asked> asked;

    void confirm(QWidget*, const Request& request, std::function<void()> onConfirm) override { asked.push_back({ request, std::move(onConfirm) }); }
};

struct ViewServices {
    std::shared_ptr<Testing::FakeTimerSource> timers = std::make_shared<Testing::FakeTimerSource>();
    std::shared_ptr<RecordingConfirmation> confirmation = std::make_shared<RecordingConfirmation>();

    WorkspacePanel::WorkspacePanelViewServices services() const { return { timers, confirmation }; }
};

// Sends a key press to the widget as the focused widget would get it; whether it was taken.
inline bool press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// The entries of a menu as text, "-" for a separator.
inline QStringList entries(const QMenu& menu)
{
    QStringList list;
    for (const QAction* action : menu.actions())
        list << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return list;
}

inline QAction* entry(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace PanelTesting
