/*
 * Builds the launch configuration for a language server: program, arguments, environment, working
 * directory and initialization options. The asynchronous entry point creates a resolver on a pool
 * thread and runs the synchronous one there. That one tries to find the program on disk and
 * otherwise hands the lookup to npx or env, so a configuration always comes back and a missing
 * program shows only at launch. Searches through project folders go from the workspace root
 * upwards, and what lies above the root must pass an ownership and permission check.
 */
#include "LSPInfrastructure/LanguageServerProcessResolver.h"

#include "LSPInfrastructure/LSPProcessEnvironment.h"
#include "LSPInfrastructure/LoginShellEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>

#include <sys/stat.h>
#include <unistd.h>

namespace LSPInfrastructure {

using namespace LSPDomain;

namespace {

bool isExecutableFile(const QString& path)
{
    // The file test matters because folders usually carry the execute bit too.
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// Owned by the user or root, and writable by nobody else.
bool isTrusted(const QString& path)
{
    struct stat status {};
    // stat follows links, so the owner and mode checked are those of the target. A path that
    // cannot be examined counts as untrusted.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    const bool owner = status.st_uid == ::getuid() || status.st_uid == 0;
    // Mode 0755 passes; 0775 fails on the group's write bit.
    return owner && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The root and up to 7 of its ancestors, nearest first.
QStringList upwardFolders(const QUrl& root)
{
    // For /a/b/c the list begins /a/b/c, /a/b, /a. Callers rely on this order: index 0 is the root
    // itself and any higher index lies above it. A URL that is not a local file has an empty path
    // and gives an empty list.
    QStringList folders;
    QString folder = QDir::cleanPath(root.toLocalFile());
    for (int i = 0; i < 8 && !folder.isEmpty(); ++i) {
        folders.append(folder);
        const QString parent = QDir::cleanPath(folder + QStringLiteral("/.."));
        if (parent == folder)
            break;
        folder = parent;
    }
    return folders;
}

} // namespace

LanguageServerProcessResolver::LanguageServerProcessResolver()
    : LanguageServerProcessResolver(LoginShellEnvironment::resolvedPATH(), QDir::homePath(), LSPProcessEnvironment::current())
{
}

LanguageServerProcessResolver::LanguageServerProcessResolver(QString searchPath, QString home, QMap<QString, QString> baseEnvironment)
    : searchPath_(std::move(searchPath)), home_(std::move(home)), baseEnvironment_(std::move(baseEnvironment))
{
}

QFuture<LSPProcessConfiguration> LanguageServerProcessResolver::resolve(const LanguageServerDescriptor& descriptor, const QUrl& workspaceRoot)
{
    auto promise = std::make_shared<QPromise<LSPProcessConfiguration>>();
    promise->start();
    QFuture<LSPProcessConfiguration> future = promise->future();
    // The resolver is built inside the task because reading the login shell's path is the part
    // that may wait. Descriptor and root are captured by value, since the caller's references may
    // be gone by then.
    QThreadPool::globalInstance()->start([promise, descriptor, workspaceRoot] {
        promise->addResult(LanguageServerProcessResolver().resolveSync(descriptor, workspaceRoot));
        promise->finish();
    });
    return future;
}

LSPProcessConfiguration LanguageServerProcessResolver::resolveSync(const LanguageServerDescriptor& descriptor, const QUrl& workspaceRoot) const
{
    LSPProcessConfiguration configuration;
    configuration.initializationOptions = initializationOptions(descriptor, workspaceRoot);
    configuration.environment = LSPProcessEnvironment::make(baseEnvironment_, searchPath_, descriptor.environment);
    // The default, replaced below when the program comes from a node_modules folder.
    configuration.workingDirectory = workspaceRoot;
    if (const auto resolved = resolveExecutable(descriptor, workspaceRoot)) {
        configuration.executableURL = QUrl::fromLocalFile(resolved->path);
        configuration.arguments = descriptor.arguments;
        if (resolved->workingDirectory)
            configuration.workingDirectory = QUrl::fromLocalFile(*resolved->workingDirectory);
        return configuration;
    }
    if (descriptor.npmPackage) {
        // npx runs the package's own default program unless told which: "--package" names the
        // package and the command follows, so packages with several programs start the right one.
        const QStringList npxArguments = QStringList { "--yes", "--package", *descriptor.npmPackage, descriptor.command } + descriptor.arguments;
        if (const auto npx = findExecutable("npx")) {
            configuration.executableURL = QUrl::fromLocalFile(*npx);
            configuration.arguments = npxArguments;
        } else {
            // Here env looks for npx on the PATH the process is given, so npx becomes its first
            // argument.
            configuration.executableURL = QUrl::fromLocalFile("/usr/bin/env");
            configuration.arguments = QStringList { "npx" } + npxArguments;
        }
        return configuration;
    }
    configuration.executableURL = QUrl::fromLocalFile("/usr/bin/env");
    configuration.arguments = QStringList { descriptor.command } + descriptor.arguments;
    return configuration;
}

std::optional<LanguageServerProcessResolver::ResolvedExecutable> LanguageServerProcessResolver::resolveExecutable(
    const LanguageServerDescriptor& descriptor, const QUrl& workspaceRoot) const
{
    if (descriptor.cwdPolicy == LanguageServerCWDPolicy::serverBinDirectory) {
        const QStringList folders = upwardFolders(workspaceRoot);
        for (qsizetype i = 0; i < folders.size(); ++i) {
            const QString bin = folders[i] + QStringLiteral("/node_modules/.bin");
            const QString candidate = bin + u'/' + descriptor.command;
            if (!isExecutableFile(candidate))
                continue;
            // The root's own folder is taken as it is; above it, both the bin folder and the
            // program must pass. A failure only skips this level, and the search goes on further
            // up.
            if (i > 0 && !(isTrusted(bin) && isTrusted(candidate)))
                continue;
            // The working directory is the folder that holds node_modules, not the .bin folder and
            // not always the workspace root.
            return ResolvedExecutable { candidate, folders[i] };
        }
    }
    if (descriptor.command.startsWith(u'/') && isExecutableFile(descriptor.command))
        return ResolvedExecutable { descriptor.command, std::nullopt };
    if (const auto found = findExecutable(descriptor.command))
        return ResolvedExecutable { *found, std::nullopt };
    return std::nullopt;
}

std::optional<QString> LanguageServerProcessResolver::findExecutable(const QString& name) const
{
    if (name.isEmpty())
        return std::nullopt;
    // Empty parts are dropped because joining one with the name would look in the file system's
    // top folder: "/usr/bin::/bin" yields two folders. The first match wins, so the two home
    // folders added next serve only when the search path has none.
    QStringList folders = searchPath_.split(u':', Qt::SkipEmptyParts);
    folders << home_ + QStringLiteral("/.dotnet/tools") << home_ + QStringLiteral("/.local/bin");
    for (const QString& folder : folders) {
        const QString candidate = folder + u'/' + name;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<LSPJSONObject> LanguageServerProcessResolver::initializationOptions(
    const LanguageServerDescriptor& descriptor, const QUrl& workspaceRoot) const
{
    LSPJSONObject options;
    if (descriptor.initializationOptions)
        for (auto it = descriptor.initializationOptions->begin(); it != descriptor.initializationOptions->end(); ++it)
            options.set(it.key(), LSPJSONValue::string(it.value()));
    // Adds an object of the form tsserver: { path: ... }, pointing the server at the project's own
    // TypeScript when there is one.
    if (descriptor.id == u"typescript")
        if (const auto server = findTypeScriptServer(workspaceRoot))
            options.set("tsserver", LSPJSONValue::object({ { "path", LSPJSONValue::string(*server) } }));
    // No options at all is reported as null, not as an empty object.
    if (options.empty())
        return std::nullopt;
    return options;
}

std::optional<QString> LanguageServerProcessResolver::findTypeScriptServer(const QUrl& workspaceRoot) const
{
    const QStringList folders = upwardFolders(workspaceRoot);
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QString lib = folders[i] + QStringLiteral("/node_modules/typescript/lib");
        const QString candidate = lib + QStringLiteral("/tsserver.js");
        // Existence is enough, with no execute bit needed, because the script is loaded and not
        // run as a program. The nearest acceptable copy wins.
        if (!QFileInfo::exists(candidate))
            continue;
        // The server loads this file: above the root it must be as trustworthy as a program.
        if (i > 0 && !(isTrusted(lib) && isTrusted(candidate)))
            continue;
        return candidate;
    }
    return std::nullopt;
}

} // namespace LSPInfrastructure
