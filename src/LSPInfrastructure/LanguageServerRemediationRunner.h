#pragma once

#include "LSPDomain/LanguageServerReadinessRequirement.h"
#include "LSPInfrastructure/LanguageServerProcessResolver.h"

#include <QFuture>
#include <QUrl>

#include <chrono>
#include <memory>

namespace LSPInfrastructure {

struct LanguageServerRemediationOutcome {
    bool success = false;
    QString detail; // transcript, path or message
    bool operator==(const LanguageServerRemediationOutcome&) const = default;
};

// Carries out one remedy in a workspace root: commands run through /usr/bin/env in the root with
// the servers' reduced environment, their combined output kept to its last `maxDetailBytes`
// bytes; a command past `timeout` is stopped (SIGTERM, SIGKILL 5 s later). Files are written
// atomically and never over an existing one. Never fails: problems are outcomes.
class LanguageServerRemediationRunner {
public:
    LanguageServerRemediationRunner(std::chrono::milliseconds timeout, qsizetype maxDetailBytes,
        std::shared_ptr<const LanguageServerProcessResolver> resolver = nullptr);

    // Off the calling thread.
    QFuture<LanguageServerRemediationOutcome> run(const LSPDomain::LanguageServerRemediation& remediation, const QUrl& workspaceRoot) const;
    LanguageServerRemediationOutcome runSync(const LSPDomain::LanguageServerRemediation& remediation, const QUrl& workspaceRoot) const;
    LanguageServerRemediationOutcome runCommand(const QString& executable, const QStringList& arguments, const QUrl& workspaceRoot) const;

private:
    struct Line {
        bool success = false;
        QString text;
    };
    Line singleCommand(const QString& executable, const QStringList& arguments, const QUrl& workspaceRoot) const;
    std::optional<QString> discoverScheme(const std::optional<QString>& project, const QUrl& workspaceRoot) const;
    const LanguageServerProcessResolver& resolver() const;

    std::chrono::milliseconds timeout_;
    qsizetype maxDetailBytes_;
    std::shared_ptr<const LanguageServerProcessResolver> resolver_;
};

} // namespace LSPInfrastructure
