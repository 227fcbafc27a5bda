/*
 * Prepares the process environment for running git, so that its output and behaviour depend less
 * on the user's settings. The pinned settings travel as numbered environment variables, which git
 * ranks above its configuration files.
 */
#include "GitInfrastructure/GitEnvironment.h"

namespace GitInfrastructure::GitEnvironment {

// Each entry must have the form key=value, since `forGit` cuts it at the first equals sign. The
// diff settings keep the a/ and b/ path prefixes that the diff parser looks for.
QStringList pinnedConfiguration()
{
    return {
        QStringLiteral("core.quotePath=false"),       QStringLiteral("color.ui=never"),
        QStringLiteral("diff.noprefix=false"),        QStringLiteral("diff.mnemonicPrefix=false"),
        QStringLiteral("diff.relative=false"),        QStringLiteral("log.showSignature=false"),
        QStringLiteral("core.fsmonitor=false"),
    };
}

QProcessEnvironment forGit(const QProcessEnvironment& base)
{
    QProcessEnvironment environment = base;
    // A repository, work tree or index named by the environment (as inside a git hook) would
    // send every run to another repository than the folder's.
    static const char* const locating[] = {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_OBJECT_DIRECTORY",
                                           "GIT_ALTERNATE_OBJECT_DIRECTORIES", "GIT_COMMON_DIR", "GIT_NAMESPACE",
                                           "GIT_PREFIX", "GIT_CONFIG_PARAMETERS"};
    for (const char* name : locating)
        environment.remove(QString::fromLatin1(name));
    // `keys()` returns a list of its own, so removing during the loop is fine. Inherited pairs
    // must not mix with the ones numbered below.
    for (const QString& name : environment.keys())
        if (name.startsWith(u"GIT_CONFIG_KEY_") || name.startsWith(u"GIT_CONFIG_VALUE_"))
            environment.remove(name);
    // Git fails rather than waiting for credentials at a terminal.
    environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    // Commands such as status skip the optional index refresh that needs a lock.
    environment.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
    const QStringList pinned = pinnedConfiguration();
    environment.insert(QStringLiteral("GIT_CONFIG_COUNT"), QString::number(pinned.size()));
    for (qsizetype i = 0; i < pinned.size(); ++i) {
        const qsizetype equals = pinned[i].indexOf(u'=');
        // Numbering starts at 0: the first entry becomes GIT_CONFIG_KEY_0=core.quotePath and
        // GIT_CONFIG_VALUE_0=false.
        environment.insert(QStringLiteral("GIT_CONFIG_KEY_%1").arg(i), pinned[i].first(equals));
        environment.insert(QStringLiteral("GIT_CONFIG_VALUE_%1").arg(i), pinned[i].sliced(equals + 1));
    }
    return environment;
}

} // namespace GitInfrastructure::GitEnvironment
