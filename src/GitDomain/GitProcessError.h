#pragma once

#include <QString>
#include <QStringList>

namespace GitDomain {

// A failed git (or GitHub command-line) run: its arguments without the executable, the exit
// status (-1 when the runner itself ended or refused the run) and the error text.
struct GitProcessError {
    QStringList arguments;
    int exitCode = -1;
    QString stderr;

    bool operator==(const GitProcessError&) const = default;
};

} // namespace GitDomain
