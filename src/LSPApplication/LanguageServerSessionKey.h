#pragma once

#include <QHash>
#include <QString>

namespace LSPApplication {

// One server session: a server's id and a workspace root's path; initialised once.
struct LanguageServerSessionKey {
    QString descriptorID;
    QString workspaceRootPath;
    bool operator==(const LanguageServerSessionKey&) const = default;
};

inline size_t qHash(const LanguageServerSessionKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.descriptorID, key.workspaceRootPath);
}

} // namespace LSPApplication
