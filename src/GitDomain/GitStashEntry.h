#pragma once

#include <optional>

#include <QString>

namespace GitDomain {

// One stash; its identity is `name` (e.g. "stash@{0}").
struct GitStashEntry {
    QString name;
    std::optional<QString> branch; // when the subject names it ("WIP on <branch>: …")
    QString message;

    const QString& id() const { return name; }

    bool operator==(const GitStashEntry&) const = default;
};

} // namespace GitDomain
