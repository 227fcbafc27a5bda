#pragma once

#include <QString>

namespace EditorDomain {

// The last component of a slash-separated path, trailing slashes ignored ("/" for the root).
inline QString lastPathComponent(const QString& path)
{
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == u'/')
        --end;
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    if (slash < 0)
        return path.left(end);
    if (slash == 0 && end == 1)
        return QStringLiteral("/");
    return path.mid(slash + 1, end - slash - 1);
}

} // namespace EditorDomain
