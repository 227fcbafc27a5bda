#pragma once

#include <QString>

namespace GitDomain {

// Whether a folder's repository state could be read. Only `unavailable` carries a text, so two
// states are equal when their case and (for `unavailable`) their text are.
class GitRepositoryState {
public:
    enum class Kind { unavailable, active, notRepository };

    GitRepositoryState() = default;
    static GitRepositoryState unavailable(QString reason) { return GitRepositoryState(Kind::unavailable, std::move(reason)); }
    static GitRepositoryState active() { return GitRepositoryState(Kind::active, {}); }
    static GitRepositoryState notRepository() { return GitRepositoryState(Kind::notRepository, {}); }

    Kind kind() const { return kind_; }
    // The reason of an `unavailable` state; empty for the other cases.
    const QString& text() const { return text_; }

    bool operator==(const GitRepositoryState&) const = default;

private:
    GitRepositoryState(Kind kind, QString text) : kind_(kind), text_(std::move(text)) { }
    Kind kind_ = Kind::active;
    QString text_;
};

} // namespace GitDomain
