#pragma once

#include <QProcessEnvironment>
#include <QStringList>

namespace GitInfrastructure::GitEnvironment {

// The configuration every git run is pinned to (git 2.31 and later read it from the
// environment): output formats stay the ones the readers expect whatever the user's or the
// repository's configuration says, and no configured program (fsmonitor) runs in a folder a
// terminal reported.
QStringList pinnedConfiguration();

// The environment of a git run: `base` without the variables that point git at another
// repository, index or configuration list, with prompting off (no terminal to ask on), optional
// locks off (background reads never take index.lock from an agent committing in a pane) and
// the pinned configuration.
QProcessEnvironment forGit(const QProcessEnvironment& base);

} // namespace GitInfrastructure::GitEnvironment
