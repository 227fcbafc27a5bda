/*
 * Turns the text of an ignore file into a list of rules and asks that list about paths. Lines go
 * through GitIgnoreRule::fromLine, which drops comments and blanks, and the rules that remain keep
 * their line order. decision searches that list, and both isIgnored forms rest on its answer.
 */
#include "FileSystemInfrastructure/GitIgnoreMatcher.h"

#include "FileSystemInfrastructure/FileReading.h"

#include <QFile>

namespace FileSystemInfrastructure {

GitIgnoreMatcher GitIgnoreMatcher::fromFile(const QString& path, QByteArrayView basePath)
{
    QByteArray contents;
    if (!FileReading::readRegularFile(QFile::encodeName(path), contents))
        return {};
    return fromText(contents, basePath);
}

GitIgnoreMatcher GitIgnoreMatcher::fromText(QByteArrayView text, QByteArrayView basePath)
{
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    std::vector<GitIgnoreRule> rules;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        if (auto rule = GitIgnoreRule::fromLine(line, basePath))
            rules.push_back(std::move(*rule));
        start = end + 1;
    }
    return GitIgnoreMatcher(std::move(rules));
}

std::optional<bool> GitIgnoreMatcher::decision(QByteArrayView path, bool isDirectory) const
{
    // The rules expect paths without outer slashes, so "/build/" is tested as "build".
    path = GitIgnoreRule::withoutOuterSlashes(path);
    if (path.isEmpty())
        return std::nullopt;
    // Searched backwards, so the first hit is the last matching line: with "*.log" and then
    // "!keep.log", the path "keep.log" meets the negation first and gives false.
    for (auto rule = rules_.crbegin(); rule != rules_.crend(); ++rule) {
        if (rule->matches(path, isDirectory))
            return !rule->isNegated;
    }
    return std::nullopt;
}

bool GitIgnoreMatcher::isIgnored(QByteArrayView path, bool isDirectory) const
{
    return decision(path, isDirectory).value_or(false);
}

bool GitIgnoreMatcher::isIgnored(QStringView path, bool isDirectory) const
{
    return isIgnored(QByteArrayView(path.toUtf8()), isDirectory);
}

} // namespace FileSystemInfrastructure
