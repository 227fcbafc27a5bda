#pragma once

#include "OstrelDirectUpdateUI/DirectUpdateState.h"

#include <QObject>
#include <QVariantMap>

#include <optional>

namespace OstrelDirectUpdateUI {

// The two update notices, delivered at once on the main thread to every listener: the manager's
// status ("DirectUpdateStatusDidChange") and the interface's install request
// ("DirectUpdateInstallRequested"). The manager and the interface never call each other.
class DirectUpdateNotificationCenter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The process's centre, made on first use; it goes with the application.
    static DirectUpdateNotificationCenter& shared();

    // A status's user info: "state" always, the others only when given.
    static QVariantMap statusInfo(DirectUpdateState state, const std::optional<QString>& version = std::nullopt,
        std::optional<double> progress = std::nullopt, const std::optional<QString>& message = std::nullopt);

    void postStatus(const QVariantMap& userInfo) { Q_EMIT statusDidChange(userInfo); }
    void postInstallRequest() { Q_EMIT installRequested(); }

Q_SIGNALS:
    void statusDidChange(const QVariantMap& userInfo);
    void installRequested();
};

} // namespace OstrelDirectUpdateUI
