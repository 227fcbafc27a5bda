#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <vector>

namespace FileSystemInfrastructure {

// The paths a repository's index tracks, read from its index file as git writes it (versions 2,
// 3 and 4), so that a tracked file an ignore rule names is still shown, as git shows it. Paths are
// bytes below the repository's top, sorted as git sorts them. Immutable, shared between threads.
class GitIndexPaths {
public:
    // The paths of an index file, read again only when the file changed since the last read in
    // this process; none when it is missing, damaged or of a form not read here (a split index).
    // `hashSize`: 20 for SHA-1 repositories, 32 for SHA-256 ones.
    static std::shared_ptr<const GitIndexPaths> read(const QByteArray& indexFile, int hashSize = 20);
    // The paths of an index file's bytes; none when they are no index.
    static std::shared_ptr<const GitIndexPaths> parse(QByteArrayView bytes, int hashSize = 20);

    bool tracks(QByteArrayView path) const;
    // Whether a path below the folder is tracked.
    bool tracksBelow(QByteArrayView folder) const;
    qsizetype size() const { return qsizetype(paths_.size()); }

private:
    std::vector<QByteArray> paths_;
};

} // namespace FileSystemInfrastructure
