#include <cstdint>
#include <cstdlib>

#include "GitInfrastructure/GitConflictMarkerParser.h"

using namespace GitInfrastructure;

// A file's text as UTF-8: every block lies inside the text, in order, and marker detection
// agrees with what was parsed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<GitDomain::GitConflictMarkerBlock> blocks = GitConflictMarkerParser::parse(text);
    const bool contains = GitConflictMarkerParser::containsConflictMarkers(text);
    int previousEnd = 0;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const GitDomain::GitConflictMarkerBlock& block = blocks[i];
        if (block.startLine <= previousEnd || block.endLine < block.startLine + 2 || !contains)
            std::abort();
        if (block.endLine - block.startLine - 2 != block.current.size() + block.incoming.size())
            std::abort();
        if (block.id != QStringLiteral("conflict-") + QString::number(i))
            std::abort();
        previousEnd = block.endLine;
    }
    return 0;
}
