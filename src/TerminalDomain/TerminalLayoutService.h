#pragma once

#include "TerminalDomain/TerminalLayoutCommand.h"
#include "TerminalDomain/TerminalLayoutState.h"
#include "TerminalDomain/TerminalPaneIDGenerating.h"

#include <memory>

namespace TerminalDomain {

// The one place where an area's terminal layout changes. It keeps the layout's invariants, never
// fails, and leaves the state as it was when a command's target is missing (except a split with
// nothing to split, which opens a pane in the home folder).
class TerminalLayoutService {
public:
    // `homeDirectory` is where a split with nothing to split opens its pane.
    TerminalLayoutService(std::shared_ptr<TerminalPaneIDGenerating> idGenerator, QUrl homeDirectory);

    const std::shared_ptr<TerminalPaneIDGenerating>& idGenerator() const { return idGenerator_; }
    const QUrl& homeDirectory() const { return homeDirectory_; }

    // After opening or splitting, the new pane is the focused pane.
    void apply(const TerminalLayoutCommand& command, TerminalLayoutState& state) const;

    // The current user's home folder as a directory URL (with a trailing slash).
    static QUrl currentUserHomeDirectory();

private:
    struct Apply;

    std::shared_ptr<TerminalPaneIDGenerating> idGenerator_;
    QUrl homeDirectory_;
};

} // namespace TerminalDomain
