#pragma once

#include "LSPDomain/LSPProcessConfiguration.h"
#include "LSPDomain/LanguageServerDescriptor.h"

#include <QFuture>

#include <optional>

namespace LSPInfrastructure {

// Turns a descriptor and a workspace root into a launch recipe. A program is looked for in a
// project's node_modules/.bin (for the server-bin-directory policy: the root and up to 7
// ancestors), as an absolute path, on the search path, then in ~/.dotnet/tools and ~/.local/bin;
// when nothing is found, an npm server starts through npx and anything else through /usr/bin/env.
// A program found above the root is used only when it and its folder belong to the user or root
// and nobody else may write them, so a shared parent folder cannot plant a server.
class LanguageServerProcessResolver {
public:
    struct ResolvedExecutable {
        QString path;
        std::optional<QString> workingDirectory; // the folder holding node_modules
        bool operator==(const ResolvedExecutable&) const = default;
    };

    // The process's search path, home and environment.
    LanguageServerProcessResolver();
    LanguageServerProcessResolver(QString searchPath, QString home, QMap<QString, QString> baseEnvironment);

    // Off the calling thread (the first use may wait for the login shell); never fails.
    static QFuture<LSPDomain::LSPProcessConfiguration> resolve(
        const LSPDomain::LanguageServerDescriptor& descriptor, const QUrl& workspaceRoot);
    LSPDomain::LSPProcessConfiguration resolveSync(
        const LSPDomain::LanguageServerDescriptor& descriptor, const QUrl& workspaceRoot) const;

    std::optional<ResolvedExecutable> resolveExecutable(
        const LSPDomain::LanguageServerDescriptor& descriptor, const QUrl& workspaceRoot) const;
    std::optional<QString> findExecutable(const QString& name) const;
    std::optional<LSPDomain::LSPJSONObject> initializationOptions(
        const LSPDomain::LanguageServerDescriptor& descriptor, const QUrl& workspaceRoot) const;
    std::optional<QString> findTypeScriptServer(const QUrl& workspaceRoot) const;

    const QString& searchPath() const { return searchPath_; }

private:
    QString searchPath_;
    QString home_;
    QMap<QString, QString> baseEnvironment_;
};

} // namespace LSPInfrastructure
