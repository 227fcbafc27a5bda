#pragma once

#include "FileSystemInfrastructure/GitIgnoreRule.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace FileSystemInfrastructure {

// The rules of one ignore file, in line order; the last rule that matches a path decides.
class GitIgnoreMatcher {
public:
    GitIgnoreMatcher() = default;
    explicit GitIgnoreMatcher(std::vector<GitIgnoreRule> rules)
        : rules_(std::move(rules))
    {
    }

    // Reads an ignore file; a missing or unreadable one gives no rules. `basePath`: the file's
    // folder below the repository's top.
    static GitIgnoreMatcher fromFile(const QString& path, QByteArrayView basePath = {});
    // The rules of a file's bytes, split into lines at line feeds (a carriage return before one is
    // dropped, and a byte-order mark at the start), as git reads them.
    static GitIgnoreMatcher fromText(QByteArrayView text, QByteArrayView basePath = {});

    const std::vector<GitIgnoreRule>& rules() const { return rules_; }
    bool isEmpty() const { return rules_.empty(); }

    // What the last rule that matches the entry says: true to leave it out, false to keep it (a
    // negation); nothing when no rule matches. `path`: below the repository's top, "/"-separated.
    std::optional<bool> decision(QByteArrayView path, bool isDirectory) const;
    // True when the entry's own rules leave it out (an empty path never is).
    bool isIgnored(QByteArrayView path, bool isDirectory) const;
    bool isIgnored(QStringView path, bool isDirectory) const;

private:
    std::vector<GitIgnoreRule> rules_;
};

} // namespace FileSystemInfrastructure
