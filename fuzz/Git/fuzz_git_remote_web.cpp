#include <cstdint>
#include <cstdlib>

#include "GitInfrastructure/GitRemoteWeb.h"

using namespace GitInfrastructure;

// A remote as git prints it, then (after a NUL) a branch name: any link made is an https link
// with a host, and the branch link extends it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    const QString remote = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
    const QString branch = split < 0 ? QString() : QString::fromUtf8(bytes.sliced(split + 1));
    const std::optional<QUrl> link = GitRemoteWeb::webURL(remote);
    if (!link)
        return 0;
    if (link->scheme() != QStringLiteral("https") || link->host().isEmpty() || !link->isValid())
        std::abort();
    const std::optional<QUrl> branchLink = GitRemoteWeb::branchURLFromRepository(*link, branch);
    if (branchLink && branchLink->host() != link->host())
        std::abort();
    (void)GitRemoteWeb::branchPath(link->host(), branch);
    return 0;
}
