#pragma once

#include "AppMessaging/CommandSink.h"
#include "WorkspacePanelDomain/WorkspacePanelCommand.h"

#include <QObject>

#include <functional>
#include <optional>

namespace WorkspacePanel {

using WorkspacePanelDomain::WorkspacePanelCommand;

// The one way out of the panel: each command is recorded as the last one, handed to the handler
// at once and, with a sink, forwarded to it on a later turn of the event loop. One bus per window,
// shared by its three stores. Main thread only.
class WorkspacePanelCommandBus : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const WorkspacePanelCommand&)>;
    using Sink = AppMessaging::CommandSink<WorkspacePanelCommand>;

    explicit WorkspacePanelCommandBus(Handler handler, std::optional<Sink> sink = std::nullopt, QObject* parent = nullptr);

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    const std::optional<WorkspacePanelCommand>& lastCommand() const { return lastCommand_; }

    // Records the command, calls the handler, then posts the sink's call, which never runs inside
    // the caller. A handler that sends again finishes that send first.
    void send(const WorkspacePanelCommand& command);

Q_SIGNALS:
    // Once per send, also for a command equal to the last.
    void lastCommandChanged();

private:
    Handler handler_;
    std::optional<Sink> sink_;
    std::optional<WorkspacePanelCommand> lastCommand_;
};

} // namespace WorkspacePanel
