#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace Kavrello {

// Shows a worktree folder's changes as one review titled `title`; what arrives once `context` is
// gone is dropped. The window gives it to the views that offer a folder's changes.
using KavrelloWorktreeComparisonOpener = std::function<void(const QUrl& worktreeURL, const QString& title, QObject* context)>;

} // namespace Kavrello
