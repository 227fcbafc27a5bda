#pragma once

#include <QUrl>

#include <functional>

namespace Kavrello {

// Hands addresses and folders that come from tool output, git remotes or terminals to the desktop,
// but only the harmless kinds: a web page over http or https, and a local folder that exists. A
// file, a custom scheme or a program would otherwise be opened or run by whatever handles it.
class KavrelloExternalOpener {
public:
    // Opens with the desktop (QDesktopServices) unless a test gives its own.
    using Open = std::function<bool(const QUrl&)>;

    static bool isWebAddress(const QUrl& url);
    static bool isExistingFolder(const QUrl& url);

    // False, opening nothing, for anything else.
    static bool openWebAddress(const QUrl& url, const Open& open = {});
    static bool openFolder(const QUrl& url, const Open& open = {});
};

} // namespace Kavrello
