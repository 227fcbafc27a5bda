#pragma once

#include <QStringList>
#include <QStringView>

namespace DomainCoding {

// Where a value sits in a document. A path is a chain of frames that live on the stack of the
// decoding calls, so reading a sound document builds no list of keys; only an error does.
// Keys are viewed, not copied: they must outlive the frame (the decoders use literals).
class CodingPath {
public:
    CodingPath() = default;
    // Below the caller's own place in a larger document.
    CodingPath(const QStringList& prefix)
        : prefix_(&prefix)
    {
    }
    CodingPath(const CodingPath& parent, QStringView key)
        : parent_(&parent)
        , key_(key)
    {
    }
    CodingPath(const CodingPath& parent, qsizetype index)
        : parent_(&parent)
        , index_(index)
    {
    }

    // The keys from the top, with "Index N" for an array's element.
    QStringList toList() const;

private:
    const QStringList* prefix_ = nullptr;
    const CodingPath* parent_ = nullptr;
    QStringView key_;
    qsizetype index_ = -1;
};

} // namespace DomainCoding
