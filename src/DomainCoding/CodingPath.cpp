/*
 * Lists a chain's keys by recursing to the outermost frame, then appending each frame's own key on
 * the way back.
 */
#include "DomainCoding/CodingPath.h"

#include "DomainCoding/DecodingError.h"

namespace DomainCoding {

QStringList CodingPath::toList() const
{
    QStringList path;
    if (parent_)
        path = parent_->toList();
    else if (prefix_)
        path = *prefix_;
    // A frame with neither index nor parent is the top and adds no key.
    if (index_ >= 0)
        path.append(indexKey(index_));
    else if (parent_)
        path.append(key_.toString());
    return path;
}

} // namespace DomainCoding
