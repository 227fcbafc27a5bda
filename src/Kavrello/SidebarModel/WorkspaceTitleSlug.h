#pragma once

#include <QString>

namespace WorkspaceSidebar {

// The suffix of the left panel's per-workspace identifiers: each user-perceived character of the
// title whose first scalar is a letter or a number stays, as do "-" and "_"; every other one
// becomes one "-". Case is kept; nothing is trimmed or collapsed.
QString workspaceTitleSlug(const QString& title);

// The title as a workspace row shows it: upper-cased with the root locale's full mapping.
QString upperCasedTitle(const QString& title);

} // namespace WorkspaceSidebar
