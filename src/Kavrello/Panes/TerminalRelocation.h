#pragma once

namespace Kavrello {

// Where a live pane goes when it leaves its workspace.
enum class TerminalRelocation { newTab, newWindow };

} // namespace Kavrello
