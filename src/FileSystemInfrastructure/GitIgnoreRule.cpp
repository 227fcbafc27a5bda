#include "FileSystemInfrastructure/GitIgnoreRule.h"

namespace FileSystemInfrastructure {

namespace {

QStringView trimmed(QStringView text, QStringView characters)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && characters.contains(text[start]))
        ++start;
    while (end > start && characters.contains(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QStringView trimmedSlashes(QStringView text) { return trimmed(text, u"/"); }

// The length in UTF-16 units of the code point at `index`.
qsizetype codePointLength(QStringView text, qsizetype index)
{
    return text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate() ? 2 : 1;
}

} // namespace

std::optional<GitIgnoreRule> GitIgnoreRule::fromLine(QStringView line, QStringView basePath)
{
    QStringView text = trimmed(line, u" \t");
    if (text.isEmpty() || text.startsWith(u'#'))
        return std::nullopt;
    GitIgnoreRule rule;
    if (text.startsWith(u'!')) {
        rule.isNegated = true;
        text = text.mid(1);
    }
    if (text.endsWith(u'/')) {
        rule.directoryOnly = true;
        text.chop(1);
    }
    text = trimmedSlashes(text);
    if (text.isEmpty())
        return std::nullopt;
    rule.pattern = text.toString();
    rule.basePath = trimmedSlashes(basePath).toString();
    return rule;
}

bool GitIgnoreRule::matches(QStringView path, bool isDirectory) const
{
    path = trimmedSlashes(path);
    if (!basePath.isEmpty()) {
        if (!path.startsWith(basePath))
            return false;
        if (path.size() > basePath.size() && path[basePath.size()] != u'/')
            return false;
        path = trimmedSlashes(path.mid(basePath.size()));
    }

    if (pattern.contains(u'/')) {
        if ((!directoryOnly || isDirectory) && globMatches(pattern, path))
            return true;
        // Everything below a folder the pattern names literally.
        return path.size() > pattern.size() && path.startsWith(pattern) && path[pattern.size()] == u'/';
    }

    qsizetype start = 0;
    while (start < path.size()) {
        qsizetype end = path.indexOf(u'/', start);
        const bool isLast = end < 0;
        if (isLast)
            end = path.size();
        if (end > start) {
            const bool componentIsFolder = !isLast || isDirectory;
            if ((!directoryOnly || componentIsFolder) && globMatches(pattern, path.mid(start, end - start)))
                return true;
        }
        start = end + 1;
    }
    return false;
}

bool GitIgnoreRule::globMatches(QStringView pattern, QStringView text)
{
    // Two cursors, with the last "*" remembered so a failed literal run can let it take one more
    // character: linear for patterns with one star, never worse than their product.
    qsizetype p = 0;
    qsizetype t = 0;
    qsizetype starPattern = -1;
    qsizetype starText = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const QChar c = pattern[p];
            if (c == u'*') {
                starPattern = ++p;
                starText = t;
                continue;
            }
            if (c == u'?') {
                p += 1;
                t += codePointLength(text, t);
                continue;
            }
            if (c == text[t]) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starPattern < 0)
            return false;
        p = starPattern;
        starText += codePointLength(text, starText);
        t = starText;
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace FileSystemInfrastructure
