#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace LSPInfrastructure {

// The environment of a server or remedy: only the application's variables a tool needs to find
// the user, the locale and the desktop session pass; PATH is the resolved search path; the
// descriptor's own variables go over both.
namespace LSPProcessEnvironment {

bool isAllowed(const QString& name);
QMap<QString, QString> make(const QMap<QString, QString>& base, const QString& path,
    const std::optional<QMap<QString, QString>>& overrides);
// The application's environment now.
QMap<QString, QString> current();

} // namespace LSPProcessEnvironment

} // namespace LSPInfrastructure
