#pragma once

#include <QString>
#include <QStringList>

namespace GitDomain {

// The program could not be started at all; `errorNumber` is the errno the start failed with.
struct GitLaunchFailure {
    QString executable;
    QStringList arguments;
    int errorNumber = 0;

    // "could not start <executable>: <system's text for the errno>".
    QString message() const;

    bool operator==(const GitLaunchFailure&) const = default;
};

} // namespace GitDomain
