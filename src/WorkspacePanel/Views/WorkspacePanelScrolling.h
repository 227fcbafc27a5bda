#pragma once

class QAbstractItemView;
class QModelIndex;

namespace WorkspacePanel {

// Scrolls the row to the vertical centre of the list, eased in and out over `durationMs` (at once
// for 0). A later call takes over from a scroll still running.
void scrollToCentre(QAbstractItemView& view, const QModelIndex& index, int durationMs);

} // namespace WorkspacePanel
