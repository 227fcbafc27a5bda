/*
 * Models a request as a plain value: a caller builds one of the nested structs, the constructor
 * wraps it in a variant, and the receiver asks `is` or `as` which case it got. The structs only
 * carry data and run nothing. A new request needs its struct, an equality operator and an entry in
 * `Case`; without that entry the constructor does not accept it.
 */
#pragma once

#include <optional>
#include <variant>

#include <QString>
#include <QStringList>

#include "GitDomain/GitDiffScope.h"

namespace GitDomain {

// A request of the source-control panel, carried out with a git service. Each case is a
// struct of its own; two commands are equal when they are the same case with equal payloads.
struct GitCommand {
    // The default scope is the unstaged diff with no path, yet `LoadDiff{}` and `LoadAllChanges{}`
    // are unequal, being different cases.
    struct LoadDiff {
        GitDiffScope scope;
        bool operator==(const LoadDiff&) const = default;
    };
    // The diff of `unstaged` with no path; `revealPath` stays with the requester.
    struct LoadAllChanges {
        // Counts in equality: two requests for the same diff that reveal different files are
        // unequal.
        std::optional<QString> revealPath;
        bool operator==(const LoadAllChanges&) const = default;
    };
    struct LoadLog {
        int limit = 0;
        bool operator==(const LoadLog&) const = default;
    };
    // The order of the paths counts in equality: "a", "b" differs from "b", "a".
    struct Stage {
        QStringList paths;
        bool operator==(const Stage&) const = default;
    };
    struct Unstage {
        QStringList paths;
        bool operator==(const Unstage&) const = default;
    };
    struct Discard {
        QStringList paths;
        bool operator==(const Discard&) const = default;
    };
    struct Commit {
        QString message;
        bool amend = false;
        bool operator==(const Commit&) const = default;
    };
    struct CommitAndPush {
        QString message;
        bool amend = false;
        bool operator==(const CommitAndPush&) const = default;
    };
    struct Checkout {
        QString branch;
        bool operator==(const Checkout&) const = default;
    };
    struct CreateBranch {
        QString name;
        bool checkout = false;
        bool operator==(const CreateBranch&) const = default;
    };
    struct StashPush {
        // An absent message and an empty one are distinct values.
        std::optional<QString> message;
        bool includeUntracked = false;
        bool operator==(const StashPush&) const = default;
    };
    // The latest stash when no name is given.
    struct StashApply {
        std::optional<QString> name;
        bool operator==(const StashApply&) const = default;
    };
    struct StashPop {
        std::optional<QString> name;
        bool operator==(const StashPop&) const = default;
    };
    struct StashDrop {
        QString name;
        bool operator==(const StashDrop&) const = default;
    };
    struct Refresh {
        bool operator==(const Refresh&) const = default;
    };
    struct LoadBranches {
        bool operator==(const LoadBranches&) const = default;
    };
    struct Fetch {
        bool operator==(const Fetch&) const = default;
    };
    struct Pull {
        bool operator==(const Pull&) const = default;
    };
    struct Push {
        bool operator==(const Push&) const = default;
    };
    // Fetch, pull, then push.
    struct Sync {
        bool operator==(const Sync&) const = default;
    };
    struct LoadStashes {
        bool operator==(const LoadStashes&) const = default;
    };

    using Case = std::variant<LoadDiff, LoadAllChanges, LoadLog, Stage, Unstage, Discard, Commit, CommitAndPush, Checkout,
                              CreateBranch, StashPush, StashApply, StashPop, StashDrop, Refresh, LoadBranches, Fetch, Pull,
                              Push, Sync, LoadStashes>;

    Case value;

    // Implicit, so a bare `Fetch{}` can be passed where a command is expected. There is no default
    // constructor: a command starts out with a case.
    template <typename C>
        requires std::is_constructible_v<Case, C&&>
    GitCommand(C&& command) : value(std::forward<C>(command)) { }

    template <typename C>
    bool is() const { return std::holds_alternative<C>(value); }
    // Null when another case is held; otherwise it points into this command, so it must not
    // outlive it.
    template <typename C>
    const C* as() const { return std::get_if<C>(&value); }

    bool operator==(const GitCommand&) const = default;
};

} // namespace GitDomain
