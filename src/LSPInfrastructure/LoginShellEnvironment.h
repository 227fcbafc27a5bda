#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace LSPInfrastructure {

// The search path language servers and remedies are looked up on and run with: what the user's
// login shell sets, then the application's own PATH, then the system's usual folders.
namespace LoginShellEnvironment {

inline const QString defaultPATH = QStringLiteral("/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin");
inline const QString marker = QStringLiteral("__TOLVA_PATH__");

// Computed on first use, once per process (the login shell can be slow to start).
const QString& resolvedPATH();

// The sources joined in order, each entry kept at its first occurrence, empty entries dropped.
QString mergePATH(const QList<std::optional<QString>>& sources);

// The PATH the shell prints between the markers when started as an interactive login shell, or
// nothing (no such shell, a time-out, output without both markers or nothing between them).
std::optional<QString> probeLoginShellPATH(const QString& shell, std::chrono::milliseconds deadline = std::chrono::seconds(4));

// The text strictly between the first two markers; nothing when either is missing or it is empty.
std::optional<QString> pathBetweenMarkers(const QByteArray& output);

} // namespace LoginShellEnvironment

} // namespace LSPInfrastructure
