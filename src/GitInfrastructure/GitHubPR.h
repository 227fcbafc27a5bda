#pragma once

#include <QString>

namespace GitInfrastructure {

// One open pull request as the GitHub command-line tool lists it.
struct GitHubPR {
    qint64 number = 0;
    QString headRefName;
    QString baseRefName;
    bool isDraft = false;
    QString url;
    QString title;

    bool operator==(const GitHubPR&) const = default;
};

} // namespace GitInfrastructure
