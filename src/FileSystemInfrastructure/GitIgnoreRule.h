#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace FileSystemInfrastructure {

// One rule of an ignore file, read and matched as git does (gitignore(5)): "#" starts a comment,
// "!" negates, a trailing "/" limits the rule to folders, a backslash makes the next character
// literal, and trailing spaces count only when escaped. A pattern with no "/" but a trailing one
// is tested against an entry's own name at any depth below the file's folder; any other against
// the path below that folder, anchored there ("/build" is only the folder's own build). In such a
// path "*", "?" and "[...]" never match a "/"; a leading "**/" matches in every folder, a middle
// "/**/" any run of folders, a trailing "/**" everything inside. Letters compare with their case.
// Everything is UTF-8 bytes, as git compares them.
struct GitIgnoreRule {
    QByteArray pattern;  // as matched: without "!", a trailing "/" and a leading "/"; escapes kept
    QByteArray basePath; // the folder whose file held the rule, below the repository's top, no outer "/"
    bool isNegated = false;
    bool directoryOnly = false;
    bool matchesName = false; // the pattern held no "/": it is tested against entries' own names

    // The rule of one line (without its line break), or nothing for blank lines, comments and
    // lines with no pattern left.
    static std::optional<GitIgnoreRule> fromLine(QByteArrayView line, QByteArrayView basePath = {});

    // Whether the rule applies to the entry at `path` (below the repository's top, "/"-separated,
    // no outer "/"), which lies below the rule's folder.
    bool matches(QByteArrayView path, bool isDirectory) const;

    // git's wildcard match of a whole text; with `pathname`, wildcards other than "**" do not
    // match "/". A malformed bracket expression matches nothing.
    static bool globMatches(QByteArrayView pattern, QByteArrayView text, bool pathname = true);

    static QByteArrayView withoutOuterSlashes(QByteArrayView text);

    bool operator==(const GitIgnoreRule&) const = default;
};

} // namespace FileSystemInfrastructure
