#pragma once

#include <QList>
#include <QUuid>

namespace Kavrello {

// Which window ids were open, in reopening order, and which of them no window has claimed yet.
struct WindowSessionLedger {
    struct Claim {
        QUuid id;
        // The id came from the saved list: the window restores its snapshot.
        bool restores = false;
        // The process's first claim.
        bool isFirstWindow = false;
        bool operator==(const Claim&) const = default;
    };

    QList<QUuid> manifest;
    QList<QUuid> unclaimed;
    bool didClaimFirst = false;
    // How many more windows the launch window opens.
    int launchReopenCount = 0;

    bool operator==(const WindowSessionLedger&) const = default;

    static WindowSessionLedger fromSaved(const QList<QUuid>& ids)
    {
        return { ids, ids, false, ids.isEmpty() ? 0 : int(ids.size()) - 1 };
    }
};

} // namespace Kavrello
