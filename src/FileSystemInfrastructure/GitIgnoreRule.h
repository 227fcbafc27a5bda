#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace FileSystemInfrastructure {

// One rule of an ignore file, in the subset of the gitignore format the file tree understands:
// comments, "!" negation, a trailing "/" for folders, and the wildcards "*" (any run, "/"
// included) and "?" (one character, "/" included). There are no escapes, character classes or
// "**", and a leading "/" anchors nothing: "/build" matches build at any depth.
struct GitIgnoreRule {
    QString pattern;  // without "!", the trailing "/" and any leading and trailing "/"
    QString basePath; // the folder whose ignore file held the rule, relative, without outer "/"
    bool isNegated = false;
    bool directoryOnly = false;

    // The rule of one line, or nothing for empty lines, comments and lines with no pattern left.
    static std::optional<GitIgnoreRule> fromLine(QStringView line, QStringView basePath = {});

    // Whether the rule applies to a path relative to the workspace folder. A pattern holding "/"
    // is tested against the whole path (and covers everything below a folder it names literally);
    // any other pattern against each component. A folder-only rule only matches components that
    // are folders: every component but the last, and the last when `isDirectory`.
    bool matches(QStringView path, bool isDirectory) const;

    // Whether a pattern matches a whole text, letters compared with their case.
    static bool globMatches(QStringView pattern, QStringView text);

    bool operator==(const GitIgnoreRule&) const = default;
};

} // namespace FileSystemInfrastructure
