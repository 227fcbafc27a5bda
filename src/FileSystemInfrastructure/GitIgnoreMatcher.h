#pragma once

#include "FileSystemInfrastructure/GitIgnoreRule.h"

#include <QByteArrayView>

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

    // Reads an ignore file; a missing, unreadable or non-UTF-8 file gives no rules.
    static GitIgnoreMatcher fromFile(const QString& path, QStringView basePath = {});
    // The rules of a file's text, split into lines at line feeds (a carriage return before one
    // is dropped, so files written on Windows work too); non-UTF-8 text gives no rules.
    static GitIgnoreMatcher fromText(QByteArrayView utf8, QStringView basePath = {});

    const std::vector<GitIgnoreRule>& rules() const { return rules_; }

    // True when the entry at `path` (relative, "/"-separated) is to be left out. An empty path,
    // or one made only of "/", is never ignored.
    bool isIgnored(QStringView path, bool isDirectory) const;

private:
    std::vector<GitIgnoreRule> rules_;
};

} // namespace FileSystemInfrastructure
