#pragma once

#include <QUrl>

namespace TerminalDomain {

// The URL with "." and ".." segments of its path resolved lexically (never looking at the disk);
// a trailing slash stays as given, and nothing else about the URL changes.
QUrl standardizedUrl(const QUrl& url);

} // namespace TerminalDomain
