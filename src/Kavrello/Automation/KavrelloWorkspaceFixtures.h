#pragma once

#include <QString>
#include <QStringList>

namespace Kavrello {

// The folder trees that interface-test launches work in. A writer that starts from an empty folder
// removes the old one only when it is missing, empty or one of its own (it holds the marker
// file); it never writes into a folder of the user's.
namespace KavrelloWorkspaceFixtures {

// The file a fixture writer leaves in the folders it made.
inline constexpr const char* markerFileName = ".tolva-fixture";

// "Workspace-A", "Workspace-B" and "Workspace-C", each with sources, a README, an ignore file and
// noise. False when the folder was left alone.
bool writeKeyboardNavigationFixture(const QString& folder);
// A git repository with one commit "baseline" and a branch "fixture/feature", and a working tree
// with a modified, a deleted and an untracked text file and a modified and an untracked binary
// file. The history is made once; later runs only redo the working-tree changes.
void writeGitDiffFixture(const QString& folder);
// Two sources, a 3000-line "long.txt" and an executable "emit-link.sh". False when the folder
// was left alone.
bool writeTerminalBlocksFixture(const QString& folder);
// /usr/bin/git with the arguments in the folder, without prompts or the user's global settings;
// waits for it and ignores its status.
void runFixtureGit(const QStringList& arguments, const QString& folder);

} // namespace KavrelloWorkspaceFixtures

} // namespace Kavrello
