#include "FileSystemInfrastructure/GitIgnoreMatcher.h"

#include "FileSystemInfrastructure/FileReading.h"
#include "FileSystemInfrastructure/Utf8.h"

#include <QFile>

namespace FileSystemInfrastructure {

GitIgnoreMatcher GitIgnoreMatcher::fromFile(const QString& path, QStringView basePath)
{
    QByteArray contents;
    if (!FileReading::readRegularFile(QFile::encodeName(path), contents))
        return {};
    return fromText(contents, basePath);
}

GitIgnoreMatcher GitIgnoreMatcher::fromText(QByteArrayView utf8, QStringView basePath)
{
    if (!Utf8::isValid(utf8))
        return {};
    const QString text = QString::fromUtf8(utf8);
    std::vector<GitIgnoreRule> rules;
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (auto rule = GitIgnoreRule::fromLine(line, basePath))
            rules.push_back(std::move(*rule));
    }
    return GitIgnoreMatcher(std::move(rules));
}

bool GitIgnoreMatcher::isIgnored(QStringView path, bool isDirectory) const
{
    while (path.startsWith(u'/'))
        path = path.mid(1);
    while (path.endsWith(u'/'))
        path.chop(1);
    if (path.isEmpty())
        return false;
    bool ignored = false;
    for (const GitIgnoreRule& rule : rules_) {
        // Only a rule that would change the answer needs testing.
        if (rule.isNegated == ignored && rule.matches(path, isDirectory))
            ignored = !rule.isNegated;
    }
    return ignored;
}

} // namespace FileSystemInfrastructure
