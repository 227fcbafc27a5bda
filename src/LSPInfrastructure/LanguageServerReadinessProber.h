#pragma once

#include "LSPDomain/LanguageServerDescriptor.h"
#include "LSPInfrastructure/LanguageServerProcessResolver.h"

#include <QFuture>
#include <QUrl>

namespace LSPInfrastructure {

// Checks a server's requirements against a workspace root: of the requirements sharing an id,
// the first whose condition holds decides; unmet ones become issues. Reads the disk and the
// search path only.
class LanguageServerReadinessProber {
public:
    LanguageServerReadinessProber() = default;
    explicit LanguageServerReadinessProber(std::shared_ptr<const LanguageServerProcessResolver> resolver)
        : resolver_(std::move(resolver))
    {
    }

    // Off the calling thread; an empty report at once for a server without requirements.
    QFuture<LSPDomain::LanguageServerReadinessReport> probe(
        const LSPDomain::LanguageServerDescriptor& descriptor, const QUrl& workspaceRoot) const;
    LSPDomain::LanguageServerReadinessReport probeSync(
        const LSPDomain::LanguageServerDescriptor& descriptor, const QUrl& workspaceRoot) const;
    // Whether a probe is met in a root; a server-executable probe never is (there is no server).
    bool isSatisfied(const LSPDomain::LanguageServerReadinessProbe& probe, const QUrl& workspaceRoot) const;

private:
    const LanguageServerProcessResolver& resolver() const;
    std::shared_ptr<const LanguageServerProcessResolver> resolver_;
};

} // namespace LSPInfrastructure
