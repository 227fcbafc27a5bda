#pragma once

#include <optional>

#include <QString>

namespace GitDomain {

// What a diff request compares. Only the fields of the scope's own case are set, so two scopes
// are equal when they are the same case with equal payloads.
struct GitDiffScope {
    enum class Kind {
        unstaged,    // the index with the working tree, untracked files added; optional path filter
        staged,      // HEAD with the index; optional path filter
        commit,      // `parent` with `commit`
        workingTree, // `baseRef` with the working tree, untracked files added
    };

    Kind kind = Kind::unstaged;
    std::optional<QString> path;
    QString parent;
    QString commit;
    QString baseRef;

    static GitDiffScope unstaged(std::optional<QString> path = std::nullopt) { return {Kind::unstaged, std::move(path)}; }
    static GitDiffScope staged(std::optional<QString> path = std::nullopt) { return {Kind::staged, std::move(path)}; }
    static GitDiffScope commitRange(QString parent, QString commit)
    {
        return {Kind::commit, std::nullopt, std::move(parent), std::move(commit)};
    }
    static GitDiffScope workingTree(QString baseRef) { return {Kind::workingTree, std::nullopt, {}, {}, std::move(baseRef)}; }

    bool operator==(const GitDiffScope&) const = default;
};

} // namespace GitDomain
