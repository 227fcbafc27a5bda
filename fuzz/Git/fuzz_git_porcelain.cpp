/*
 * Parses arbitrary status text against a fixed repository folder and aborts when the snapshot
 * breaks a rule on order, conflicts or counts.
 */
#include <cstdint>
#include <cstdlib>

#include "GitInfrastructure/GitPorcelainV2Parser.h"

using namespace GitDomain;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const GitStatusSnapshot snapshot = GitInfrastructure::GitPorcelainV2Parser::parse(text, QUrl::fromLocalFile("/w"));
    for (qsizetype i = 0; i < snapshot.resources.size(); ++i) {
        const GitChangedResource& resource = snapshot.resources[i];
        // Sorted by group; exactly the conflicts carry conflict details.
        if (i > 0 && snapshot.resources[i - 1].group > resource.group)
            std::abort();
        // Fails both ways: on a conflict without details, and on details held by a resource of
        // another group.
        if ((resource.group == GitResourceGroup::conflicts) != resource.conflict.has_value())
            std::abort();
        if (resource.conflict && (resource.conflict->indexStatus.size() != 1 || resource.conflict->workingTreeStatus.size() != 1))
            std::abort();
    }
    // Both counts must stay at zero or above, whatever numbers the text claims.
    if (snapshot.repository.ahead < 0 || snapshot.repository.behind < 0)
        std::abort();
    return 0;
}
