#pragma once

#include <functional>
#include <optional>

#include <QHashFunctions>
#include <QString>
#include <QUrl>

#include "GitDomain/GitDiffTabScope.h"

namespace GitDomain {

// One file's diff as opened in a tab; a key of the maps and sets of open tabs.
struct GitDiffTabReference {
    QString path;
    GitDiffTabScope scope = GitDiffTabScope::unstaged;
    std::optional<QString> parentCommit;
    std::optional<QString> commit;

    // scope[:parentCommit][:commit]:path, unescaped.
    QString key() const;
    // The path's last component and " diff".
    QString title() const;
    // zirko-git-diff://<scope>/<percent-encoded key>.
    QUrl url() const;

    bool operator==(const GitDiffTabReference&) const = default;
};

size_t qHash(const GitDiffTabReference& reference, size_t seed = 0) noexcept;

} // namespace GitDomain

template <>
struct std::hash<GitDomain::GitDiffTabReference> {
    size_t operator()(const GitDomain::GitDiffTabReference& reference) const noexcept { return qHash(reference); }
};
