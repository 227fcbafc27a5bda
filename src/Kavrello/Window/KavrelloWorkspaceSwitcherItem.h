#pragma once

#include <QString>
#include <QUuid>

namespace Kavrello {

// One workspace as the switcher lists it.
struct KavrelloWorkspaceSwitcherItem {
    QUuid id;
    QString title;
    // The workspace's root folder as a plain path.
    QString rootPath;

    bool operator==(const KavrelloWorkspaceSwitcherItem&) const = default;
};

} // namespace Kavrello
