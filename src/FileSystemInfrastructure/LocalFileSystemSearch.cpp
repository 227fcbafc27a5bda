// The text search of LocalFileSystemService: a scan of everything the file tree could show, up to
// its most results.

#include "FileSystemInfrastructure/FileReading.h"
#include "FileSystemInfrastructure/FileTreeWalk.h"
#include "FileSystemInfrastructure/LinkedWorktree.h"
#include "FileSystemInfrastructure/LocalFileSystemService.h"
#include "FileSystemInfrastructure/TextSearch.h"
#include "FileSystemInfrastructure/Utf8.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <functional>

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

void LocalFileSystemService::forEachSearchableFile(const std::function<bool(const SearchableFile&)>& onFile,
    FileSystemSearchCoverage& coverage) const
{
    const QByteArray root = QFile::encodeName(workspacePath_);
    FileTreeWalk walk(root, FileTreeOrder::fileBrowser);
    walk.reportUnreadableFolders();
    if (walk.rootReadError() != 0 && walk.rootReadError() != ENOENT && walk.rootReadError() != ENOTDIR)
        coverage.unreadableFolders.append(QString());
    const QSet<QString>& binary = binaryFileExtensions();
    // The ignore rules of each folder on the way down, by depth: an entry at depth d is ruled by
    // its folder's, at d - 1.
    std::vector<std::shared_ptr<const GitIgnoreScope>> scopes;
    if (walk.isValid())
        scopes.push_back(ignoreScope(workspacePath_));
    while (const FileTreeEntry* entry = walk.next()) {
        const qsizetype depth = entry->depth();
        if (depth < 1 || static_cast<size_t>(depth) > scopes.size())
            continue;
        scopes.resize(static_cast<size_t>(depth));
        const QString relative = QFile::decodeName(entry->relativePath().toByteArray());
        if (entry->isUnreadableFolder()) {
            coverage.unreadableFolders.append(relative);
            continue;
        }
        const QString name = QFile::decodeName(entry->name().toByteArray());
        const bool isDirectory = entry->isDirectory();
        if (!shouldInclude(name, entry->name(), isDirectory, *scopes.back())) {
            if (isDirectory)
                walk.skipDescendants();
            continue;
        }
        if (isDirectory) {
            // Another checkout of a repository: its files are that checkout's, searched when it
            // is opened itself.
            if (isLinkedWorktree(entry->path())) {
                coverage.leftOutWorktrees.append(relative);
                walk.skipDescendants();
                continue;
            }
            scopes.push_back(scopes.back()->child(entry->name()));
            continue;
        }
        if (const QStringView extension = extensionOf(name); !extension.isEmpty() && binary.contains(extension.toString().toLower()))
            continue;
        // A file whose size cannot be read is still read.
        if (const struct stat* attributes = entry->attributes(); attributes && attributes->st_size >= maxSearchFileBytes) {
            ++coverage.largeFiles;
            if (coverage.largeFilePaths.size() < FileSystemSearchCoverage::maxNamedLargeFiles)
                coverage.largeFilePaths.append(relative);
            continue;
        }
        if (!onFile({ entry->path().toByteArray(), relative }))
            return;
    }
}

FileSystemResult<FileSystemSearchOutcome> LocalFileSystemService::search(const FileSystemSearchQuery& query, const FileSystemSearchSink& sink) const
{
    FileSystemSearchOutcome outcome;
    const std::optional<TextSearch> prepared = TextSearch::prepare(query.text, query.isCaseSensitive, minimumQueryCharacters);
    if (!prepared)
        return outcome;
    const qsizetype limit = std::min(maxSearchResults, sink.resultLimit.value_or(maxSearchResults));
    FileSystemSearchCoverage coverage;
    std::vector<FileSystemSearchResult>& results = outcome.results;
    QByteArray contents;
    forEachSearchableFile(
        [&](const SearchableFile& file) {
            if (static_cast<qsizetype>(results.size()) >= limit) {
                coverage.resultLimitReached = true;
                return false;
            }
            if (sink.isCancelled && sink.isCancelled())
                return false;
            ++coverage.searchedFiles;
            // The size is checked again on the open file: a link collected by its own small size
            // may lead to a large file, or to something that is no file at all.
            if (!FileReading::readRegularFile(file.path, contents, maxSearchFileBytes) || !Utf8::isValid(contents))
                return true;
            prepared->matchingLines(contents, [&](qint64 line, QByteArrayView text) {
                results.push_back({ file.relativePath + u':' + QString::number(line), file.relativePath, line, previewOf(text) });
                if (sink.onResult)
                    sink.onResult(results.back());
                return static_cast<qsizetype>(results.size()) < limit;
            });
            if (static_cast<qsizetype>(results.size()) >= limit) {
                coverage.resultLimitReached = true;
                return false;
            }
            return true;
        },
        coverage);
    outcome.coverage = coverage;
    return outcome;
}

} // namespace FileSystemInfrastructure
