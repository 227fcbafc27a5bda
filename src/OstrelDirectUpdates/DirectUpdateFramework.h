#pragma once

#include <QString>
#include <QUrl>

#include <expected>

namespace OstrelDirectUpdates {

// What the manager needs of whatever finds updates: start it, ask whether a check runs, and run a
// check the user asked for or a background one. Findings come back through the delegate, on the
// main thread, after the check call has returned.
class DirectUpdateFramework {
public:
    struct Update {
        QString displayVersion;
        // The release's page, for the user to open.
        QUrl releasePage;
        // True when it cannot be installed from here: the user updates the way they installed.
        bool informationOnly = true;
    };

    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void updateFound(const Update& update, bool userInitiated) = 0;
        virtual void noUpdateFound(bool userInitiated) = 0;
        // A check failed; `message` says why, for the user.
        virtual void checkFailed(const QString& message) = 0;
    };

    virtual ~DirectUpdateFramework() = default;

    virtual void setDelegate(Delegate* delegate) = 0;
    virtual std::expected<void, QString> start() = 0;
    virtual bool sessionInProgress() const = 0;
    virtual void check(bool userInitiated) = 0;
};

} // namespace OstrelDirectUpdates
