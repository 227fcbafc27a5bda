#include "WorkspacePanel/Stores/WorkspacePanelCommandBus.h"

#include "AppMessaging/MainThread.h"

namespace WorkspacePanel {

WorkspacePanelCommandBus::WorkspacePanelCommandBus(Handler handler, std::optional<Sink> sink, QObject* parent)
    : QObject(parent)
    , handler_(std::move(handler))
    , sink_(std::move(sink))
{
}

void WorkspacePanelCommandBus::send(const WorkspacePanelCommand& command)
{
    Q_ASSERT(AppMessaging::isMainThread());
    lastCommand_ = command;
    Q_EMIT lastCommandChanged();
    if (handler_)
        handler_(command);
    if (sink_) {
        // Copies of the sink and the command: the call does not depend on the bus outliving it,
        // and nothing waits for its outcome.
        AppMessaging::postToMainThread([sink = *sink_, command] { sink.send(command); });
    }
}

} // namespace WorkspacePanel
