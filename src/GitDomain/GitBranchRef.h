#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

namespace GitDomain {

// One local branch with its tip; its identity is `name`.
struct GitBranchRef {
    QString name;
    QString objectname;
    std::optional<QDateTime> committerDate;
    bool isHead = false;

    const QString& id() const { return name; }

    bool operator==(const GitBranchRef&) const = default;
};

} // namespace GitDomain
