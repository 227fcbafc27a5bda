#pragma once

#include <QUrl>

#include <functional>

namespace Kavrello {

// The desktop's file manager.
class KavrelloFileManager {
public:
    // Opens a folder; by default through KavrelloExternalOpener.
    using OpenFolder = std::function<bool(const QUrl&)>;

    // Shows the file or folder selected in the file manager (freedesktop FileManager1's
    // ShowItems on the session bus); without one that answers, opens the parent folder.
    static void reveal(const QUrl& url, OpenFolder openFolder = {});
};

} // namespace Kavrello
