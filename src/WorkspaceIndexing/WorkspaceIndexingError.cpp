#include "WorkspaceIndexing/WorkspaceIndexingError.h"

namespace WorkspaceIndexing {

namespace {

// A string as a quoted literal: quotes, backslashes and control characters escaped.
QString quoted(const QString& text)
{
    QString result = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            result += QStringLiteral("\\\"");
            break;
        case u'\\':
            result += QStringLiteral("\\\\");
            break;
        case u'\n':
            result += QStringLiteral("\\n");
            break;
        case u'\r':
            result += QStringLiteral("\\r");
            break;
        case u'\t':
            result += QStringLiteral("\\t");
            break;
        case u'\0':
            result += QStringLiteral("\\0");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                result += QStringLiteral("\\u{%1}").arg(c.unicode(), 0, 16);
            else
                result += c;
        }
    }
    return result + u'"';
}

} // namespace

QString WorkspaceIndexingError::description() const
{
    return QStringLiteral("cannotEnumerateWorkspace(%1)").arg(quoted(path));
}

} // namespace WorkspaceIndexing
