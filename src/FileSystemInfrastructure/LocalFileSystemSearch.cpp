// The text search of LocalFileSystemService: a bounded scan of what the file tree could show.

#include "FileSystemInfrastructure/FileReading.h"
#include "FileSystemInfrastructure/FileTreeWalk.h"
#include "FileSystemInfrastructure/LinkedWorktree.h"
#include "FileSystemInfrastructure/LocalFileSystemService.h"
#include "FileSystemInfrastructure/TextSearch.h"
#include "FileSystemInfrastructure/Utf8.h"

#include <QFile>

#include <algorithm>

namespace FileSystemInfrastructure {

using namespace FileSystemDomain;

namespace {

// A name's extension as a file browser reads it: after the last ".", never a leading one.
QStringView extensionOf(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1);
}

QString previewOf(QByteArrayView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    while (end > start && (line[end - 1] == ' ' || line[end - 1] == '\t'))
        --end;
    return QString::fromUtf8(line.sliced(start, end - start));
}

} // namespace

std::vector<LocalFileSystemService::SearchableFile> LocalFileSystemService::searchableFiles(qsizetype limit, FileSystemSearchCoverage* coverage) const
{
    std::vector<SearchableFile> files;
    if (limit <= 0)
        return files;
    const QByteArray root = QFile::encodeName(workspacePath_);
    FileTreeWalk walk(root);
    const QSet<QString>& binary = binaryFileExtensions();
    qint64 eligible = 0;
    qint64 large = 0;
    bool countStopped = false;
    while (const FileTreeEntry* entry = walk.next()) {
        const QString name = QFile::decodeName(entry->name().toByteArray());
        const QString relative = QFile::decodeName(entry->relativePath().toByteArray());
        const bool isDirectory = entry->isDirectory();
        if (!shouldInclude(name, relative, isDirectory)) {
            if (isDirectory)
                walk.skipDescendants();
            continue;
        }
        if (isDirectory) {
            // Another checkout of a repository: its files are that checkout's, searched when it
            // is opened itself.
            if (isLinkedWorktree(entry->path()))
                walk.skipDescendants();
            continue;
        }
        if (const QStringView extension = extensionOf(name); !extension.isEmpty() && binary.contains(extension.toString().toLower()))
            continue;
        // A file whose size cannot be read is still collected.
        if (const struct stat* attributes = entry->attributes(); attributes && attributes->st_size >= maxSearchFileBytes) {
            ++large;
            continue;
        }
        ++eligible;
        if (static_cast<qsizetype>(files.size()) < limit)
            files.push_back({ entry->path().toByteArray(), relative });
        if (static_cast<qsizetype>(files.size()) >= limit && (!coverage || eligible >= maxCountedSearchFiles)) {
            countStopped = coverage != nullptr;
            break;
        }
    }
    if (coverage) {
        // Whether anything was left when the count stopped is not known: it is a lower bound.
        coverage->eligibleFiles = eligible;
        coverage->eligibleCountIsLowerBound = countStopped;
        coverage->largeFiles = large;
    }
    return files;
}

FileSystemResult<FileSystemSearchOutcome> LocalFileSystemService::search(const FileSystemSearchQuery& query) const
{
    FileSystemSearchOutcome outcome;
    const std::optional<TextSearch> prepared = TextSearch::prepare(query.text, query.isCaseSensitive, minimumQueryCharacters);
    if (!prepared)
        return outcome;
    FileSystemSearchCoverage coverage;
    std::vector<FileSystemSearchResult>& results = outcome.results;
    QByteArray contents;
    for (const SearchableFile& file : searchableFiles(maxSearchFiles_, &coverage)) {
        ++coverage.searchedFiles;
        // The size is checked again on the open file: a link collected by its own small size may
        // lead to a large file, or to something that is no file at all.
        if (!FileReading::readRegularFile(file.path, contents, maxSearchFileBytes) || !Utf8::isValid(contents))
            continue;
        bool full = false;
        prepared->matchingLines(contents, [&](qint64 line, QByteArrayView text) {
            results.push_back({ file.relativePath + u':' + QString::number(line), file.relativePath, line, previewOf(text) });
            full = static_cast<qsizetype>(results.size()) >= maxSearchResults;
            return !full;
        });
        if (full) {
            coverage.resultLimitReached = true;
            break;
        }
    }
    outcome.coverage = coverage;
    return outcome;
}

} // namespace FileSystemInfrastructure
