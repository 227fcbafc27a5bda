#pragma once

#include "WorkspacePanel/Stores/WorkspacePanelCommandBus.h"

#include <QFuture>

#include <functional>
#include <memory>
#include <vector>

namespace PanelTesting {

using WorkspacePanel::WorkspacePanelCommand;
using WorkspacePanel::WorkspacePanelCommandBus;

// A bus that records what its handler and its sink receive. `onSend` runs inside the handler,
// where a test reads the store's state as the command leaves.
struct RecordingBus {
    std::vector<WorkspacePanelCommand> handled;
    // Shared with the sink, whose calls may still be posted when the recorder is gone.
    std::shared_ptr<std::vector<WorkspacePanelCommand>> sunk = std::make_shared<std::vector<WorkspacePanelCommand>>();
    std::function<void(const WorkspacePanelCommand&)> onSend;
    std::shared_ptr<WorkspacePanelCommandBus> bus;

    RecordingBus()
    {
        bus = std::make_shared<WorkspacePanelCommandBus>(
            [this](const WorkspacePanelCommand& command) {
                handled.push_back(command);
                if (onSend)
                    onSend(command);
            },
            WorkspacePanelCommandBus::Sink { [sunk = sunk](WorkspacePanelCommand command) {
                sunk->push_back(std::move(command));
                return QFuture<void>();
            } });
    }
    RecordingBus(const RecordingBus&) = delete;
    RecordingBus& operator=(const RecordingBus&) = delete;

    // The commands handled since the last call.
    std::vector<WorkspacePanelCommand> take() { return std::exchange(handled, {}); }
};

} // namespace PanelTesting
