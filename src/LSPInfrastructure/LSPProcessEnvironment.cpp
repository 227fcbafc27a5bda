/*
 * Builds the variables for a child process in three steps, the filtered base, then PATH, then the
 * overrides, where a later step replaces what an earlier one set under the same name.
 */
#include "LSPInfrastructure/LSPProcessEnvironment.h"

#include <QProcessEnvironment>
#include <QStringList>

namespace LSPInfrastructure::LSPProcessEnvironment {

bool isAllowed(const QString& name)
{
    static const QStringList allowed {
        "HOME", "LANG", "LC_ALL", "LC_CTYPE", "LOGNAME", "SHELL", "TMPDIR", "USER", "DEVELOPER_DIR", "SDKROOT", "TOOLCHAINS",
        // The desktop session's own variables reach every program the application starts.
        "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "SSH_AUTH_SOCK",
    };
    // The prefix admits further locale variables such as LC_TIME. Names are compared with their
    // case, so "home" does not pass.
    return allowed.contains(name) || name.startsWith(QStringLiteral("LC_"));
}

QMap<QString, QString> make(const QMap<QString, QString>& base, const QString& path, const std::optional<QMap<QString, QString>>& overrides)
{
    QMap<QString, QString> environment;
    for (auto it = base.begin(); it != base.end(); ++it)
        if (isAllowed(it.key()))
            environment.insert(it.key(), it.value());
    // The base's own PATH is dropped by the filter. An override named PATH still replaces this
    // one, as overrides are not filtered.
    environment.insert("PATH", path);
    if (overrides)
        for (auto it = overrides->begin(); it != overrides->end(); ++it)
            environment.insert(it.key(), it.value());
    return environment;
}

QMap<QString, QString> current()
{
    QMap<QString, QString> map;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& key : environment.keys())
        map.insert(key, environment.value(key));
    return map;
}

} // namespace LSPInfrastructure::LSPProcessEnvironment
